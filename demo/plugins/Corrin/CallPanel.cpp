#include "CallPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {

constexpr int kAnswerAfterMs = 1500;
constexpr int kAvatar = 96;
constexpr int kContentHeight = 240; // avatar, name, state and buttons

const char *const kStyle = R"(
QLabel { color: #ffffff; background: transparent; }
QLabel#callName { font-size: 20px; font-weight: bold; }
QLabel#callStatus { color: #c8d0e6; font-size: 14px; }
QPushButton { border: none; border-radius: 18px; padding: 8px 22px; color: #ffffff;
              font-size: 14px; min-height: 20px; }
QPushButton#btnOpenDoor { background: #2f9e6a; }
QPushButton#btnOpenDoor:hover { background: #37b379; }
QPushButton#btnHangUp { background: #d9483b; }
QPushButton#btnHangUp:hover { background: #e35d51; }
QPushButton:disabled { background: #5a6381; color: #aab2c8; }
)";

} // namespace

CallPanel::CallPanel(QWidget *parent)
    : QFrame(parent)
    , m_pName(new QLabel(this))
    , m_pStatus(new QLabel(this))
    , m_pOpenDoor(new QPushButton(this))
    , m_pHangUp(new QPushButton(this))
    , m_pLayout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("CorrinCallPanel"));
    setStyleSheet(QString::fromLatin1(kStyle));
    m_pName->setObjectName(QStringLiteral("callName"));
    m_pStatus->setObjectName(QStringLiteral("callStatus"));
    m_pName->setAlignment(Qt::AlignCenter);
    m_pStatus->setAlignment(Qt::AlignCenter);
    m_pOpenDoor->setObjectName(QStringLiteral("btnOpenDoor"));
    m_pHangUp->setObjectName(QStringLiteral("btnHangUp"));
    m_pOpenDoor->setCursor(Qt::PointingHandCursor);
    m_pHangUp->setCursor(Qt::PointingHandCursor);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(m_pOpenDoor);
    buttons->addSpacing(16);
    buttons->addWidget(m_pHangUp);
    buttons->addStretch(1);
    m_pLayout->setContentsMargins(24, m_iTop + kAvatar + 20, 24, 24);
    m_pLayout->setSpacing(8);
    m_pLayout->addWidget(m_pName);
    m_pLayout->addWidget(m_pStatus);
    m_pLayout->addSpacing(12);
    m_pLayout->addLayout(buttons);
    m_pLayout->addStretch(1);

    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(kAnswerAfterMs);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] { setState(State::Talking); });
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, &CallPanel::updateText);
    connect(m_pHangUp, &QPushButton::clicked, this, &CallPanel::endCall);
    connect(m_pOpenDoor, &QPushButton::clicked, this, [this] {
        m_bDoorOpened = true;
        updateText();
        emit sgnDoorOpened();
    });
    updateText();
}

void CallPanel::startCall(const QString &device)
{
    m_strDevice = device;
    m_bDoorOpened = false;
    setState(State::Calling);
    m_answerTimer.start();
}

void CallPanel::endCall()
{
    m_answerTimer.stop();
    setState(State::Ended);
}

void CallPanel::setState(State state)
{
    m_state = state;
    if (state == State::Talking) {
        m_talkClock.start();
        m_clockTimer.start();
    } else {
        m_clockTimer.stop();
    }
    updateText();
    emit sgnStateChanged(state);
}

void CallPanel::updateText()
{
    m_pName->setText(m_strDevice);
    m_pOpenDoor->setText(tr("Open the door"));
    m_pHangUp->setText(tr("Hang up"));
    m_pOpenDoor->setEnabled(m_state == State::Talking && !m_bDoorOpened);
    m_pHangUp->setEnabled(m_state != State::Ended);
    switch (m_state) {
    case State::Calling:
        m_pStatus->setText(tr("Calling…"));
        break;
    case State::Talking: {
        const QString duration
            = QTime(0, 0).addMSecs(int(m_talkClock.elapsed())).toString(QStringLiteral("mm:ss"));
        m_pStatus->setText(m_bDoorOpened ? tr("In call, %1 · the door is open").arg(duration)
                                         : tr("In call, %1").arg(duration));
        break;
    }
    case State::Ended:
        m_pStatus->setText(tr("Call ended"));
        break;
    }
    update();
}

void CallPanel::resizeEvent(QResizeEvent *event)
{
    m_iTop = qMax(24, (height() - kContentHeight) / 2);
    m_pLayout->setContentsMargins(24, m_iTop + kAvatar + 20, 24, 24);
    QFrame::resizeEvent(event);
}

void CallPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(40, 52, 92));
    background.setColorAt(1, QColor(24, 30, 54));
    painter.fillPath(shape, background);

    // The door station: a ringed circle with a door in it, pulsing while the call rings.
    const QRectF avatar((width() - kAvatar) / 2.0, m_iTop, kAvatar, kAvatar);
    const QColor ring = m_state == State::Talking ? QColor(47, 158, 106)
        : m_state == State::Calling               ? QColor(77, 114, 232)
                                                  : QColor(110, 118, 140);
    painter.setPen(QPen(ring, 4));
    painter.setBrush(QColor(255, 255, 255, 24));
    painter.drawEllipse(avatar.adjusted(2, 2, -2, -2));
    const QRectF door(avatar.center().x() - 16, avatar.center().y() - 24, 32, 48);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_bDoorOpened ? QColor(47, 158, 106) : QColor(255, 255, 255, 220));
    painter.drawRoundedRect(door, 3, 3);
    painter.setBrush(ring);
    painter.drawEllipse(QPointF(door.right() - 8, door.center().y()), 3, 3);
}
