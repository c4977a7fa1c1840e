#include "QWebDlg.h"
#include "ui_QWebDlg.h"

#include "CBrowser.h"

#include <Ostmark/config/CLocalConfig.h>
#include <ZoCefView/ZoCefWebView.h>
#include <ZoGui/ZoTitleBarDrag.h>
#include <lumo/DPrintLog.h>

#include <QPainter>
#include <QStyleOption>
#include <QUrl>

namespace {

// The library's own look; a skin may restyle the dialog by its object name.
const char kStyleSheet[] = "QWebDlg{background:#ffffff;border:1px solid #dcdfe6;}"
                           "QWidget#titleBar{background:#ffffff;border-bottom:1px solid #ebeef5;}"
                           "QLabel#labTitle{color:#1f2d3d;font-size:14px;font-weight:600;}"
                           "QPushButton#btnClose{color:#606266;border:none;font-size:14px;}"
                           "QPushButton#btnClose:hover{color:#f5222d;}";

} // namespace

QWebDlg::QWebDlg(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_pUi(std::make_unique<Ui::QWebDlg>())
{
    m_pUi->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(kStyleSheet));
    m_pUi->labTitle->setText(windowTitle());
    connect(this, &QWidget::windowTitleChanged, m_pUi->labTitle, &QLabel::setText);
    connect(m_pUi->btnClose, &QPushButton::clicked, this, &QWidget::hide);
    new ZoGUI::ZoTitleBarDrag(this, {m_pUi->titleBar, m_pUi->labTitle});

    CBrowser *browser = m_pUi->browser;
    browser->SetTrustedOrigins(&QWebDlg::trustedOrigins);
    connect(browser, &CBrowser::sgnRPCCall, this,
            [this](const QString &text) { emit sgnGetRequest(m_pUi->browser, text); });
    const QString address = pageAddress();
    LUMO_LOG(4, "web dialog shows [%s]", qUtf8Printable(address));
    browser->SetUrl(address);
}

QWebDlg::~QWebDlg() = default;

QString QWebDlg::pageAddress()
{
    return ConfigInfo::CLocalConfig::instance()->getWebDlgUrl();
}

QStringList QWebDlg::trustedOrigins()
{
    QStringList origins;
    const QString own = ZoCef::ZoCefWebView::originOf(QUrl(pageAddress(), QUrl::StrictMode));
    if (!own.isEmpty())
        origins << own;
    for (const QString &extra : ConfigInfo::CLocalConfig::instance()->getTrustedOrigins()) {
        const QString origin = ZoCef::ZoCefWebView::originOf(QUrl(extra, QUrl::StrictMode));
        if (!origin.isEmpty() && !origins.contains(origin))
            origins << origin;
    }
    return origins;
}

void QWebDlg::responsetToWeb(QString text)
{
    m_pUi->browser->SendMsgToWeb(text);
}

void QWebDlg::hideTitleBar(bool hide)
{
    m_bTitleBarHidden = hide;
    m_pUi->titleBar->setVisible(!hide);
}

int QWebDlg::getHideTitleBar() const
{
    return m_bTitleBarHidden ? 1 : 0;
}

CBrowser *QWebDlg::getWebView() const
{
    return m_pUi->browser;
}

void QWebDlg::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
