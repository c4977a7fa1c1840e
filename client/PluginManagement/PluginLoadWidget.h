#pragma once

#include <QWidget>

#include <memory>

class QMovie;

namespace Ui {
class PluginLoadWidget;
}

// The overlay that covers the main window while a module's app plugins are updated and
// loaded: an animation with "loading...", or after a failure a still image with a retry
// button and a close button. A retry is only reported (sgnReloadPlugin); the owner starts it
// and calls showLoading again. The animation and image come from the skin; a missing file
// leaves the picture empty while texts and buttons still change.
//
// GUI thread only. A child of the main window, which resizes it to its own size before each
// showing.
class PluginLoadWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PluginLoadWidget(QWidget *parent = nullptr);
    ~PluginLoadWidget() override;

    void showLoading();
    // Switches to the failure state; a hidden view stays hidden.
    void showLoadFailed();
    void hideLoading();

signals:
    void sgnReloadPlugin();

public slots:
    void onBtnClose();
    void onBtnRetry();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Plays one file of the skin's folder in the picture label.
    void playSkinFile(const QString &fileName);
    void retranslateState();

    std::unique_ptr<Ui::PluginLoadWidget> m_pUi;
    std::unique_ptr<QMovie> m_pMovie; // the label only borrows it
    bool m_bFailed = false;
};
