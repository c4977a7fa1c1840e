<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QPublicMsgDlg</name>
    <message>
        <location filename="../QPublicMsgDlg.cpp" line="50"/>
        <source>I know</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <location filename="../QPublicMsgDlg.cpp" line="65"/>
        <source>Notice</source>
        <translation>公告</translation>
    </message>
</context>
</TS>
