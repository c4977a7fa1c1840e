<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AlarmBall</name>
    <message numerus="yes">
        <location filename="../../Dastra/AlarmBall.cpp" line="28"/>
        <source>%n new alarm(s)</source>
        <translation>
            <numerusform>%n new alarm</numerusform>
            <numerusform>%n new alarms</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Dastra/AlarmBall.cpp" line="28"/>
        <source>No new alarms</source>
        <translation>No new alarms</translation>
    </message>
</context>
<context>
    <name>AlboroVideoPlugin</name>
    <message>
        <location filename="../../Alboro/AlboroVideoPlugin.cpp" line="36"/>
        <source>Camera 1</source>
        <translation>Camera 1</translation>
    </message>
</context>
<context>
    <name>BrenvikDownloadPlugin</name>
    <message>
        <location filename="../../Brenvik/BrenvikDownloadPlugin.cpp" line="41"/>
        <source>Camera 1</source>
        <translation>Camera 1</translation>
    </message>
    <message>
        <location filename="../../Brenvik/BrenvikDownloadPlugin.cpp" line="46"/>
        <source>Downloading a recording</source>
        <translation>Downloading a recording</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Brenvik/BrenvikDownloadPlugin.cpp" line="47"/>
        <source>%1, the last %n minute(s)</source>
        <translation>
            <numerusform>%1, the last minute</numerusform>
            <numerusform>%1, the last %n minutes</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Brenvik/BrenvikDownloadPlugin.cpp" line="66"/>
        <source>Recording downloaded</source>
        <translation>Recording downloaded</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Brenvik/BrenvikDownloadPlugin.cpp" line="68"/>
        <source>%1, the last %n minute(s), is ready.</source>
        <translation>
            <numerusform>The last minute of %1 is ready.</numerusform>
            <numerusform>The last %n minutes of %1 are ready.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CallPanel</name>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="109"/>
        <source>Open the door</source>
        <translation>Open the door</translation>
    </message>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="110"/>
        <source>Hang up</source>
        <translation>Hang up</translation>
    </message>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="115"/>
        <source>Calling…</source>
        <translation>Calling…</translation>
    </message>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="120"/>
        <source>In call, %1 · the door is open</source>
        <translation>In call, %1 · the door is open</translation>
    </message>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="121"/>
        <source>In call, %1</source>
        <translation>In call, %1</translation>
    </message>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="125"/>
        <source>Call ended</source>
        <translation>Call ended</translation>
    </message>
</context>
<context>
    <name>CorrinIntercomPlugin</name>
    <message>
        <location filename="../../Corrin/CorrinIntercomPlugin.cpp" line="35"/>
        <source>Door station</source>
        <translation>Door station</translation>
    </message>
</context>
<context>
    <name>ElvaneExportPlugin</name>
    <message>
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="65"/>
        <source>Exporting pictures</source>
        <translation>Exporting pictures</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="67"/>
        <source>%n picture(s) to %1</source>
        <translation>
            <numerusform>One picture to %1</numerusform>
            <numerusform>%n pictures to %1</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="91"/>
        <source>Export incomplete</source>
        <translation>Export incomplete</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="92"/>
        <source>%n picture(s) could not be written to %1</source>
        <translation>
            <numerusform>One picture could not be written to %1</numerusform>
            <numerusform>%n pictures could not be written to %1</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="95"/>
        <source>Pictures exported</source>
        <translation>Pictures exported</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="96"/>
        <source>%n picture(s) in %1</source>
        <translation>
            <numerusform>One picture in %1</numerusform>
            <numerusform>%n pictures in %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FostraVideoWallPlugin</name>
    <message>
        <location filename="../../Fostra/FostraVideoWallPlugin.cpp" line="42"/>
        <source>Decoder matrix</source>
        <translation>Decoder matrix</translation>
    </message>
    <message>
        <location filename="../../Fostra/FostraVideoWallPlugin.cpp" line="42"/>
        <source>Video wall</source>
        <translation>Video wall</translation>
    </message>
</context>
<context>
    <name>VideoTestPicture</name>
    <message>
        <location filename="../../Alboro/VideoTestPicture.cpp" line="86"/>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <location filename="../../Alboro/VideoTestPicture.cpp" line="86"/>
        <source>Stopped</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <location filename="../../Alboro/VideoTestPicture.cpp" line="92"/>
        <source>video plugin %1</source>
        <translation>video plugin %1</translation>
    </message>
</context>
<context>
    <name>VideoWallPanel</name>
    <message>
        <location filename="../../Fostra/VideoWallPanel.cpp" line="67"/>
        <source>%1 × %2 screens</source>
        <translation>%1 × %2 screens</translation>
    </message>
    <message>
        <location filename="../../Fostra/VideoWallPanel.cpp" line="82"/>
        <source>Screen %1</source>
        <translation>Screen %1</translation>
    </message>
    <message>
        <location filename="../../Fostra/VideoWallPanel.cpp" line="85"/>
        <source>Decoder %1 · output %2</source>
        <translation>Decoder %1 · output %2</translation>
    </message>
</context>
</TS>
