#pragma once

#include <common/DemoAppPlugin.h>
#include <common/PanelCard.h>

#include <QTimer>

// The download plugin, which has no page of its own: downloads a camera's recording when a
// page asks ("DownloadRecord" {"camera", "minutes"}), shows the progress in a card at the
// corner of the main view, and answers "RecordDownloaded" {"camera", "minutes"} at the end.
class BrenvikDownloadPlugin : public DemoAppPlugin
{
    Q_OBJECT

public:
    explicit BrenvikDownloadPlugin(const QString &version);
    ~BrenvikDownloadPlugin() override;

protected:
    QVector<QString> pageMethods() const override;
    void handle(const QString &method, const QJsonObject &params) override;
    void removeWidgets() override;
    void parentResized() override;

private:
    void onTick();

    QPointer<PanelCard> m_pCard;
    // Children, so that they move to the GUI thread with the root object.
    QTimer m_progressTimer {this};
    QTimer m_hideTimer {this};
    QString m_strCamera;
    int m_iMinutes = 0;
    int m_iPercent = 0;
};
