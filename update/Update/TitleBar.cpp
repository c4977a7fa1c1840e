#include "TitleBar.h"

#include "ui_TitleBar.h"

#include <os/OsWindow.h>

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QStyle>

namespace Update {

TitleBar::TitleBar(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TitleBar>())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(40);
    connect(m_ui->minimizeButton, &QPushButton::clicked, this, &TitleBar::onClicked);
    connect(m_ui->maximizeButton, &QPushButton::clicked, this, &TitleBar::onClicked);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &TitleBar::onClicked);
}

TitleBar::~TitleBar() = default;

void TitleBar::SetButtonType(int type)
{
    switch (type) {
    case MinAndMax:
        m_ui->minimizeButton->setVisible(true);
        m_ui->maximizeButton->setVisible(true);
        break;
    case MinOnly:
        m_ui->minimizeButton->setVisible(true);
        m_ui->maximizeButton->setVisible(false);
        break;
    case MaxOnly:
        m_ui->minimizeButton->setVisible(false);
        m_ui->maximizeButton->setVisible(true);
        break;
    case CloseOnly:
        m_ui->minimizeButton->setVisible(false);
        m_ui->maximizeButton->setVisible(false);
        break;
    default:
        return;
    }
    m_ui->closeButton->setVisible(true);
}

void TitleBar::SetTitleIcon(const QIcon &icon)
{
    m_ui->iconLabel->setPixmap(icon.pixmap(20, 20));
}

QIcon TitleBar::GetTitleIcon() const
{
    return QIcon(m_ui->iconLabel->pixmap(Qt::ReturnByValue));
}

void TitleBar::SetTitleText(const QString &text)
{
    m_ui->whiteLabel->setText(text);
}

QString TitleBar::GetTitleText() const
{
    return m_ui->whiteLabel->text();
}

void TitleBar::onClicked()
{
    QWidget *top = window();
    if (!top->isWindow() || top == this)
        return;
    if (sender() == m_ui->minimizeButton)
        top->showMinimized();
    else if (sender() == m_ui->closeButton)
        emit SgnCloseWindow();
    // The updater's window has a fixed size: maximize does nothing.
}

bool TitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && watched != this
        && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize)) {
        UpdateMaximize();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TitleBar::UpdateMaximize()
{
    QWidget *top = window();
    if (!top->isWindow() || top == this)
        return;
    QPushButton *button = m_ui->maximizeButton;
    if (top->isMaximized()) {
        button->setToolTip(tr("Restore"));
        button->setProperty("maximizeProperty", QStringLiteral("restore"));
    } else {
        button->setToolTip(tr("Maximize"));
        button->setProperty("maximizeProperty", QStringLiteral("maximize"));
    }
    // The style sheet's rules for the property apply only after a re-polish.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    QWidget *top = window();
    if (event->button() != Qt::LeftButton || top == this || !top->isWindow()) {
        event->ignore();
        return;
    }
    // The window manager moves the window where it can; elsewhere we follow the mouse.
    if (os::OsWindow::startSystemMove(top)) {
        event->ignore();
        return;
    }
    m_bDragging = true;
    m_dragOffset = event->globalPos() - top->frameGeometry().topLeft();
    event->accept();
}

void TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging)
        window()->move(event->globalPos() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    m_bDragging = false;
    QWidget::mouseReleaseEvent(event);
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept(); // a double click does nothing, not even maximize
}

} // namespace Update
