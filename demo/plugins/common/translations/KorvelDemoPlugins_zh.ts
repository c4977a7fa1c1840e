<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AlarmBall</name>
    <message numerus="yes">
        <location filename="../../Dastra/AlarmBall.cpp" line="28"/>
        <source>%n new alarm(s)</source>
        <translation>
            <numerusform>%n 条新告警</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Dastra/AlarmBall.cpp" line="28"/>
        <source>No new alarms</source>
        <translation>没有新告警</translation>
    </message>
</context>
<context>
    <name>AlboroVideoPlugin</name>
    <message>
        <location filename="../../Alboro/AlboroVideoPlugin.cpp" line="36"/>
        <source>Camera 1</source>
        <translation>摄像头 1</translation>
    </message>
</context>
<context>
    <name>BrenvikDownloadPlugin</name>
    <message>
        <location filename="../../Brenvik/BrenvikDownloadPlugin.cpp" line="41"/>
        <source>Camera 1</source>
        <translation>摄像头 1</translation>
    </message>
    <message>
        <location filename="../../Brenvik/BrenvikDownloadPlugin.cpp" line="46"/>
        <source>Downloading a recording</source>
        <translation>正在下载录像</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Brenvik/BrenvikDownloadPlugin.cpp" line="47"/>
        <source>%1, the last %n minute(s)</source>
        <translation>
            <numerusform>%1，最近 %n 分钟</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Brenvik/BrenvikDownloadPlugin.cpp" line="66"/>
        <source>Recording downloaded</source>
        <translation>录像已下载</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Brenvik/BrenvikDownloadPlugin.cpp" line="68"/>
        <source>%1, the last %n minute(s), is ready.</source>
        <translation>
            <numerusform>%1 最近 %n 分钟的录像已就绪。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CallPanel</name>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="109"/>
        <source>Open the door</source>
        <translation>开门</translation>
    </message>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="110"/>
        <source>Hang up</source>
        <translation>挂断</translation>
    </message>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="115"/>
        <source>Calling…</source>
        <translation>正在呼叫…</translation>
    </message>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="120"/>
        <source>In call, %1 · the door is open</source>
        <translation>通话中 %1 · 门已打开</translation>
    </message>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="121"/>
        <source>In call, %1</source>
        <translation>通话中 %1</translation>
    </message>
    <message>
        <location filename="../../Corrin/CallPanel.cpp" line="125"/>
        <source>Call ended</source>
        <translation>通话已结束</translation>
    </message>
</context>
<context>
    <name>CorrinIntercomPlugin</name>
    <message>
        <location filename="../../Corrin/CorrinIntercomPlugin.cpp" line="35"/>
        <source>Door station</source>
        <translation>门口机</translation>
    </message>
</context>
<context>
    <name>ElvaneExportPlugin</name>
    <message>
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="65"/>
        <source>Exporting pictures</source>
        <translation>正在导出图片</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="67"/>
        <source>%n picture(s) to %1</source>
        <translation>
            <numerusform>%n 张图片导出到 %1</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="91"/>
        <source>Export incomplete</source>
        <translation>导出未完成</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="92"/>
        <source>%n picture(s) could not be written to %1</source>
        <translation>
            <numerusform>%n 张图片无法写入 %1</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="95"/>
        <source>Pictures exported</source>
        <translation>图片已导出</translation>
    </message>
    <message numerus="yes">
        <location filename="../../Elvane/ElvaneExportPlugin.cpp" line="96"/>
        <source>%n picture(s) in %1</source>
        <translation>
            <numerusform>%n 张图片已保存在 %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FostraVideoWallPlugin</name>
    <message>
        <location filename="../../Fostra/FostraVideoWallPlugin.cpp" line="42"/>
        <source>Decoder matrix</source>
        <translation>解码矩阵</translation>
    </message>
    <message>
        <location filename="../../Fostra/FostraVideoWallPlugin.cpp" line="42"/>
        <source>Video wall</source>
        <translation>电视墙</translation>
    </message>
</context>
<context>
    <name>VideoTestPicture</name>
    <message>
        <location filename="../../Alboro/VideoTestPicture.cpp" line="86"/>
        <source>Live</source>
        <translation>实时</translation>
    </message>
    <message>
        <location filename="../../Alboro/VideoTestPicture.cpp" line="86"/>
        <source>Stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <location filename="../../Alboro/VideoTestPicture.cpp" line="92"/>
        <source>video plugin %1</source>
        <translation>视频插件 %1</translation>
    </message>
</context>
<context>
    <name>VideoWallPanel</name>
    <message>
        <location filename="../../Fostra/VideoWallPanel.cpp" line="67"/>
        <source>%1 × %2 screens</source>
        <translation>%1 × %2 屏</translation>
    </message>
    <message>
        <location filename="../../Fostra/VideoWallPanel.cpp" line="82"/>
        <source>Screen %1</source>
        <translation>屏幕 %1</translation>
    </message>
    <message>
        <location filename="../../Fostra/VideoWallPanel.cpp" line="85"/>
        <source>Decoder %1 · output %2</source>
        <translation>解码器 %1 · 输出 %2</translation>
    </message>
</context>
</TS>
