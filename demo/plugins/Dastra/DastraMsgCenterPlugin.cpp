#include "DastraMsgCenterPlugin.h"

#include "AlarmBall.h"

#include <Ostmark/bus/ModuleNotifyBus.h>
#include <Ostmark/config/CConfig.h>

DastraMsgCenterPlugin::DastraMsgCenterPlugin(const QString &version)
    : DemoAppPlugin(version, {})
{
    setObjectName(QStringLiteral("DastraPlugin"));
}

DastraMsgCenterPlugin::~DastraMsgCenterPlugin()
{
    removeWidgets();
}

QVector<QString> DastraMsgCenterPlugin::pageMethods() const
{
    return {QStringLiteral("LocalConfig"), QStringLiteral("AlarmArrived"),
            QStringLiteral("alarmCloseSound")};
}

void DastraMsgCenterPlugin::initialiseOnGuiThread()
{
    showBall(ConfigInfo::CConfig::instance()->getAlarm().bAlarmBall);
}

void DastraMsgCenterPlugin::parentResized()
{
    if (m_pBall)
        m_pBall->placeAtEdge();
}

void DastraMsgCenterPlugin::handle(const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("LocalConfig")) {
        const QJsonValue on = params.value(QLatin1String("isOpenBallSwitch"));
        if (on.isBool())
            showBall(on.toBool());
    } else if (method == QLatin1String("AlarmArrived")) {
        if (m_pBall)
            m_pBall->setCount(m_pBall->count()
                              + qMax(1, params.value(QLatin1String("count")).toInt(1)));
    } else if (method == QLatin1String("alarmCloseSound")) {
        if (m_pBall)
            m_pBall->setCount(0);
    }
}

void DastraMsgCenterPlugin::showBall(bool show)
{
    m_bBallOn = show;
    if (!show) {
        if (m_pBall)
            m_pBall->hide();
        return;
    }
    if (!m_pBall) {
        if (!parentWidget())
            return;
        m_pBall = new AlarmBall(parentWidget());
        connect(m_pBall, &AlarmBall::sgnClicked, this, &DastraMsgCenterPlugin::onBallClicked);
    }
    m_pBall->placeAtEdge();
    m_pBall->show();
}

void DastraMsgCenterPlugin::onBallClicked()
{
    const int count = m_pBall ? m_pBall->count() : 0;
    if (m_pBall)
        m_pBall->setCount(0);
    // The rest of the client (the toolbar's badge) hears of it like a page's "MessageRead".
    ModuleNotifyBus::sendModuleNotify({{QStringLiteral("method"), QStringLiteral("MessageRead")},
                                       {QStringLiteral("params"), QJsonObject()}},
                                      QStringLiteral("Main"));
    answerPage(QStringLiteral("AlarmBallClicked"), {{QStringLiteral("count"), count}});
}

void DastraMsgCenterPlugin::removeWidgets()
{
    delete m_pBall.data();
}
