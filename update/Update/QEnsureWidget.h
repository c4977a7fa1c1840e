#pragma once

#include <ZoGui/ZoDialog.h>

#include <memory>

namespace Update {

namespace Ui {
class QEnsureWidget;
}

// Yes/no confirmation in the widget library's dialog frame; the updater asks it before it
// gives up an update. Run it modally: it hides, and so ends the modal run, on either answer.
// GUI thread only.
class QEnsureWidget : public ZoGUI::ZoDialog
{
    Q_OBJECT

public:
    explicit QEnsureWidget(QWidget *parent = nullptr);
    ~QEnsureWidget() override;

    void SetEnsureText(const QString &text);

signals:
    void sgnEnsure(bool ensure);

public slots:
    virtual void OnCloseBtmClicked();
    void OnConfirmBtnClicked();

private:
    std::unique_ptr<Ui::QEnsureWidget> m_ui;
};

} // namespace Update
