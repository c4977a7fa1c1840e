#include "ZoTitleBarDrag.h"

#include <os/OsWindow.h>

#include <QMouseEvent>
#include <QWidget>

namespace ZoGUI {

ZoTitleBarDrag::ZoTitleBarDrag(QWidget *window, std::initializer_list<QWidget *> handles)
    : QObject(window)
    , m_pWindow(window)
{
    for (QWidget *handle : handles)
        handle->installEventFilter(this);
}

bool ZoTitleBarDrag::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        if (os::OsWindow::startSystemMove(m_pWindow))
            return true;
        m_bDragging = true;
        m_ptDragOffset = mouse->globalPos() - m_pWindow->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove:
        if (m_bDragging) {
            m_pWindow->move(static_cast<QMouseEvent *>(event)->globalPos() - m_ptDragOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_bDragging) {
            m_bDragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ZoGUI
