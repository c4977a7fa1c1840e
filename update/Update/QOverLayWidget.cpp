#include "QOverLayWidget.h"

#include "ui_QOverLayWidget.h"

#include <lumo/DPrintLog.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Update {

QOverLayWidget::QOverLayWidget(QWidget *parent)
    : ZoGUI::ZoDialog(parent, 1)
    , m_ui(std::make_unique<Ui::QOverLayWidget>())
{
    auto *content = new QWidget;
    m_ui->setupUi(content);
    SetContentWidget(content);

    setWindowFlags(windowFlags() | Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(tr("QOverLayWidget"));
    resize(360, 155);
    m_ui->okBtn->setDefault(true);

    connect(m_ui->okBtn, &QPushButton::clicked, this, &QOverLayWidget::OnConfirmBtnClicked);
    connect(m_ui->cancelBtn, &QPushButton::clicked, this, &QOverLayWidget::OnCloseBtmClicked);
    connect(m_ui->link, &QPushButton::clicked, this, &QOverLayWidget::openFolder);
    connect(this, &QDialog::rejected, this, [this] { emit sgnEnsure(false); });
}

QOverLayWidget::~QOverLayWidget() = default;

void QOverLayWidget::SetInstallPath(const QString &path)
{
    m_ui->link->setText(path);
}

QString QOverLayWidget::installPath() const
{
    return m_ui->link->text();
}

void QOverLayWidget::OnCloseBtmClicked()
{
    emit sgnEnsure(false);
    hide();
}

void QOverLayWidget::OnConfirmBtnClicked()
{
    emit sgnEnsure(true);
    hide();
}

void QOverLayWidget::openFolder()
{
    // A local folder only: opening a file would run whatever handles its type.
    const QString path = m_ui->link->text();
    if (!QFileInfo(path).isDir() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        LUMO_LOG(4, "cannot open the folder [%s]", qUtf8Printable(m_ui->link->text()));
}

} // namespace Update
