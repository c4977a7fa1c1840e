<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QLocalWeb</name>
    <message>
        <location filename="../QLocalWeb.cpp" line="23"/>
        <source>Form</source>
        <translation>开源声明</translation>
    </message>
    <message>
        <location filename="../QLocalWeb.cpp" line="43"/>
        <source>The open-source statement is missing</source>
        <translation>找不到开源声明</translation>
    </message>
    <message>
        <location filename="../QLocalWeb.cpp" line="44"/>
        <source>The file %1 should be in the program folder, but it is not there. Installing the client again brings it back.</source>
        <translation>程序文件夹中应有文件 %1，但找不到它。重新安装客户端即可恢复。</translation>
    </message>
</context>
</TS>
