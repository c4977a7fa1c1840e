#include "FostraVideoWallPlugin.h"

#include "VideoWallPanel.h"

namespace {

const QString kDecoderPath = QStringLiteral("/device/#/client/decompilerManage");

} // namespace

FostraVideoWallPlugin::FostraVideoWallPlugin(const QString &version)
    : DemoAppPlugin(version, {QStringLiteral("/device/#/client/videoWall"), kDecoderPath})
{
    setObjectName(QStringLiteral("FostraPlugin"));
}

FostraVideoWallPlugin::~FostraVideoWallPlugin()
{
    removeWidgets();
}

QVector<QString> FostraVideoWallPlugin::pageMethods() const
{
    return {QStringLiteral("ShowVideoWall")};
}

void FostraVideoWallPlugin::handle(const QString &method, const QJsonObject &params)
{
    if (method != QLatin1String("ShowVideoWall"))
        return;
    if (!m_pPanel) {
        m_pPanel = new VideoWallPanel(parentWidget());
        connect(m_pPanel, &VideoWallPanel::sgnScreenSelected, this, [](int screen) {
            answerPage(QStringLiteral("VideoWallScreenSelected"),
                       {{QStringLiteral("screen"), screen}});
        });
    }
    const bool decoder
        = params.value(QLatin1String("menuPath")).toString().startsWith(kDecoderPath);
    m_pPanel->setWallLayout(params.value(QLatin1String("rows")).toInt(2),
                            params.value(QLatin1String("columns")).toInt(2),
                            decoder ? tr("Decoder matrix") : tr("Video wall"));
    showModulePanel(params, QSize(720, 420));
    answerPage(QStringLiteral("VideoWallState"),
               {{QStringLiteral("rows"), m_pPanel->rows()},
                {QStringLiteral("columns"), m_pPanel->columns()}});
}

QWidget *FostraVideoWallPlugin::modulePanel() const
{
    return m_pPanel.data();
}

void FostraVideoWallPlugin::removeWidgets()
{
    delete m_pPanel.data();
}
