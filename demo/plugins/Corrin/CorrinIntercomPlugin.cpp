#include "CorrinIntercomPlugin.h"

#include "CallPanel.h"

CorrinIntercomPlugin::CorrinIntercomPlugin(const QString &version)
    : DemoAppPlugin(version, {QStringLiteral("/client/VideoIntercom")})
{
    setObjectName(QStringLiteral("CorrinPlugin"));
}

CorrinIntercomPlugin::~CorrinIntercomPlugin()
{
    removeWidgets();
}

QVector<QString> CorrinIntercomPlugin::pageMethods() const
{
    return {QStringLiteral("StartCall"), QStringLiteral("EndCall")};
}

void CorrinIntercomPlugin::handle(const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("StartCall")) {
        if (!m_pPanel) {
            m_pPanel = new CallPanel(parentWidget());
            connect(m_pPanel, &CallPanel::sgnStateChanged, this, [this](CallPanel::State state) {
                report(state == CallPanel::State::Calling       ? QStringLiteral("calling")
                           : state == CallPanel::State::Talking ? QStringLiteral("talking")
                                                                : QStringLiteral("ended"));
            });
            connect(m_pPanel, &CallPanel::sgnDoorOpened, this,
                    [this] { report(QStringLiteral("doorOpened")); });
        }
        showModulePanel(params, QSize(520, 360));
        m_pPanel->startCall(params.value(QLatin1String("device")).toString(tr("Door station")));
    } else if (method == QLatin1String("EndCall") && m_pPanel) {
        m_pPanel->endCall();
    }
}

void CorrinIntercomPlugin::report(const QString &state)
{
    answerPage(QStringLiteral("CallState"),
               {{QStringLiteral("device"), m_pPanel ? m_pPanel->device() : QString()},
                {QStringLiteral("state"), state}});
}

QWidget *CorrinIntercomPlugin::modulePanel() const
{
    return m_pPanel.data();
}

void CorrinIntercomPlugin::removeWidgets()
{
    delete m_pPanel.data();
}
