#include "AlarmBall.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 64;
constexpr int kEdge = 18;

} // namespace

AlarmBall::AlarmBall(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DastraAlarmBall"));
    setProperty("korvelFloating", true);
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setCount(0);
}

void AlarmBall::setCount(int count)
{
    m_iCount = qMax(0, count);
    setToolTip(m_iCount ? tr("%n new alarm(s)", nullptr, m_iCount) : tr("No new alarms"));
    update();
}

void AlarmBall::placeAtEdge()
{
    if (!parentWidget())
        return;
    // At the right edge, above the cards the other plugins show in the corner.
    move(parentWidget()->width() - width() - kEdge, parentWidget()->height() * 2 / 5);
    raise();
}

void AlarmBall::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ball = QRectF(rect()).adjusted(6, 6, -6, -6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(ball.translated(0, 2));
    painter.setBrush(m_iCount ? QColor(217, 72, 59) : QColor(58, 92, 225));
    painter.drawEllipse(ball);

    // A bell: dome, rim and clapper.
    const QPointF c = ball.center();
    QPainterPath bell;
    bell.moveTo(c.x() - 11, c.y() + 7);
    bell.cubicTo(c.x() - 9, c.y() + 3, c.x() - 10, c.y() - 12, c.x(), c.y() - 12);
    bell.cubicTo(c.x() + 10, c.y() - 12, c.x() + 9, c.y() + 3, c.x() + 11, c.y() + 7);
    bell.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(bell);
    painter.drawEllipse(QPointF(c.x(), c.y() + 10), 3, 3);

    if (m_iCount) {
        const QRectF badge(ball.right() - 16, ball.top() - 6, 24, 18);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(badge, 9, 9);
        painter.setPen(QColor(217, 72, 59));
        QFont font = painter.font();
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(badge, Qt::AlignCenter,
                         m_iCount > 99 ? QStringLiteral("99+") : QString::number(m_iCount));
    }
}

void AlarmBall::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit sgnClicked();
}
