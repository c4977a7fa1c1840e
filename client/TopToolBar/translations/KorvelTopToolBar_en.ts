<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>QMoreMenuBtns</name>
    <message>
        <location filename="../QMoreMenuBtns.ui" line="14"/>
        <source>QMoreMenuBtns</source>
        <translation>More modules</translation>
    </message>
    <message>
        <location filename="../QMoreMenuBtns.cpp" line="40"/>
        <source>关闭所有</source>
        <translation>Close all</translation>
    </message>
</context>
<context>
    <name>QTopToolBar</name>
    <message>
        <location filename="../QTopToolBar.ui" line="96"/>
        <source>More</source>
        <translation>More modules</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.ui" line="134"/>
        <source>Message</source>
        <translation>Messages</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.ui" line="156"/>
        <location filename="../QTopToolBar.cpp" line="114"/>
        <source>LocalConfig</source>
        <translation>Settings</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.ui" line="276"/>
        <source>miniSize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.ui" line="314"/>
        <location filename="../QTopToolBar.cpp" line="285"/>
        <source>Fullscreen</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.ui" line="352"/>
        <source>close</source>
        <translation>Close</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.cpp" line="115"/>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.cpp" line="116"/>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.cpp" line="285"/>
        <source>reset</source>
        <translation>Exit full screen</translation>
    </message>
    <message>
        <location filename="../QTopToolBar.cpp" line="331"/>
        <source>Failed to open manual!</source>
        <translation>The user manual could not be opened.</translation>
    </message>
</context>
</TS>
