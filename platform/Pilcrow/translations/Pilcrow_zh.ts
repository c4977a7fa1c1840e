<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CBrowser</name>
    <message>
        <location filename="../CBrowser.cpp" line="150"/>
        <source>This page keeps stopping</source>
        <translation>此页面反复停止运行</translation>
    </message>
    <message numerus="yes">
        <location filename="../CBrowser.cpp" line="151"/>
        <source>The process that shows this page ended unexpectedly %n times within a minute, so it is not loaded again.</source>
        <translation>
            <numerusform>显示此页面的进程在一分钟内意外结束了 %n 次，因此不再加载。</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../CBrowser.cpp" line="158"/>
        <source>Try again</source>
        <translation>重试</translation>
    </message>
</context>
<context>
    <name>QWebDlg</name>
    <message>
        <location filename="../QWebDlg.ui" line="14"/>
        <source>Messages</source>
        <translation>消息中心</translation>
    </message>
    <message>
        <location filename="../QWebDlg.ui" line="90"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
</TS>
