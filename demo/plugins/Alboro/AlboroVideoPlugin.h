#pragma once

#include "VideoTestPicture.h"

#include <common/DemoAppPlugin.h>

// The base video plugin: plays the camera a module's page asks for ("PlayVideo" {"camera",
// "rect"}, "StopVideo") as a moving test picture in the page's native area, and answers
// "VideoPlayState" {"camera", "playing", "version"}.
class AlboroVideoPlugin : public DemoAppPlugin
{
    Q_OBJECT

public:
    explicit AlboroVideoPlugin(const QString &version);
    ~AlboroVideoPlugin() override;

protected:
    QVector<QString> pageMethods() const override;
    void handle(const QString &method, const QJsonObject &params) override;
    QWidget *modulePanel() const override;
    void removeWidgets() override;

private:
    QPointer<VideoTestPicture> m_pPicture;
};
