#include "AlboroVideoPlugin.h"

#include "VideoTestPicture.h"

AlboroVideoPlugin::AlboroVideoPlugin(const QString &version)
    : DemoAppPlugin(version,
                    {QStringLiteral("/basic/#/client/videoPlayBack"),
                     QStringLiteral("/evaluation/#/client/videoShop"),
                     QStringLiteral("/calen/#/client/accessControl"),
                     QStringLiteral("/face/#/client/realTimeCompare"),
                     QStringLiteral("/device/#/client/cashRegister"),
                     QStringLiteral("/device/#/client/logisticsTrace"),
                     QStringLiteral("/device/#/client/videoTrace"),
                     QStringLiteral("/client/chain/client/licenseVideo"),
                     QStringLiteral("/client/chain/client/cashierRecord")})
{
    setObjectName(QStringLiteral("AlboroPlugin"));
}

AlboroVideoPlugin::~AlboroVideoPlugin()
{
    removeWidgets();
}

QVector<QString> AlboroVideoPlugin::pageMethods() const
{
    // Full screen re-lays out the picture when the window changes.
    return {QStringLiteral("PlayVideo"), QStringLiteral("StopVideo"), QStringLiteral("FullScreen")};
}

void AlboroVideoPlugin::handle(const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("PlayVideo")) {
        if (!m_pPicture)
            m_pPicture = new VideoTestPicture(parentWidget());
        const QString camera = params.value(QLatin1String("camera")).toString(tr("Camera 1"));
        m_pPicture->play(camera, version());
        showModulePanel(params, QSize(640, 400));
        answerPage(QStringLiteral("VideoPlayState"),
                   {{QStringLiteral("camera"), camera},
                    {QStringLiteral("playing"), true},
                    {QStringLiteral("version"), version()}});
    } else if (method == QLatin1String("StopVideo") && m_pPicture) {
        m_pPicture->stop();
        answerPage(QStringLiteral("VideoPlayState"),
                   {{QStringLiteral("camera"), m_pPicture->camera()},
                    {QStringLiteral("playing"), false},
                    {QStringLiteral("version"), version()}});
    }
}

QWidget *AlboroVideoPlugin::modulePanel() const
{
    return m_pPicture.data();
}

void AlboroVideoPlugin::removeWidgets()
{
    delete m_pPicture.data();
}
