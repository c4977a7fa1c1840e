#include "QCefView.h"

#include "SecretMask.h"
#include "TrustedOrigins.h"

#include <Ostmark/config/CLocalConfig.h>
#include <ZoCefView/ZoCefWebView.h>
#include <lumo/DAssert.h>
#include <lumo/DPrintLog.h>
#include <os/OsUserRegistry.h>

#include <QBitmap>
#include <QDir>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>

namespace Web {

namespace {

std::atomic<int> s_reloadDelayMs {QCefView::kReloadDelayMs};
std::atomic<int> s_crashLoopWindowMs {QCefView::kCrashLoopWindowMs};

// The view's own pages are HTML texts; the browser shows them under a data: address.
bool isDataAddress(const QString &address)
{
    return address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

} // namespace

QCefView::QCefView(const QString &name, QWidget *parent)
    : CWebViewBaseImp(name, parent)
    , m_pRetryTimer(new QTimer(this))
{
    m_clock.start();
    m_pRetryTimer->setSingleShot(true);
    connect(m_pRetryTimer, &QTimer::timeout, this, &QCefView::onRetryTimeout);
    createWebView();
    saveCachePath();
}

QCefView::~QCefView()
{
    if (m_pCefWebView) {
        m_pCefWebView->SetRPCCallFunc(nullptr, nullptr);
        delete m_pCefWebView;
        m_pCefWebView = nullptr;
    }
}

void QCefView::setUrl(const QString &url)
{
    m_strAddress = url;
    m_strHtml.clear();
    m_bOwnerHtml = false;
    m_statusPage = StatusPage::None;
    m_pRetryTimer->stop();
    if (m_pCefWebView)
        m_pCefWebView->SetUrl(url);
}

void QCefView::setHtml(const QString &html, const QUrl &baseUrl)
{
    m_strAddress.clear();
    m_strHtml = html;
    m_bOwnerHtml = true;
    m_statusPage = StatusPage::None;
    m_pRetryTimer->stop();
    if (m_pCefWebView)
        m_pCefWebView->SetHtml(html, baseUrl);
}

void QCefView::sendMsgToWeb(const QString &text)
{
    if (m_pCefWebView)
        m_pCefWebView->SendMsgToWeb(text);
}

void QCefView::sendMsgsToWeb(const QStringList &texts)
{
    if (m_pCefWebView)
        m_pCefWebView->SendMsgsToWeb(texts);
}

void QCefView::setBackgroundColor(const QColor &color)
{
    if (m_pCefWebView)
        m_pCefWebView->SetBackgroundColor(color);
}

void QCefView::rpcCallFunc(const QString &text, void *context)
{
    if (!context)
        return;
    emit static_cast<QCefView *>(context)->sgnRPCCall(text);
}

QString QCefView::webLanguageTag(const QString &language)
{
    if (language == QLatin1String("en"))
        return QStringLiteral("en");
    return QStringLiteral("zh-CN");
}

QString QCefView::cacheFolder(const QString &cachePath, const QString &program)
{
    const int at = program.isEmpty() ? -1 : cachePath.lastIndexOf(program, -1, Qt::CaseSensitive);
    return QDir::toNativeSeparators(at < 0 ? cachePath : cachePath.left(at));
}

void QCefView::setReloadDelay(int ms)
{
    s_reloadDelayMs.store(ms);
}

int QCefView::reloadDelay()
{
    return s_reloadDelayMs.load();
}

void QCefView::setCrashLoopWindow(int ms)
{
    s_crashLoopWindowMs.store(ms);
}

int QCefView::crashLoopWindow()
{
    return s_crashLoopWindowMs.load();
}

void QCefView::createWebView()
{
    if (m_pCefWebView)
        return;
    m_pCefWebView = new ZoCef::ZoCefWebView(this);
    m_pCefWebView->SetRPCCallFunc(&QCefView::rpcCallFunc, this);
    m_pCefWebView->SetTrustedOrigins(&TrustedOrigins::current);
    connect(m_pCefWebView, &ZoCef::ZoCefWebView::sgnRPCCall, this, &QCefView::OnRPCCall);
    connect(m_pCefWebView, &ZoCef::ZoCefWebView::sgnLoadFinished, this, &QCefView::onLoadFinished);
    connect(m_pCefWebView, &ZoCef::ZoCefWebView::sgnWebTerminated, this,
            &QCefView::OnWebTerminated);
    connect(m_pCefWebView, &ZoCef::ZoCefWebView::sgnConsoleMessage, this,
            &QCefView::OnConsoleMessage);
    connect(m_pCefWebView, &ZoCef::ZoCefWebView::sgnLoadingProgressChange, this,
            &QCefView::OnLoadingProgressChange);
    m_pCefWebView->SetFontFamily(QStringLiteral("Microsoft YaHei"));
    applyWebLanguage();
}

void QCefView::applyWebLanguage()
{
    const QString tag = webLanguageTag(ConfigInfo::CLocalConfig::instance()->getLanguage());
    m_pCefWebView->SetPluginsEnabled(true, tag);
}

void QCefView::saveCachePath()
{
    if (!m_pCefWebView)
        return;
    const QString program = ConfigInfo::CLocalConfig::instance()->getProgram();
    const QString folder = cacheFolder(m_pCefWebView->GetCachePath(), program);
    os::OsUserRegistry registry(program);
    registry.setValue(QStringLiteral("cachePath"), folder);
    LUMO_LOG(4, "[%s] cachePath [%s] in %s", qPrintable(m_strName), qPrintable(folder),
             qPrintable(registry.location()));
}

void QCefView::OnRPCCall(QString strParam)
{
    emit sgnRPCCall(strParam);
}

void QCefView::onLoadStarted() { }

bool QCefView::isStatusPageShown() const
{
    return m_statusPage != StatusPage::None && m_pCefWebView
        && isDataAddress(m_pCefWebView->GetUrl());
}

void QCefView::onLoadFinished(bool ok)
{
    LUMO_ASSERT(thread() == QThread::currentThread(), return);
    if (isStatusPageShown())
        return; // the view's own page, not the owner's
    LUMO_LOG(6, "[%s] load finished, ok[%d]", qPrintable(m_strName), int(ok));
    // Whatever the page shows now is the owner's again (a retry, or a status page's link).
    m_statusPage = StatusPage::None;
    const QString current = m_pCefWebView ? m_pCefWebView->GetUrl() : QString();
    if (!m_bOwnerHtml && !current.isEmpty() && !isDataAddress(current))
        m_strAddress = current; // where the page has gone, or the address that failed
    if (ok) {
        emit sgnLoadSuccess(true);
        return;
    }
    // The page says so instead of staying empty, and the address is loaded again later, in
    // whatever library widget is current then.
    showStatusPage(StatusPage::LoadFailed);
    m_pRetryTimer->start(reloadDelay());
}

void QCefView::onRetryTimeout()
{
    if (m_statusPage != StatusPage::LoadFailed)
        return; // the owner or the user has loaded something else meanwhile
    LUMO_LOG(4, "[%s] loading [%s] again", qPrintable(m_strName), qPrintable(m_strAddress));
    m_statusPage = StatusPage::None;
    loadOwnerContent();
}

void QCefView::loadOwnerContent()
{
    if (!m_pCefWebView)
        return;
    if (m_bOwnerHtml)
        m_pCefWebView->SetHtml(m_strHtml);
    else if (!m_strAddress.isEmpty())
        m_pCefWebView->SetUrl(m_strAddress);
}

void QCefView::showStatusPage(StatusPage page)
{
    m_statusPage = page;
    if (m_pCefWebView)
        m_pCefWebView->SetHtml(statusPageHtml(page));
}

QString QCefView::statusPageHtml(StatusPage page) const
{
    QString title;
    QString text;
    QString link;
    if (page == StatusPage::CrashLoop) {
        title = tr("This page keeps stopping");
        text = tr("The process that shows this page ended unexpectedly %n times within a minute, "
                  "so Korvel stopped loading it again.",
                  nullptr, int(m_crashTimes.size()));
        link = tr("Try again");
    } else {
        const int seconds = qMax(1, (reloadDelay() + 500) / 1000);
        title = tr("The page could not be loaded");
        text = tr("Korvel could not load %1. It tries again every %n seconds.", nullptr, seconds)
                   .arg(m_bOwnerHtml ? tr("the page") : m_strAddress);
        link = tr("Try now");
    }
    const QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title><style>"
        "body{margin:0;background:#f3f6fa;color:#1f2d3d;font-family:sans-serif}"
        "main{max-width:560px;margin:12vh auto 0;padding:0 24px}"
        "h1{font-size:20px;font-weight:600;margin:0 0 12px}"
        "p{font-size:14px;line-height:1.6;margin:0 0 16px;word-break:break-word}"
        "a{display:inline-block;padding:6px 18px;border-radius:4px;background:#1f6fd1;"
        "color:#fff;text-decoration:none;font-size:14px}"
        "</style></head><body><main><h1>%1</h1><p>%2</p>%3</main></body></html>");
    // Without an address (the owner showed an HTML text) there is nothing to link to; the
    // retry timer loads the text again.
    const QString anchor = m_bOwnerHtml || m_strAddress.isEmpty()
        ? QString()
        : QStringLiteral("<a id=\"retry\" href=\"%1\">%2</a>")
              .arg(m_strAddress.toHtmlEscaped(), link.toHtmlEscaped());
    return html.arg(title.toHtmlEscaped(), text.toHtmlEscaped(), anchor);
}

void QCefView::OnConsoleMessage(int level, const QString &strMessage, int lineNumber,
                                const QString &strSource)
{
    Q_UNUSED(level);
    // A page writes what it likes to its console: the record shows the start of it.
    LUMO_LOG(4, "[WebName] %s, Console message[%s],lineNumber[%d],sourceID[%s]",
             qUtf8Printable(m_strName), qUtf8Printable(SecretMask::excerpt(strMessage)), lineNumber,
             qUtf8Printable(SecretMask::excerpt(strSource)));
}

void QCefView::OnWebTerminated(int status)
{
    LUMO_ASSERT(thread() == QThread::currentThread(), return);
    LUMO_LOG(4, "[QCefView] ZoCefRender.exe is crash : terminationStatus[%d]", status);
    const bool statusShown = isStatusPageShown();
    if (m_pCefWebView) {
        const QString current = m_pCefWebView->GetUrl();
        if (!statusShown && !m_bOwnerHtml && !current.isEmpty() && !isDataAddress(current))
            m_strAddress = current;
        // The old widget is inside its own signal: it goes once that has returned.
        ZoCef::ZoCefWebView *old = m_pCefWebView;
        m_pCefWebView = nullptr;
        old->SetRPCCallFunc(nullptr, nullptr);
        disconnect(old, nullptr, this, nullptr);
        old->hide();
        old->deleteLater();
    }
    createWebView();
    m_pCefWebView->setGeometry(rect());
    m_pCefWebView->show();

    const qint64 now = m_clock.elapsed();
    m_crashTimes << now;
    while (!m_crashTimes.isEmpty() && now - m_crashTimes.first() >= crashLoopWindow())
        m_crashTimes.removeFirst();
    if (m_crashTimes.size() >= 2 * kCrashLoopCount) {
        // Not even the view's own page stays up: loading anything would only go on crashing.
        LUMO_LOG(6, "[%s] the render process keeps ending; the view stays empty",
                 qPrintable(m_strName));
        m_statusPage = StatusPage::None;
        return;
    }
    if (m_crashTimes.size() >= kCrashLoopCount) {
        LUMO_LOG(6, "[%s] the render process ended %d times within %d s; not loading [%s] again",
                 qPrintable(m_strName), int(m_crashTimes.size()), crashLoopWindow() / 1000,
                 qPrintable(m_strAddress));
        showStatusPage(StatusPage::CrashLoop);
        return;
    }
    if (statusShown) {
        showStatusPage(m_statusPage); // a failed load keeps saying so until its retry
        return;
    }
    loadOwnerContent();
}

void QCefView::OnLoadingProgressChange(double progress)
{
    if (m_statusPage != StatusPage::None)
        return; // the view's own page, or a link of it on the way to the owner's address
    // The library reports whole percents as fractions (29 as 0.29); a small allowance keeps
    // them whole after the multiplication, which alone would give 28.999...
    const double percent = progress * 100.0;
    emit loadProgress(int(std::trunc(percent + (percent < 0 ? -1e-6 : 1e-6))));
}

void QCefView::resizeEvent(QResizeEvent *event)
{
    if (m_pCefWebView)
        m_pCefWebView->setGeometry(rect());

    if (width() <= 0 || height() <= 0) {
        clearMask();
        QWidget::resizeEvent(event);
        return;
    }
    QBitmap bitmap(size());
    bitmap.clear();
    {
        QPainter painter(&bitmap);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::color1);
        painter.drawRoundedRect(bitmap.rect(), 4, 4);
    }
    setMask(bitmap);
    // Only the two lower corners stay rounded.
    setMask(mask().united(QRect(0, 0, width(), height() / 2)));
    QWidget::resizeEvent(event);
}

} // namespace Web
