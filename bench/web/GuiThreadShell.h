#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QWebChannel>
#include <QWebEngineView>

#include <vector>

class QWebEnginePage;

// What the page-call benchmarks share: the page the client's views and the reference shell
// are measured with, the reply to "GetClientInfo", and the reference itself. GUI thread only.
namespace benchweb {

// The page of the shell and of the library views, with a sub-frame of the same origin that
// sends calls when the top page asks it to. roundTrips(n, fromFrame): n sequential
// "GetClientInfo" calls, each sent when the previous reply has arrived; the send and arrival
// times go to sent[] and received[]. burst(n, fromFrame): n calls at once; the replies must
// all arrive, with consecutive notification ids (the order the calls were answered in).
// numbered(n): n "Echo" calls at once, numbered; each must come back with its number, in
// order. Each run ends by setting the title, which run() waits for.
extern const char kViewPage[];

// The reply the client makes for "GetClientInfo", with fixed values.
QString clientInfoReply(int id);
bool isClientInfoCall(const QString &text);

// The value of script in the page's main world, once the page has given it.
QVariant evaluate(QWebEnginePage *page, const QString &script);
// Starts script on the page and waits for the title that ends the run; gives the page's
// state. Waiting for the title keeps the benchmark off the page while it runs.
QString run(QWebEnginePage *page, const QString &script, int timeoutMs = 20000);
// The numbers of a global array of the page.
std::vector<double> numbers(QWebEnginePage *page, const char *array);

// The GUI-thread shell's native side: parses each call and answers "GetClientInfo" at once,
// on the GUI thread, by running RPCNotify in the page. Passes the probe points the client's
// bridge passes (CallReceived, NotifyBuilt, NotifySentToPage).
class ShellObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString rpcCall READ empty WRITE call NOTIFY sgnNeverChanges)

public:
    explicit ShellObject(QWebEnginePage *page);

    void call(const QString &text);

signals:
    void sgnNeverChanges();

private:
    QString empty() const { return QString(); }

    QWebEnginePage *m_page;
    int m_id = 0;
};

// The smallest QtWebEngine shell that does the client's job: a channel in the isolated world,
// the page's ClientObject in the main world handing each call to it as a DOM event, each call
// written to a property of the channel object, the reply built on the GUI thread and
// delivered by runJavaScript. Shows kViewPage under baseUrl.
class GuiThreadShell
{
public:
    explicit GuiThreadShell(const QUrl &baseUrl);

    QWebEngineView *view() { return &m_view; }
    QWebEnginePage *page() { return m_view.page(); }

private:
    QWebEngineView m_view;
    ShellObject m_shell;
    QWebChannel m_channel;
};

} // namespace benchweb
