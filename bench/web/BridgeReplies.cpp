#include "BridgeReplies.h"

#include "GuiThreadShell.h"

#include <ZoCefView/ZoCefWebView.h>
#include <lumo/DMessage.h>

namespace benchweb {

GuiReply::GuiReply(ZoCef::ZoCefWebView *view)
    : m_view(view)
{
    view->SetRPCCallFunc(&GuiReply::onCall, this);
}

GuiReply::~GuiReply()
{
    m_view->SetRPCCallFunc(nullptr, nullptr);
}

void GuiReply::onCall(const QString &text, void *context)
{
    auto *self = static_cast<GuiReply *>(context);
    if (isClientInfoCall(text))
        self->m_view->SendMsgToWeb(clientInfoReply(++self->m_id));
}

HopQueue::HopQueue(ZoCef::ZoCefWebView *view)
    : lumo::DMessageQueue(1, 1 << 16)
    , m_view(view)
{
    view->SetRPCCallFunc(&HopQueue::onCall, this);
    Start();
}

HopQueue::~HopQueue()
{
    m_view->SetRPCCallFunc(nullptr, nullptr);
    Stop();
}

void HopQueue::processMsg(lumo::DMessage *)
{
    const QString reply = clientInfoReply(++m_id);
    ZoCef::ZoCefWebView *view = m_view;
    QMetaObject::invokeMethod(
        view, [view, reply] { view->SendMsgToWeb(reply); }, Qt::QueuedConnection);
}

void HopQueue::onCall(const QString &, void *context)
{
    auto *queue = static_cast<HopQueue *>(context);
    auto *msg = new lumo::DMessage;
    msg->addRef();
    queue->PushMsg(msg);
    msg->release();
}

} // namespace benchweb
