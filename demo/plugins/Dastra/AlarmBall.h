#pragma once

#include <QWidget>

// The floating alarm ball at the right edge of the main view: a bell with the number of new
// alarms. A click reports it; the owner decides what that means. GUI thread.
class AlarmBall : public QWidget
{
    Q_OBJECT

public:
    explicit AlarmBall(QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return m_iCount; }
    void placeAtEdge();

signals:
    void sgnClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_iCount = 0;
};
