#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

// A video wall as a grid of screens, each showing which decoder output feeds it. A click
// selects a screen. GUI thread.
class VideoWallPanel : public QWidget
{
    Q_OBJECT

public:
    explicit VideoWallPanel(QWidget *parent = nullptr);

    void setWallLayout(int rows, int columns, const QString &title);
    int rows() const { return m_iRows; }
    int columns() const { return m_iColumns; }
    int selectedScreen() const { return m_iSelected; }

signals:
    void sgnScreenSelected(int screen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect screenRect(int index) const;

    int m_iRows = 2;
    int m_iColumns = 2;
    int m_iSelected = -1;
    QString m_strTitle;
    QTimer m_timer;
    QElapsedTimer m_clock;
};
