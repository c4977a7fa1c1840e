#include "VideoTestPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QTime>

namespace {

constexpr int kFrameMs = 40;
constexpr int kRadius = 8;

} // namespace

VideoTestPicture::VideoTestPicture(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AlboroVideoPicture"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void VideoTestPicture::play(const QString &camera, const QString &version)
{
    m_strCamera = camera;
    m_strVersion = version;
    m_clock.start();
    m_timer.start();
    update();
}

void VideoTestPicture::stop()
{
    m_timer.stop();
    update();
}

void VideoTestPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(frame, kRadius, kRadius);
    painter.setClipPath(clip);
    painter.fillRect(rect(), QColor(18, 22, 32));

    // Colour bars over the upper two thirds.
    static const QColor bars[]
        = {QColor(192, 192, 192), QColor(192, 192, 0), QColor(0, 192, 192), QColor(0, 192, 0),
           QColor(192, 0, 192),   QColor(192, 0, 0),   QColor(0, 0, 192)};
    const int barCount = int(sizeof(bars) / sizeof(bars[0]));
    const int barsHeight = height() * 2 / 3;
    for (int i = 0; i < barCount; ++i) {
        const int x0 = width() * i / barCount;
        const int x1 = width() * (i + 1) / barCount;
        painter.fillRect(QRect(x0, 0, x1 - x0, barsHeight), bars[i]);
    }
    // A grey ramp below them, and a bright bar sweeping across the picture.
    QLinearGradient ramp(0, 0, width(), 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    painter.fillRect(QRect(0, barsHeight, width(), height() / 6), ramp);
    const qint64 elapsed = m_clock.isValid() ? m_clock.elapsed() : 0;
    const int sweep = width() > 0 ? int((elapsed / 8) % (width() + 60)) - 60 : 0;
    QLinearGradient glow(sweep, 0, sweep + 60, 0);
    glow.setColorAt(0, QColor(255, 255, 255, 0));
    glow.setColorAt(0.5, QColor(255, 255, 255, 170));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(QRect(sweep, 0, 60, barsHeight), glow);

    // The caption strip: camera, state and time code.
    const QRect strip(0, height() - height() / 6, width(), height() / 6);
    painter.fillRect(strip, QColor(18, 22, 32, 230));
    QFont font = painter.font();
    font.setPixelSize(qBound(11, strip.height() / 3, 18));
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRect text = strip.adjusted(16, 0, -16, 0);
    const bool playing = m_timer.isActive();
    painter.setBrush(playing ? QColor(232, 64, 64) : QColor(140, 140, 140));
    painter.setPen(Qt::NoPen);
    const int dot = font.pixelSize() * 2 / 3;
    painter.drawEllipse(QRect(text.left(), text.center().y() - dot / 2, dot, dot));
    painter.setPen(Qt::white);
    const QString state = playing ? tr("Live") : tr("Stopped");
    painter.drawText(text.adjusted(dot + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     state + QStringLiteral("  ·  ") + m_strCamera);
    const QTime code = QTime(0, 0).addMSecs(int(elapsed));
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter,
                     code.toString(QStringLiteral("HH:mm:ss.zzz")).left(10)
                         + QStringLiteral("  ·  ") + tr("video plugin %1").arg(m_strVersion));
}
