#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QTimer>

class QVBoxLayout;

class QLabel;
class QPushButton;

// The intercom's call panel: who is called, the state of the call with its duration, and the
// buttons to open the door and to hang up. GUI thread.
class CallPanel : public QFrame
{
    Q_OBJECT

public:
    enum class State { Calling, Talking, Ended };

    explicit CallPanel(QWidget *parent = nullptr);

    void startCall(const QString &device);
    void endCall();
    State state() const { return m_state; }
    QString device() const { return m_strDevice; }

signals:
    void sgnStateChanged(CallPanel::State state);
    void sgnDoorOpened();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setState(State state);
    void updateText();

    State m_state = State::Ended;
    QString m_strDevice;
    QLabel *m_pName;
    QLabel *m_pStatus;
    QPushButton *m_pOpenDoor;
    QPushButton *m_pHangUp;
    QVBoxLayout *m_pLayout;
    QTimer m_answerTimer;
    QTimer m_clockTimer;
    QElapsedTimer m_talkClock;
    bool m_bDoorOpened = false;
    int m_iTop = 24; // where the content starts, so that it sits in the middle
};
