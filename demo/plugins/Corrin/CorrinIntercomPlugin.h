#pragma once

#include "CallPanel.h"

#include <common/DemoAppPlugin.h>

// The video-intercom plugin: calls the door station a page names ("StartCall" {"device",
// "rect"}) in a call panel in the intercom module's native area, and reports the call to the
// page as "CallState" {"device", "state": "calling", "talking", "doorOpened" or "ended"}.
class CorrinIntercomPlugin : public DemoAppPlugin
{
    Q_OBJECT

public:
    explicit CorrinIntercomPlugin(const QString &version);
    ~CorrinIntercomPlugin() override;

protected:
    QVector<QString> pageMethods() const override;
    void handle(const QString &method, const QJsonObject &params) override;
    QWidget *modulePanel() const override;
    void removeWidgets() override;

private:
    void report(const QString &state);

    QPointer<CallPanel> m_pPanel;
};
