<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QMoreMenuBtns</name>
    <message>
        <location filename="../QMoreMenuBtns.ui" line="14"/>
        <source>QMoreMenuBtns</source>
        <translation>更多模块</translation>
    </message>
    <message>
        <location filename="../QMoreMenuBtns.cpp" line="40"/>
        <source>关闭所有</source>
        <translation>关闭所有</translation>
    </message>
</context>
<context>
    <name>QTopToolBar</name>
    <message>
        <location filename="../QTopToolBar.ui" line="96"/>
        <source>More</source>
        <translation>更多</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.ui" line="134"/>
        <source>Message</source>
        <translation>消息</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.ui" line="156"/>
        <location filename="../QTopToolBar.cpp" line="114"/>
        <source>LocalConfig</source>
        <translation>本地配置</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.ui" line="276"/>
        <source>miniSize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.ui" line="314"/>
        <location filename="../QTopToolBar.cpp" line="285"/>
        <source>Fullscreen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.ui" line="352"/>
        <source>close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.cpp" line="115"/>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.cpp" line="116"/>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.cpp" line="285"/>
        <source>reset</source>
        <translation>还原</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.cpp" line="331"/>
        <source>Failed to open manual!</source>
        <translation>打开帮助手册失败！</translation>
    </message>
</context>
</TS>
