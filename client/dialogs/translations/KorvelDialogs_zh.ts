<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QAboutGuide</name>
    <message>
        <location filename="../QAboutGuide.cpp" line="38"/>
        <source>It supports viewing user manuals, video tutorials, and FAQs, n allowing you to quickly 								familiarize yourself with the platform business and easily use the functions</source>
        <translation>查看用户手册、视频教程和常见问题，帮助您快速熟悉平台业务、轻松使用各项功能。</translation>
    </message>
    <message>
        <location filename="../QAboutGuide.cpp" line="44"/>
        <location filename="../QAboutGuide.cpp" line="71"/>
        <source>continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <location filename="../QAboutGuide.cpp" line="45"/>
        <source>skip</source>
        <translation>跳过</translation>
    </message>
    <message>
        <location filename="../QAboutGuide.cpp" line="56"/>
        <source>Click to enter the &quot;Halvar Brisa&quot; Help Center</source>
        <translation>点击进入“Halvar Brisa”帮助中心</translation>
    </message>
    <message>
        <location filename="../QAboutGuide.cpp" line="58"/>
        <source>Click to enter the &quot;Halvar Calen&quot; Help Center</source>
        <translation>点击进入“Halvar Calen”帮助中心</translation>
    </message>
    <message>
        <location filename="../QAboutGuide.cpp" line="59"/>
        <source>Click to enter the &quot;Pellam Halvar &quot; Help Center</source>
        <translation>点击进入“Pellam Halvar”帮助中心</translation>
    </message>
    <message>
        <location filename="../QAboutGuide.cpp" line="66"/>
        <source>I know</source>
        <translation>我知道了</translation>
    </message>
</context>
<context>
    <name>QAboutGuideWidget</name>
    <message>
        <location filename="../QAboutGuide.ui" line="195"/>
        <source>跳过</source>
        <translation>跳过</translation>
    </message>
    <message>
        <location filename="../QAboutGuide.ui" line="202"/>
        <source>继续</source>
        <translation>继续</translation>
    </message>
</context>
<context>
    <name>QLocalConfigWidget</name>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="110"/>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="138"/>
        <source>Record</source>
        <translation>录像</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="166"/>
        <source>other</source>
        <translation>其他</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="217"/>
        <source>VideoInfo Set</source>
        <translation>视频信息显示</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="232"/>
        <source>DevName</source>
        <translation>设备名称</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="271"/>
        <source>ChannelName</source>
        <translation>通道名称</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="310"/>
        <source>StreamRate:</source>
        <translation>码流速率</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="336"/>
        <source>IntelligentScreen:</source>
        <translation>智能画面</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="380"/>
        <source>Decode Set</source>
        <translation>解码方式</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="392"/>
        <source>CPU Decode</source>
        <translation>CPU 解码</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="405"/>
        <source>GPU Decode</source>
        <translation>GPU 解码</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="449"/>
        <source>VideoStream Set</source>
        <translation>视频码流</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="461"/>
        <source>MainStream</source>
        <translation>主码流</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="474"/>
        <source>AssistStream</source>
        <translation>辅码流</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="518"/>
        <source>VideoCacheMode Set</source>
        <translation>视频缓冲模式</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="530"/>
        <source>selfAdaption</source>
        <translation>自适应</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="543"/>
        <source>realTimePri</source>
        <translation>实时优先</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="556"/>
        <source>smoothPri</source>
        <translation>流畅优先</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="616"/>
        <source>LocalResource Path</source>
        <translation>本地文件夹</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="631"/>
        <source>Picture Path:</source>
        <translation>图片路径：</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="657"/>
        <source>Record Path:</source>
        <translation>录像路径：</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="701"/>
        <source>DownloadResource Path</source>
        <translation>下载文件夹</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="716"/>
        <source>Downlaod Record Path:</source>
        <translation>录像下载路径：</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="742"/>
        <source>Download File Path:</source>
        <translation>文件下载路径：</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="786"/>
        <source>Record Source</source>
        <translation>录像来源</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="798"/>
        <source>Device Record</source>
        <translation>设备录像</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="811"/>
        <source>Cloud Record</source>
        <translation>云端录像</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="871"/>
        <source>Talk Set</source>
        <translation>对讲方式</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="883"/>
        <source>Device</source>
        <translation>设备对讲</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="896"/>
        <source>Channel</source>
        <translation>通道对讲</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="940"/>
        <source>InstantPlayback Time</source>
        <translation>即时回放时长</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="952"/>
        <source>30s</source>
        <translation>30 秒</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="965"/>
        <source>1 min</source>
        <translation>1 分钟</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="978"/>
        <source>1m30s</source>
        <translation>1 分 30 秒</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="991"/>
        <source>2 min</source>
        <translation>2 分钟</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="1035"/>
        <source>Alarm and Reconnect</source>
        <translation>告警与重连</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="1050"/>
        <source>SuspendBall:</source>
        <translation>告警悬浮球</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="1089"/>
        <source>VideoReconnect:</source>
        <translation>视频断线重连</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="1138"/>
        <source>reConnectCount：</source>
        <translation>重连次数：</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="1164"/>
        <source>times rang:1-30 counts</source>
        <translation>次（1-30）</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="1184"/>
        <source>reConnectSecon：</source>
        <translation>重连间隔：</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="1210"/>
        <source>secon rang:1-60 secons</source>
        <translation>秒（1-60）</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="1298"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.ui" line="1320"/>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.cpp" line="83"/>
        <location filename="../QLocalConfigWidget.cpp" line="280"/>
        <source>Enter a number from 1 to 30.</source>
        <translation>请输入 1 到 30 之间的数字</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.cpp" line="86"/>
        <location filename="../QLocalConfigWidget.cpp" line="281"/>
        <source>Enter a number from 1 to 60.</source>
        <translation>请输入 1 到 60 之间的数字</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.cpp" line="102"/>
        <location filename="../QLocalConfigWidget.cpp" line="384"/>
        <source>Select a folder</source>
        <translation>选择文件夹</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.cpp" line="297"/>
        <source>This is a file, not a folder.</source>
        <translation>这是文件，不是文件夹</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.cpp" line="299"/>
        <source>This folder cannot be created.</source>
        <translation>无法创建此文件夹</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.cpp" line="303"/>
        <source>Files cannot be saved in this folder.</source>
        <translation>无法在此文件夹中保存文件</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../QLocalConfigWidget.cpp" line="229"/>
        <source>please input Picture Path!</source>
        <translation>请选择图片路径</translation>
    </message>
    <message>
        <location filename="../QLocalConfigWidget.cpp" line="234"/>
        <source>please input Record Path!</source>
        <translation>请选择录像路径</translation>
    </message>
</context>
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
<context>
    <name>VersionWidget</name>
    <message>
        <location filename="../VersionWidget.cpp" line="138"/>
        <source>OpenSource</source>
        <translation>开源声明</translation>
    </message>
</context>
</TS>
