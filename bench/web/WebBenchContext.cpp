#include "WebBenchContext.h"

#include <Ostmark/config/CStorePaths.h>
#include <Web/CWebViewBase.h>
#include <ZoCefView/ZoCefContext.h>

#include <QSettings>

WebBenchContext::WebBenchContext()
{
    ConfigInfo::CStorePaths::setProgramFolder(m_programDir.path());
    ConfigInfo::CStorePaths::setUserStoreFolder(m_userDir.path());
    {
        QSettings clientInfo(m_programDir.filePath(QStringLiteral("ClientInfo.ini")),
                             QSettings::IniFormat);
        clientInfo.setValue(QStringLiteral("CLIENTINFO/Version"),
                            QStringLiteral("V1.000.0000001.3.R"));
        clientInfo.setValue(QStringLiteral("CLIENTINFO/Name"), QStringLiteral("Korvel"));
    }
    ZoCef::ZoCefContext::setDataFolder(m_dataDir.path());
    Web::CWebViewBase::initCefContext(0, 2, false);
}

WebBenchContext::~WebBenchContext()
{
    Web::CWebViewBase::destroyCefContext();
}
