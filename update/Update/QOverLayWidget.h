#pragma once

#include <ZoGui/ZoDialog.h>

#include <memory>

namespace Update {

namespace Ui {
class QOverLayWidget;
}

// The install confirmation: asks whether to install now and names the folder holding the
// installer as a link that opens it in the system's file browser. Shown modeless once the
// package is ready. GUI thread only.
class QOverLayWidget : public ZoGUI::ZoDialog
{
    Q_OBJECT

public:
    explicit QOverLayWidget(QWidget *parent = nullptr);
    ~QOverLayWidget() override;

    void SetInstallPath(const QString &path);
    QString installPath() const;

signals:
    void sgnEnsure(bool ensure);

public slots:
    virtual void OnCloseBtmClicked();
    void OnConfirmBtnClicked();

private:
    void openFolder();

    std::unique_ptr<Ui::QOverLayWidget> m_ui;
};

} // namespace Update
