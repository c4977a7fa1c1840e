#pragma once

#include "AlarmBall.h"

#include <common/DemoAppPlugin.h>

// The message-center plugin: the floating alarm ball over every module, shown while the
// user's alarm-ball setting is on ("LocalConfig" {"isOpenBallSwitch"}). New alarms from a page
// ("AlarmArrived" {"count"}) count up on it; a click marks them read for the rest of the
// client over the module bus ("MessageRead") and tells the page ("AlarmBallClicked").
class DastraMsgCenterPlugin : public DemoAppPlugin
{
    Q_OBJECT

public:
    explicit DastraMsgCenterPlugin(const QString &version);
    ~DastraMsgCenterPlugin() override;

protected:
    QVector<QString> pageMethods() const override;
    void handle(const QString &method, const QJsonObject &params) override;
    void removeWidgets() override;
    void initialiseOnGuiThread() override;
    void parentResized() override;

private:
    void showBall(bool show);
    void onBallClicked();

    QPointer<AlarmBall> m_pBall;
    bool m_bBallOn = false;
};
