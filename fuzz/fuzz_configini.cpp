// The configuration's INI files as a person or a broken disk may leave them: the installation's
// Localcfg.ini and ClientInfo.ini and the user's store, each read through every getter.
#include "FuzzEnvironment.h"

#include <Ostmark/config/CClientInfo.h>
#include <Ostmark/config/CConfig.h>
#include <Ostmark/config/CLocalConfig.h>

#include <QFile>

using namespace ConfigInfo;

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment &environment = FuzzEnvironment::instance();
    const QByteArray content(reinterpret_cast<const char *>(data), int(size));
    FUZZ_CHECK(
        writeFile(environment.programFolder() + QStringLiteral("/Localcfg.ini"), content)
            && writeFile(environment.programFolder() + QStringLiteral("/ClientInfo.ini"), content),
        "cannot write the program folder");

    CLocalConfig *local = CLocalConfig::instance();
    QStringList texts {local->getProgram(),       local->getLanguage(),   local->getSkinPath(),
                       local->getLoginUrl(),      local->getVersionUrl(), local->getPlatformUrl(),
                       local->getWebDlgUrl(),     local->getWebUrl(),     local->getAppStoreUrl(),
                       local->getHeartBeartUrl(), local->getTlsCaFile()};
    texts += local->getTrustedOrigins();
    texts << local->checkFile();
    volatile int numbers = local->getOpenGLUse() + local->getInstantReplayTime()
        + int(local->getLogFlag()) + int(local->getWebCacheFlag()) + int(local->getWebDebug())
        + int(local->getLocalEnvInfoEnable()) + local->getComIOTOpenInfo().nPort
        + local->getQROpenInfo().nPort + local->getVideoIntercomSetting().nPort;
    (void)numbers;

    CClientInfo *info = CClientInfo::instance();
    texts << info->getClientVersion() << info->getClientName() << info->getLogoName()
          << info->getIntroductionContent() << info->getLinkContent() << info->getTermsLink();

    // The user's store is named after the program type the file above gave; one that names
    // no file of the user folder (a "/" in it) is the installation's own mistake.
    CConfig *config = CConfig::instance();
    if (!writeFile(config->filePath(), content))
        return 0;
    texts << config->getRecordConfig().strRecordPath << config->getPicAccessInfo().strPicPath
          << config->getLogoInfo().strLogoName;
    volatile int more = config->getTalkType() + config->getStreamType()
        + int(config->getAlarm().bAlarmBall) + config->getVideoShow().nDecodeType
        + int(config->getWebDebug());
    (void)more;
    volatile int total = 0;
    for (const QString &text : qAsConst(texts))
        total = total + text.size();
    (void)total;
    return 0;
}
