#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// A moving test picture standing in for a camera's video: colour bars, a sweeping bright
// bar, the camera's name and a running time code. GUI thread.
class VideoTestPicture : public QWidget
{
    Q_OBJECT

public:
    explicit VideoTestPicture(QWidget *parent = nullptr);

    void play(const QString &camera, const QString &version);
    void stop();
    QString camera() const { return m_strCamera; }
    bool isPlaying() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_strCamera;
    QString m_strVersion;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
