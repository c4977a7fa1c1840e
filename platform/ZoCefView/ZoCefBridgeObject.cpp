#include "ZoCefBridgeObject.h"

#include "ZoCefWebView.h"

#include <lumo/DPrintLog.h>

namespace ZoCef {

ZoCefBridgeObject::ZoCefBridgeObject(ZoCefWebView *view)
    : QObject(view)
    , m_pView(view)
{ }

void ZoCefBridgeObject::RPCCall(const QStringList &arguments)
{
    if (arguments.size() == 2)
        m_pView->deliverRPCCall(arguments.at(0), arguments.at(1));
    else
        LUMO_LOG(6, "bridge write of %d values dropped", int(arguments.size()));
}

void ZoCefBridgeObject::MainCall(const QStringList &arguments)
{
    if (arguments.size() == 3)
        m_pView->deliverMainCall(arguments.at(0), arguments.at(1), arguments.at(2));
    else
        LUMO_LOG(6, "bridge write of %d values dropped", int(arguments.size()));
}

void ZoCefBridgeObject::FocusedNodeChanged(bool editable)
{
    m_pView->deliverFocusChange(editable);
}

} // namespace ZoCef
