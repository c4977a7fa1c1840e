<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QPublicMsgDlg</name>
    <message>
        <location filename="../QPublicMsgDlg.cpp" line="50"/>
        <source>I know</source>
        <translation>Got it</translation>
    </message>
    <message>
        <location filename="../QPublicMsgDlg.cpp" line="65"/>
        <source>Notice</source>
        <translation>Notice</translation>
    </message>
</context>
</TS>
