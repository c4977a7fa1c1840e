#pragma once

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QPointer>
#include <QWidget>

// Answers the modal boxes and dialogs a test's window opens, the way a user would: it presses
// the named button of each one and keeps the text it showed. GUI thread only.
class ModalAnswerer : public QObject
{
public:
    // button: the object name of the button to press ("btnOK", "btnCancel").
    explicit ModalAnswerer(const QString &button = QStringLiteral("btnOK"))
        : m_button(button)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::look);
        m_timer.start();
    }

    void setButton(const QString &button) { m_button = button; }
    // Texts of the boxes answered so far: the label "labText" of a message box, "label" of a
    // confirmation dialog.
    QStringList texts;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || modal == m_last)
            return;
        QPushButton *button = modal->findChild<QPushButton *>(m_button);
        if (!button || !button->isVisible())
            return;
        m_last = modal;
        for (const char *name : {"labText", "label"}) {
            if (auto *label = modal->findChild<QLabel *>(QLatin1String(name))) {
                texts.append(label->text());
                break;
            }
        }
        button->click();
    }

    QString m_button;
    QTimer m_timer;
    QPointer<QWidget> m_last; // answered; null again once it is gone
};
