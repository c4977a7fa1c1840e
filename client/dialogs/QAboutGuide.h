#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class QAboutGuideWidget;
}

// The first-use guide bubble that the main window shows near its top right corner after a
// login: it points to the help centre and offers "skip" and "continue" (on the last step a
// single "I know"). Made by the main window, a new one for each showing. GUI thread only.
class QAboutGuide : public QWidget
{
    Q_OBJECT

public:
    explicit QAboutGuide(QWidget *parent = nullptr);
    ~QAboutGuide() override;

    // 1: the last step, one "I know" button; anything else: "skip" and "continue".
    void setGuideStep(int step);
    int guideStep() const { return m_nGuideStep; }

    // The help-centre text's source for a program type; unknown types get KorvelArden's.
    static const char *helpCentreText(const QString &programType);

signals:
    void sgnAboutGuideSkip();
    void sgnAboutGuideContinue();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // On X11 the window is cut to what it paints: without a compositing manager its
    // transparent parts would show black.
    void updateShape();

    std::unique_ptr<Ui::QAboutGuideWidget> m_pUi;
    qint32 m_nGuideStep = 0;
};
