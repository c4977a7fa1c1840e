#pragma once

#include "CWebViewBaseImp.h"

#include <QElapsedTimer>
#include <QList>

class QTimer;

namespace ZoCef {
class ZoCefWebView;
}

namespace Web {

// The browser widget on the web-view library: owns one ZoCef::ZoCefWebView that fills it and
// wires it to the web view base, trusting the origins of the configured service addresses
// (TrustedOrigins). A page that failed to load is replaced by a page of the view's own that
// says so, and the address is loaded again after a delay. When the render process dies, a new
// library widget takes the old one's place and loads the last address again, unless that
// keeps happening: after several deaths within a minute the view shows a page that says so,
// with a link to try again. Records the browser's cache folder in the user registry and
// rounds its two lower corners.
//
// The view's own pages are not the owner's: their loads raise neither sgnLoadSuccess nor
// loadProgress.
//
// The library context (CWebViewBase::initCefContext) must exist before the first QCefView
// and outlive the last one. GUI thread only; rpcCallFunc may be called on any thread.
class QCefView : public CWebViewBaseImp
{
    Q_OBJECT

public:
    static constexpr int kReloadDelayMs = 10000;
    // This many render-process deaths within the window are a crash loop.
    static constexpr int kCrashLoopCount = 3;
    static constexpr int kCrashLoopWindowMs = 60000;

    // What the view shows instead of the owner's page.
    enum class StatusPage { None, LoadFailed, CrashLoop };

    explicit QCefView(const QString &name, QWidget *parent = nullptr);
    ~QCefView() override;

    void setUrl(const QString &url) override;
    void setHtml(const QString &html, const QUrl &baseUrl) override;
    void sendMsgToWeb(const QString &text) override;
    void sendMsgsToWeb(const QStringList &texts) override;
    void setBackgroundColor(const QColor &color) override;

    // The library widget in use; a new one replaces it when the render process dies.
    ZoCef::ZoCefWebView *cefWebView() const { return m_pCefWebView; }
    // The address loaded again after a failure or a render-process death: the last one given
    // to setUrl, or the one the page has moved on to since.
    QString lastAddress() const { return m_strAddress; }
    StatusPage statusPage() const { return m_statusPage; }

    // Registered with the library widget; context is the QCefView.
    static void rpcCallFunc(const QString &text, void *context);

    // The pages' language tag for the configured language: "en" for "en", "zh-CN" otherwise.
    static QString webLanguageTag(const QString &language);
    // The cache path cut before the last occurrence of the program name, native separators.
    static QString cacheFolder(const QString &cachePath, const QString &program);

    // Delay between a failed load and its reload, process-wide. Tests shorten it; the client
    // never changes it from kReloadDelayMs.
    static void setReloadDelay(int ms);
    static int reloadDelay();
    // The crash-loop window, process-wide; tests shorten it, the client keeps
    // kCrashLoopWindowMs.
    static void setCrashLoopWindow(int ms);
    static int crashLoopWindow();

public slots:
    void OnRPCCall(QString strParam);
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void OnConsoleMessage(int level, const QString &strMessage, int lineNumber,
                          const QString &strSource);
    void OnWebTerminated(int status);
    void OnLoadingProgressChange(double progress);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void createWebView();
    void applyWebLanguage();
    void saveCachePath();
    // Loads the owner's content again: the last address, or the last HTML text.
    void loadOwnerContent();
    void showStatusPage(StatusPage page);
    QString statusPageHtml(StatusPage page) const;
    bool isStatusPageShown() const;
    void onRetryTimeout();

    ZoCef::ZoCefWebView *m_pCefWebView = nullptr; // child, owned
    QString m_strAddress;
    QString m_strHtml; // the owner's text while it shows one instead of an address
    bool m_bOwnerHtml = false;
    StatusPage m_statusPage = StatusPage::None;
    QTimer *m_pRetryTimer = nullptr; // child
    QElapsedTimer m_clock;
    QList<qint64> m_crashTimes; // m_clock times of the recent render-process deaths
};

} // namespace Web
