#pragma once

#include "VideoWallPanel.h"

#include <common/DemoAppPlugin.h>

// The video-wall and decoder-matrix plugin: shows the wall in the layout a page asks for
// ("ShowVideoWall" {"rows", "columns", "menuPath", "rect"}) in the module's native area and
// answers "VideoWallState" {"rows", "columns"}; a screen the user picks is reported as
// "VideoWallScreenSelected" {"screen"}.
class FostraVideoWallPlugin : public DemoAppPlugin
{
    Q_OBJECT

public:
    explicit FostraVideoWallPlugin(const QString &version);
    ~FostraVideoWallPlugin() override;

protected:
    QVector<QString> pageMethods() const override;
    void handle(const QString &method, const QJsonObject &params) override;
    QWidget *modulePanel() const override;
    void removeWidgets() override;

private:
    QPointer<VideoWallPanel> m_pPanel;
};
