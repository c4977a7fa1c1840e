#include "CWebViewBaseImp.h"

namespace Web {

CWebViewBaseImp::CWebViewBaseImp(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_strName(name)
{ }

CWebViewBaseImp::~CWebViewBaseImp() = default;

void CWebViewBaseImp::sendMsgsToWeb(const QStringList &texts)
{
    for (const QString &text : texts)
        sendMsgToWeb(text);
}

} // namespace Web
