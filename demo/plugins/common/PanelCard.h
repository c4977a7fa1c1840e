#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

// The card the demo plugins show their state in: a title, a line of text and an optional
// progress bar, on a white rounded card with a thin border, in the corner of the main view.
// GUI thread.
class PanelCard : public QFrame
{
    Q_OBJECT

public:
    PanelCard(const QString &objectName, QWidget *parent);

    void setTitle(const QString &title);
    void setText(const QString &text);
    // -1 hides the bar.
    void setProgress(int percent);
    // Bottom right of the parent, above the status bar of the page.
    void placeAtCorner(int row = 0);

    QLabel *titleLabel() const { return m_pTitle; }
    QLabel *textLabel() const { return m_pText; }

private:
    void fitHeight();

    QLabel *m_pTitle;
    QLabel *m_pText;
    QProgressBar *m_pProgress;
};
