#include "BrenvikDownloadPlugin.h"

#include <common/PanelCard.h>

namespace {

constexpr int kTickMs = 100;
constexpr int kStep = 4;
constexpr int kShowDoneMs = 4000;

} // namespace

BrenvikDownloadPlugin::BrenvikDownloadPlugin(const QString &version)
    : DemoAppPlugin(version, {})
{
    setObjectName(QStringLiteral("BrenvikPlugin"));
    m_progressTimer.setInterval(kTickMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &BrenvikDownloadPlugin::onTick);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kShowDoneMs);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_pCard)
            m_pCard->hide();
    });
}

BrenvikDownloadPlugin::~BrenvikDownloadPlugin()
{
    removeWidgets();
}

QVector<QString> BrenvikDownloadPlugin::pageMethods() const
{
    return {QStringLiteral("DownloadRecord")};
}

void BrenvikDownloadPlugin::handle(const QString &method, const QJsonObject &params)
{
    if (method != QLatin1String("DownloadRecord"))
        return;
    m_strCamera = params.value(QLatin1String("camera")).toString(tr("Camera 1"));
    m_iMinutes = qMax(1, params.value(QLatin1String("minutes")).toInt(10));
    m_iPercent = 0;
    if (!m_pCard)
        m_pCard = new PanelCard(QStringLiteral("BrenvikDownloadCard"), parentWidget());
    m_pCard->setTitle(tr("Downloading a recording"));
    m_pCard->setText(tr("%1, the last %n minute(s)", nullptr, m_iMinutes).arg(m_strCamera));
    m_pCard->setProgress(0);
    m_pCard->placeAtCorner(0);
    m_pCard->show();
    m_hideTimer.stop();
    m_progressTimer.start();
}

void BrenvikDownloadPlugin::onTick()
{
    m_iPercent = qMin(100, m_iPercent + kStep);
    if (!m_pCard) {
        m_progressTimer.stop();
        return;
    }
    m_pCard->setProgress(m_iPercent);
    if (m_iPercent < 100)
        return;
    m_progressTimer.stop();
    m_pCard->setTitle(tr("Recording downloaded"));
    m_pCard->setText(
        tr("%1, the last %n minute(s), is ready.", nullptr, m_iMinutes).arg(m_strCamera));
    m_pCard->placeAtCorner(0);
    m_hideTimer.start();
    answerPage(QStringLiteral("RecordDownloaded"),
               {{QStringLiteral("camera"), m_strCamera}, {QStringLiteral("minutes"), m_iMinutes}});
}

void BrenvikDownloadPlugin::parentResized()
{
    if (m_pCard)
        m_pCard->placeAtCorner(0);
}

void BrenvikDownloadPlugin::removeWidgets()
{
    m_progressTimer.stop();
    m_hideTimer.stop();
    delete m_pCard.data();
}
