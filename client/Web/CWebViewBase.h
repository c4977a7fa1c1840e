#pragma once

#include "CWebBaseMsg.h"
#include "IWebViewManager.h"

#include <Ostmark/bus/IWebNotifyBusHost.h>

#include <QElapsedTimer>
#include <QList>
#include <QMultiMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <memory>
#include <mutex>

class QColor;
class QJsonObject;

namespace Web {

class CWebMessageQueue;
class CWebViewBaseImp;
class RefusedCallNotice;
class IWebListener;

// One web page of the client with everything that connects it to native code: a browser
// widget that fills the view, a web message queue of its own, the listeners of the page's
// calls and the registration under the view's name with the two notify buses.
//
// Page calls are checked here (size, JSON without repeated keys, "method" and "params") and
// handed to the queue; a refused call is logged, and the user is told of refusals at most once
// per few seconds (RefusedCallNotice). The typed messages the queue makes come back through
// the queued signal sgnRPCCall and are dispatched to the listeners of their method (most
// recent registration first), or to the global listeners when the method has none, and
// deleted afterwards. The view does not own its listeners: they unregister or
// outlive it.
//
// Notifications for the page (notifyWeb, the RPC bus) go to the browser widget in the order
// they were made; those made on other threads gather until the GUI thread takes them, and go
// to the page together. A page call that finds the queue idle is waited for briefly, so that
// its reply goes to the page at once (kAwaitCallUs).
//
// GUI thread: construction, destruction, registration, dispatch and delivery to the page.
// sendMsgToManager runs on the queue's worker thread, the bus callbacks on any thread; they
// only emit signals, append notifications or push into the queue.
class CWebViewBase : public QWidget, public IWebViewManager, public IWebNotifyBusHost
{
    Q_OBJECT

public:
    // A page call longer than this (in characters) is refused before it is parsed.
    static constexpr int kMaxCallChars = 4 * 1024 * 1024;
    // A page call that finds the queue idle is waited for, this long at most (spinning for
    // the first part), so that a reply made at once goes to the page from the GUI thread
    // without a trip through the event loop. A call that follows the previous one within the
    // burst gap, or comes while replies are on their way to the page, is not waited for: the
    // page is firing several, and their replies go together.
    static constexpr int kAwaitCallUs = 200;
    static constexpr int kAwaitSpinUs = 100;
    static constexpr int kCallBurstGapUs = 150;
    // Calls are not waited for this long after one that outlasted the wait.
    static constexpr int kAwaitBackoffMs = 50;

    explicit CWebViewBase(const QString &name, QWidget *parent = nullptr);
    // A view around another browser widget, which it takes over (as a child).
    CWebViewBase(const QString &name, CWebViewBaseImp *webView, QWidget *parent = nullptr);
    ~CWebViewBase() override;

    QString name() const { return m_strName; }

    void setUrl(const QString &url);
    // The page's origin is that of baseUrl; without one it is opaque, and the page cannot
    // call the client.
    void setHtml(const QString &html, const QUrl &baseUrl = QUrl());
    void setBackgroundColor(const QColor &color);

    // The web-view library's process-wide context: set up once before the first view, torn
    // down after the last one.
    static void initCefContext(int language, int skinType, bool clearCache);
    static void destroyCefContext();

    void registerListener(const QString &method, IWebListener *listener) override;
    void registerGlobalListener(IWebListener *listener) override;
    void unregisterListener(IWebListener *listener) override;
    void unregisterMethod(const QString &method) override;
    void sendMsgToManager(CWebBaseMsg *msg) override;
    void notifyWeb(const QString &text) override;

    bool onRPCBusNotify(QString text) override;
    bool onModuleBusNotify(QString text) override;

signals:
    // A text for the page, delivered by onRPCNotify in order with those gathered before it
    // (notifyWeb does the same without the signal).
    void sgnRPCNotify(const QString text);
    void sgnRPCCall(CWebBaseMsg *msg);
    void sgnLoadSuccess(bool success);
    void loadProgress(int progress);

public slots:
    void onRPCCall(const QString &param);
    void onRPCNotify(const QString text);
    void onRPCCall(CWebBaseMsg *msg);

private:
    void init(CWebViewBaseImp *webView);
    bool isStillRegistered(IWebListener *listener, const QString &method, bool global) const;
    void refuseCall(const QString &notice, const QString &reason, const QString &param);
    // Hands every notification gathered so far to the browser widget (GUI thread); posted
    // tells a posted delivery from a direct one.
    void deliverPendingNotify(bool posted);
    // Pushes a checked page call into the queue (GUI thread).
    void pushCall(const QJsonObject &call);

    std::unique_ptr<CWebMessageQueue> m_pMsgQueue;
    QMultiMap<QString, IWebListener *> m_mapListener;
    QList<IWebListener *> m_listGlobalListener;
    QString m_strName;
    CWebViewBaseImp *m_pWebView = nullptr; // child, owned
    RefusedCallNotice *m_pRefusedCallNotice = nullptr; // child

    // Notifications for the page, appended on any thread and delivered on the GUI thread in
    // the order they were appended. A worker appending to an empty list posts one delivery,
    // unless the GUI thread is waiting for the queue and delivers itself.
    std::mutex m_notifyMutex;
    QStringList m_listPendingNotify;
    bool m_bNotifyPosted = false;
    bool m_bAwaitingQueue = false;
    QElapsedTimer m_lastCall; // GUI thread: since the last page call was pushed
    QElapsedTimer m_waitTimedOut; // GUI thread: since a wait for the queue last ran out
    std::atomic<quint64> m_typedSent {0}; // typed messages sent so far
    std::atomic<bool> m_notifyArrived {false}; // appended while the GUI thread waits

    // Typed messages emitted towards the GUI thread and not yet dispatched: the view deletes
    // those still travelling when it goes.
    std::mutex m_pendingMutex;
    QSet<CWebBaseMsg *> m_setPendingMsg;
};

} // namespace Web
