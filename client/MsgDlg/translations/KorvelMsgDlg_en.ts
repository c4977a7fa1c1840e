<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QLocalWeb</name>
    <message>
        <location filename="../QLocalWeb.cpp" line="23"/>
        <source>Form</source>
        <translation>Open-source statement</translation>
    </message>
    <message>
        <location filename="../QLocalWeb.cpp" line="43"/>
        <source>The open-source statement is missing</source>
        <translation>The open-source statement is missing</translation>
    </message>
    <message>
        <location filename="../QLocalWeb.cpp" line="44"/>
        <source>The file %1 should be in the program folder, but it is not there. Installing the client again brings it back.</source>
        <translation>The file %1 should be in the program folder, but it is not there. Installing the client again brings it back.</translation>
    </message>
</context>
</TS>
