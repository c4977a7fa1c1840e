#pragma once

#include <QIcon>
#include <QPoint>
#include <QWidget>

#include <memory>

namespace Update {

namespace Ui {
class TitleBar;
}

// The caption of the frameless updater window: icon, title, minimize, maximize and close.
// Dragging it moves the window. Installed by the window as its event filter, it keeps the
// maximize button's look in step with the window's state. GUI thread only.
class TitleBar : public QWidget
{
    Q_OBJECT

public:
    // Button sets: with close always, plus
    enum ButtonType { MinAndMax = 1, MinOnly = 2, MaxOnly = 4, CloseOnly = 8 };

    explicit TitleBar(QWidget *parent = nullptr);
    ~TitleBar() override;

    // One of ButtonType; any other value changes nothing.
    void SetButtonType(int type);
    void SetTitleIcon(const QIcon &icon);
    QIcon GetTitleIcon() const;
    void SetTitleText(const QString &text);
    QString GetTitleText() const;

signals:
    void SgnCloseWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    void onClicked();

private:
    void UpdateMaximize();

    std::unique_ptr<Ui::TitleBar> m_ui;
    bool m_bDragging = false;
    QPoint m_dragOffset; // cursor relative to the window's top-left while dragging
};

} // namespace Update
