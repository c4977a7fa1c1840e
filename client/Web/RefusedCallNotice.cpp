#include "RefusedCallNotice.h"

#include <ZoGui/ZoMessageNotify.h>
#include <lumo/DAssert.h>

#include <QThread>

#include <atomic>

namespace Web {

namespace {
std::atomic<int> s_intervalMs {RefusedCallNotice::kIntervalMs};
} // namespace

RefusedCallNotice::RefusedCallNotice(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RefusedCallNotice::onIntervalEnd);
}

void RefusedCallNotice::setInterval(int ms)
{
    s_intervalMs.store(ms);
}

int RefusedCallNotice::interval()
{
    return s_intervalMs.load();
}

void RefusedCallNotice::report(const QString &text)
{
    LUMO_ASSERT(thread() == QThread::currentThread(), return);
    if (m_timer.isActive()) {
        ++m_suppressed;
        m_lastText = text;
        return;
    }
    show(text);
}

void RefusedCallNotice::onIntervalEnd()
{
    if (m_suppressed == 0)
        return;
    const int count = m_suppressed;
    m_suppressed = 0;
    show(tr("%n more malformed page call(s) refused. The last one: %1", nullptr, count)
             .arg(m_lastText));
    m_lastText.clear();
}

void RefusedCallNotice::show(const QString &text)
{
    ZoGUI::ZoMessageNotify::instance()->AddTextNotification(text);
    m_timer.start(interval());
}

} // namespace Web
