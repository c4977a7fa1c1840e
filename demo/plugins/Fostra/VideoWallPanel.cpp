#include "VideoWallPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

constexpr int kHeader = 40;
constexpr int kGap = 6;
constexpr int kPadding = 14;

} // namespace

VideoWallPanel::VideoWallPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FostraVideoWall"));
    setCursor(Qt::PointingHandCursor);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void VideoWallPanel::setWallLayout(int rows, int columns, const QString &title)
{
    m_iRows = qBound(1, rows, 6);
    m_iColumns = qBound(1, columns, 6);
    m_iSelected = -1;
    m_strTitle = title;
    m_timer.start();
    update();
}

QRect VideoWallPanel::screenRect(int index) const
{
    const QRect wall = rect().adjusted(kPadding, kHeader, -kPadding, -kPadding);
    const int w = (wall.width() - kGap * (m_iColumns - 1)) / m_iColumns;
    const int h = (wall.height() - kGap * (m_iRows - 1)) / m_iRows;
    const int row = index / m_iColumns;
    const int column = index % m_iColumns;
    return QRect(wall.left() + column * (w + kGap), wall.top() + row * (h + kGap), w, h);
}

void VideoWallPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(frame, QColor(26, 30, 44));

    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(kPadding, 0, width() - 2 * kPadding, kHeader),
                     Qt::AlignLeft | Qt::AlignVCenter, m_strTitle);
    font.setBold(false);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(QColor(170, 178, 200));
    painter.drawText(QRect(kPadding, 0, width() - 2 * kPadding, kHeader),
                     Qt::AlignRight | Qt::AlignVCenter,
                     tr("%1 × %2 screens").arg(m_iRows).arg(m_iColumns));

    const double t = m_clock.elapsed() / 1000.0;
    for (int i = 0; i < m_iRows * m_iColumns; ++i) {
        const QRect screen = screenRect(i);
        // Each screen glows in a hue of its own, slowly breathing, like a live picture.
        const double breath = 0.5 + 0.5 * qSin(t * 1.3 + i);
        QLinearGradient picture(screen.topLeft(), screen.bottomRight());
        picture.setColorAt(0, QColor::fromHsv((i * 47) % 360, 120, int(70 + 50 * breath)));
        picture.setColorAt(1, QColor::fromHsv((i * 47 + 40) % 360, 160, 40));
        painter.setPen(i == m_iSelected ? QPen(QColor(77, 114, 232), 3) : Qt::NoPen);
        painter.setBrush(picture);
        painter.drawRoundedRect(screen, 4, 4);
        painter.setPen(Qt::white);
        painter.drawText(screen.adjusted(8, 6, -8, -6), Qt::AlignLeft | Qt::AlignTop,
                         tr("Screen %1").arg(i + 1));
        painter.setPen(QColor(220, 225, 240));
        painter.drawText(screen.adjusted(8, 6, -8, -6), Qt::AlignLeft | Qt::AlignBottom,
                         tr("Decoder %1 · output %2").arg(i / 4 + 1).arg(i % 4 + 1));
    }
}

void VideoWallPanel::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_iRows * m_iColumns; ++i) {
        if (screenRect(i).contains(event->pos())) {
            m_iSelected = i;
            update();
            emit sgnScreenSelected(i + 1);
            return;
        }
    }
}
