#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

// The card the demo plugins show their state in: a title, a line of text, an optional
// progress bar and a row of buttons, on a white rounded card with a thin border. GUI thread.
class PanelCard : public QFrame
{
    Q_OBJECT

public:
    PanelCard(const QString &objectName, QWidget *parent);

    void setTitle(const QString &title);
    void setText(const QString &text);
    // -1 hides the bar.
    void setProgress(int percent);
    QPushButton *addButton(const QString &text, const QString &objectName, bool primary);
    // Bottom right of the parent, above the status bar of the page.
    void placeAtCorner(int row = 0);

    QLabel *titleLabel() const { return m_pTitle; }
    QLabel *textLabel() const { return m_pText; }

private:
    QLabel *m_pTitle;
    QLabel *m_pText;
    QProgressBar *m_pProgress;
    QHBoxLayout *m_pButtons;
};
