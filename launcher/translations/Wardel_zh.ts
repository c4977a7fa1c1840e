<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>WardelLauncher</name>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>等另外 %n 个</numerusform></translation>
    </message>
    <message>
        <source>%1 could not be started.</source>
        <translation>无法启动%1。</translation>
    </message>
    <message>
        <source>%1 cannot start because the list of its installed files (%2) is missing.</source>
        <translation>%1无法启动：缺少已安装文件的清单（%2）。</translation>
    </message>
    <message>
        <source>Please reinstall %1.</source>
        <translation>请重新安装%1。</translation>
    </message>
    <message>
        <source>%1 cannot start because the list of its installed files is damaged.</source>
        <translation>%1无法启动：已安装文件的清单已损坏。</translation>
    </message>
    <message>
        <source>%1 cannot start because its installation is damaged.</source>
        <translation>%1无法启动：安装已损坏。</translation>
    </message>
    <message>
        <source>Changed: %1</source>
        <translation>已被改动：%1</translation>
    </message>
    <message>
        <source>Missing: %1</source>
        <translation>缺失：%1</translation>
    </message>
    <message>
        <source>Not part of the installation: %1</source>
        <translation>不属于本安装：%1</translation>
    </message>
</context>
</TS>
