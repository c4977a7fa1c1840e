#pragma once

#include <common/DemoAppPlugin.h>
#include <common/PanelCard.h>

#include <QTimer>

// The common-export plugin: writes the inspection pictures a page hands over together
// ("ExportInspectionImageTogether" {"params": [{"name"}, ...]}) as PNG files into the user's
// picture folder, shows the progress in a card at the corner of the main view and answers
// "ExportFinished" {"count", "failed", "folder"}.
class ElvaneExportPlugin : public DemoAppPlugin
{
    Q_OBJECT

public:
    explicit ElvaneExportPlugin(const QString &version);
    ~ElvaneExportPlugin() override;

protected:
    QVector<QString> pageMethods() const override;
    void handle(const QString &method, const QJsonObject &params) override;
    void removeWidgets() override;
    void parentResized() override;

private:
    void onTick();
    void writePicture(const QString &name);

    QPointer<PanelCard> m_pCard;
    // Children, so that they move to the GUI thread with the root object.
    QTimer m_progressTimer {this};
    QTimer m_hideTimer {this};
    QString m_strFolder;
    QStringList m_listNames;
    int m_iCount = 0;
    int m_iDone = 0;
    int m_iFailed = 0;
};
