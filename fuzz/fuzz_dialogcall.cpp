// Calls of the message centre's dialog page, as its manager reads them: an opened message's
// type and id are taken only from a well-formed "MessageToClient", and go on to the main
// page's notification (on a bus without a main view here).
#include "FuzzEnvironment.h"

#include <MsgDlg/CMsgWebDlgManager.h>
#include <Web/WebNotifyBuilder.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::instance();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    int type = 0;
    QString id;
    if (!CMsgWebDlgManager::readOpenedMessage(text, &type, &id)) {
        FUZZ_CHECK(type == 0 && id.isEmpty(), "a refused call gave a message");
        return 0;
    }
    FUZZ_CHECK(text.contains(QLatin1String("MessageToClient")) && id.size() < text.size(),
               "a message from a call of another method");
    Web::sendMessageToWeb(type, id);
    return 0;
}
