#include "ZoDialog.h"

#include "ZoTitleBarDrag.h"
#include "ui_ZoDialog.h"

#include <QVBoxLayout>

namespace ZoGUI {

ZoDialog::ZoDialog(QWidget *parent, int dialogFlags)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_ui(std::make_unique<Ui::ZoDialog>())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    m_ui->btnClose->setVisible(dialogFlags & CloseButton);
    m_ui->labTitle->setText(windowTitle());
    connect(this, &QWidget::windowTitleChanged, m_ui->labTitle, &QLabel::setText);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    new ZoTitleBarDrag(this, {m_ui->titleBar, m_ui->labTitle});
}

ZoDialog::~ZoDialog() = default;

QWidget *ZoDialog::GetCentralWidget() const
{
    return m_ui->centralWidget;
}

void ZoDialog::SetContentWidget(QWidget *content)
{
    QWidget *central = GetCentralWidget();
    auto *layout = qobject_cast<QVBoxLayout *>(central->layout());
    if (!layout) {
        layout = new QVBoxLayout(central);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    content->setParent(central);
    layout->addWidget(content);
}

QWidget *ZoDialog::GetTitleBar() const
{
    return m_ui->titleBar;
}

} // namespace ZoGUI
