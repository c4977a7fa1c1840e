// Page calls as they reach the client: the text through the view's checks, the queue's
// processMsg for every method of its table (storing into the configuration store and the
// session, answering through the notify bus, making typed messages) and the dispatch to the
// listeners. Each input is followed by a call that marks its end, awaited.
#include "FuzzEnvironment.h"

#include <Ostmark/config/CBaseInfo.h>
#include <Ostmark/config/CConfig.h>
#include <Ostmark/config/CLocalConfig.h>
#include <Ostmark/session/AuthCenter.h>
#include <Ostmark/session/CDataCheckTool.h>
#include <Web/CWebBaseMsg.h>
#include <Web/CWebViewBase.h>
#include <Web/CWebViewBaseImp.h>
#include <Web/IWebListener.h>

#include <QDesktopServices>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QUrl>

namespace {

// Far above what the stored values' limits allow, far below what an unlimited one reaches
// with the fuzzer's longest inputs.
constexpr qint64 kMaxStoreBytes = 128 * 1024;
constexpr int kMaxStoredChars = 20000;

// Every text a page call can store, in the configuration and in the session.
QStringList storedTexts()
{
    using namespace ConfigInfo;
    const CLocalConfig *local = CLocalConfig::instance();
    const CConfig *config = CConfig::instance();
    const AuthCenter *auth = AuthCenter::instance();
    const CBaseInfo *base = CBaseInfo::instance();
    return {local->getPlatformUrl(),
            local->getWebUrl(),
            local->getHeartBeartUrl(),
            local->getComIOTOpenInfo().strHost,
            local->getQROpenInfo().strHost,
            local->getVideoIntercomSetting().strHost,
            config->getRecordConfig().strRecordPath,
            config->getPicAccessInfo().strPicPath,
            config->getLogoInfo().strLogoName,
            auth->getUserName(),
            auth->getFullName(),
            auth->getUserType(),
            auth->getUserPhotoUrl(),
            auth->getUserPhone(),
            auth->getUserId(),
            auth->getUserPassword(),
            auth->getToken(),
            auth->getQrToken(),
            CDataCheckTool::instance()->getSalt(),
            base->getProductName(),
            base->getInstructionUrl()};
}

// The browser widget's place: what the view sends to the page is counted, not shown.
class CountingWebView : public Web::CWebViewBaseImp
{
    Q_OBJECT

public:
    using Web::CWebViewBaseImp::CWebViewBaseImp;
    void setUrl(const QString &) override { }
    void setHtml(const QString &, const QUrl &) override { }
    void sendMsgToWeb(const QString &text) override { sent += text.size(); }
    void setBackgroundColor(const QColor &) override { }
    qint64 sent = 0;
};

class Listener final : public Web::IWebListener
{
public:
    void onRPCCall(Web::CWebBaseMsg *msg) override
    {
        if (msg->strMethod == QLatin1String("FuzzEnd"))
            ended = true;
    }
    bool ended = false;
};

// Addresses a page has the client open go here, not to the desktop: web and mail addresses,
// which it may open, and a few it must not, which stop the harness.
class UrlSink : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl &url)
    {
        const QString scheme = url.scheme();
        FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https")
                       || scheme == QLatin1String("mailto"),
                   "opened %s", qUtf8Printable(url.toString().left(200)));
        opened += url.toString().size();
    }

public:
    qint64 opened = 0;
};

struct Harness
{
    Harness()
    {
        FuzzEnvironment::instance();
        for (const char *scheme : {"http", "https", "mailto", "file", "ftp", "smb", "data"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &urls, "open");
        view = new Web::CWebViewBase(QStringLiteral("Main"),
                                     new CountingWebView(QStringLiteral("Main")));
        view->registerGlobalListener(&listener);
    }

    UrlSink urls;
    Listener listener;
    Web::CWebViewBase *view = nullptr; // lives as long as the process
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Harness harness;
    harness.listener.ended = false;
    harness.view->onRPCCall(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)));
    harness.view->onRPCCall(QStringLiteral(R"({"method":"FuzzEnd","params":{}})"));
    QElapsedTimer clock;
    clock.start();
    while (!harness.listener.ended) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        FUZZ_CHECK(clock.elapsed() < 10000, "the call did not end");
    }
    // What pages store stays within its limits: no value, and no settings file, grows with
    // what they send.
    for (const QString &text : storedTexts())
        FUZZ_CHECK(text.size() <= kMaxStoredChars, "a stored text of %d characters",
                   int(text.size()));
    for (const QString &folder :
         {FuzzEnvironment::instance().programFolder(), FuzzEnvironment::instance().userFolder()}) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            FUZZ_CHECK(it.fileInfo().size() < kMaxStoreBytes, "%s has %lld bytes",
                       qUtf8Printable(it.filePath()), it.fileInfo().size());
        }
    }
    return 0;
}

#include "fuzz_pagecall.moc"
