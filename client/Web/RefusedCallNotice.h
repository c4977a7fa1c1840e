#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

namespace Web {

// Tells the user of refused page calls without flooding the desktop: the first refusal after a
// quiet interval is shown at once; those that follow within the interval are counted, and
// shown as one notification with their number when it ends. So a page that sends malformed
// calls in a loop raises at most one notification per interval. Each refusal is logged by the
// caller. Notifications go through the widget library's desktop notifications.
// GUI thread only; owned by its view.
class RefusedCallNotice : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 5000;

    explicit RefusedCallNotice(QObject *parent = nullptr);

    // One refused call, with the text that tells the user why.
    void report(const QString &text);

    // The interval, process-wide. Tests shorten it; the client never changes it from
    // kIntervalMs.
    static void setInterval(int ms);
    static int interval();

private:
    void onIntervalEnd();
    void show(const QString &text);

    QTimer m_timer;
    int m_suppressed = 0;
    QString m_lastText;
};

} // namespace Web
