#pragma once

#include <lumo/DMessageQueue.h>

#include <QString>

#include <atomic>

namespace ZoCef {
class ZoCefWebView;
}

namespace benchweb {

// Answers each "GetClientInfo" call of a library widget at once, on the GUI thread: what the
// web-view library's bridge costs by itself.
class GuiReply
{
public:
    explicit GuiReply(ZoCef::ZoCefWebView *view);
    ~GuiReply();

    GuiReply(const GuiReply &) = delete;
    GuiReply &operator=(const GuiReply &) = delete;

private:
    static void onCall(const QString &text, void *context);

    ZoCef::ZoCefWebView *m_view;
    int m_id = 0;
};

// Answers each page call of a library widget from its worker thread, through the GUI thread's
// event loop, with a reply of the same form as "ReplyClientInfo": the floor of any reply made
// on a worker thread.
class HopQueue : public lumo::DMessageQueue
{
public:
    explicit HopQueue(ZoCef::ZoCefWebView *view);
    ~HopQueue() override;

protected:
    void processMsg(lumo::DMessage *msg) override;

private:
    static void onCall(const QString &text, void *context);

    ZoCef::ZoCefWebView *m_view;
    std::atomic<int> m_id {0};
};

} // namespace benchweb
