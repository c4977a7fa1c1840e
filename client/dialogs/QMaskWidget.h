#pragma once

#include <QPixmap>
#include <QWidget>

#include <memory>

namespace Ui {
class QMaskWidget;
}

// The half-transparent black mask that the main window lays over itself while a notice is
// shown. The owner resizes, moves, shows and hides it. GUI thread only.
//
// A translucent window needs a compositing manager on X11: without one its alpha is ignored
// and the mask would be solid black. There the mask paints a picture of the window it covers,
// taken as it shows, under the same dimming.
class QMaskWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QMaskWidget(QWidget *parent = nullptr);
    ~QMaskWidget() override;

    // Whether the windowing system shows what lies under a translucent window.
    static bool translucencyShows();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::QMaskWidget> m_pUi;
    QPixmap m_backdrop; // the covered window while shown, where translucency does not show
};
