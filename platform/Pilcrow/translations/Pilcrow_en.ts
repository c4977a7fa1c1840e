<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CBrowser</name>
    <message>
        <location filename="../CBrowser.cpp" line="150"/>
        <source>This page keeps stopping</source>
        <translation>This page keeps stopping</translation>
    </message>
    <message numerus="yes">
        <location filename="../CBrowser.cpp" line="151"/>
        <source>The process that shows this page ended unexpectedly %n times within a minute, so it is not loaded again.</source>
        <translation>
            <numerusform>The process that shows this page ended unexpectedly %n time within a minute, so it is not loaded again.</numerusform>
            <numerusform>The process that shows this page ended unexpectedly %n times within a minute, so it is not loaded again.</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../CBrowser.cpp" line="158"/>
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
</context>
<context>
    <name>QWebDlg</name>
    <message>
        <location filename="../QWebDlg.ui" line="14"/>
        <source>Messages</source>
        <translation>Messages</translation>
    </message>
    <message>
        <location filename="../QWebDlg.ui" line="90"/>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
</TS>
