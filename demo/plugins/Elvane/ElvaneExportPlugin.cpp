#include "ElvaneExportPlugin.h"

#include <common/PanelCard.h>

#include <Ostmark/config/CConfig.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QStandardPaths>

namespace {

constexpr int kPictureMs = 400;
constexpr int kShowDoneMs = 4000;

} // namespace

ElvaneExportPlugin::ElvaneExportPlugin(const QString &version)
    : DemoAppPlugin(version, {})
{
    setObjectName(QStringLiteral("ElvanePlugin"));
    m_progressTimer.setInterval(kPictureMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &ElvaneExportPlugin::onTick);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kShowDoneMs);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_pCard)
            m_pCard->hide();
    });
}

ElvaneExportPlugin::~ElvaneExportPlugin()
{
    removeWidgets();
}

QVector<QString> ElvaneExportPlugin::pageMethods() const
{
    return {QStringLiteral("ExportInspectionImageTogether")};
}

void ElvaneExportPlugin::handle(const QString &method, const QJsonObject &params)
{
    if (method != QLatin1String("ExportInspectionImageTogether"))
        return;
    m_listNames.clear();
    for (const QJsonValue &picture : params.value(QLatin1String("params")).toArray()) {
        // Only the last part of a name: the pictures stay in the folder.
        const QString name
            = QFileInfo(picture.toObject().value(QLatin1String("name")).toString()).fileName();
        m_listNames << (name.isEmpty() ? QStringLiteral("picture-%1").arg(m_listNames.size() + 1)
                                       : name);
    }
    m_iCount = m_listNames.size();
    m_iDone = 0;
    m_iFailed = 0;
    m_strFolder = ConfigInfo::CConfig::instance()->getPicAccessInfo().strPicPath;
    if (m_strFolder.isEmpty())
        m_strFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!m_pCard)
        m_pCard = new PanelCard(QStringLiteral("ElvaneExportCard"), parentWidget());
    m_pCard->setTitle(tr("Exporting pictures"));
    m_pCard->setText(
        tr("%n picture(s) to %1", nullptr, m_iCount).arg(QDir::toNativeSeparators(m_strFolder)));
    m_pCard->setProgress(0);
    m_pCard->placeAtCorner(1);
    m_pCard->show();
    m_hideTimer.stop();
    m_progressTimer.start();
    if (m_iCount == 0)
        onTick();
}

void ElvaneExportPlugin::onTick()
{
    if (m_iDone < m_iCount)
        writePicture(m_listNames.at(m_iDone));
    m_iDone = qMin(m_iCount, m_iDone + 1);
    if (!m_pCard) {
        m_progressTimer.stop();
        return;
    }
    m_pCard->setProgress(m_iCount ? m_iDone * 100 / m_iCount : 100);
    if (m_iDone < m_iCount)
        return;
    m_progressTimer.stop();
    if (m_iFailed) {
        m_pCard->setTitle(tr("Export incomplete"));
        m_pCard->setText(tr("%n picture(s) could not be written to %1", nullptr, m_iFailed)
                             .arg(QDir::toNativeSeparators(m_strFolder)));
    } else {
        m_pCard->setTitle(tr("Pictures exported"));
        m_pCard->setText(tr("%n picture(s) in %1", nullptr, m_iCount)
                             .arg(QDir::toNativeSeparators(m_strFolder)));
    }
    m_pCard->placeAtCorner(1);
    m_hideTimer.start();
    answerPage(QStringLiteral("ExportFinished"),
               {{QStringLiteral("count"), m_iCount - m_iFailed},
                {QStringLiteral("failed"), m_iFailed},
                {QStringLiteral("folder"), m_strFolder}});
}

void ElvaneExportPlugin::writePicture(const QString &name)
{
    // An inspection picture of the demo: the name on a soft gradient.
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, image.width(), image.height());
    background.setColorAt(0, QColor(58, 92, 225));
    background.setColorAt(1, QColor(24, 30, 54));
    painter.fillRect(image.rect(), background);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(28);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, name);
    painter.end();
    QDir().mkpath(m_strFolder);
    const QString file
        = QDir(m_strFolder).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".png"));
    if (!image.save(file))
        m_iFailed++;
}

void ElvaneExportPlugin::parentResized()
{
    if (m_pCard)
        m_pCard->placeAtCorner(1);
}

void ElvaneExportPlugin::removeWidgets()
{
    m_progressTimer.stop();
    m_hideTimer.stop();
    delete m_pCard.data();
}
