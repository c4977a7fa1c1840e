#include "StartupIntegrity.h"

#include <Ostmark/config/CClientInfo.h>
#include <ZoGui/ZoMessageBox.h>
#include <install/IntegrityCheck.h>
#include <lumo/DPrintLog.h>
#include <os/OsProcess.h>

#include <QDir>
#include <QProcess>

using Install::IntegrityCheck;
using Install::IntegrityReport;

StartupIntegrity::Decision StartupIntegrity::decide(const QString &programFolder,
                                                    const QStringList &arguments)
{
    const IntegrityReport report = IntegrityCheck::checkLibraries(programFolder);
    const QString product = ConfigInfo::CClientInfo::instance()->getClientName();
    const QString reinstall = tr("Please reinstall %1.").arg(product);
    switch (report.status) {
    case IntegrityReport::Status::NoManifest:
        return {Verdict::Start, QString(),
                QStringLiteral("no install manifest: a build or test folder, not checked")};
    case IntegrityReport::Status::BadManifest:
        return {
            Verdict::Refuse,
            tr("%1 cannot start because the list of its installed files is damaged.").arg(product)
                + QStringLiteral("\n\n") + reinstall,
            report.detail};
    default:
        break;
    }

    const QString token = IntegrityCheck::tokenFromArguments(arguments);
    if (token.isEmpty())
        return {Verdict::HandOver, QString(),
                QStringLiteral("started directly: the launcher checks first")};
    if (token != report.token)
        return {Verdict::Refuse,
                tr("The files of %1 changed after they were checked. Start %1 again.").arg(product),
                QStringLiteral("the launcher checked another manifest (%1, now %2)")
                    .arg(token, report.token)};
    if (!report.unexpected.isEmpty())
        return {Verdict::Refuse,
                tr("%1 cannot start because its folder holds libraries that are not part of its "
                   "installation: %2")
                        .arg(product, report.unexpected.join(QStringLiteral(", ")))
                    + QStringLiteral("\n\n") + reinstall,
                QStringLiteral("unexpected libraries: %1")
                    .arg(report.unexpected.join(QLatin1Char(' ')))};
    return {Verdict::Start, QString(), QStringLiteral("checked by the launcher")};
}

bool StartupIntegrity::check(const QString &programFolder, const QStringList &arguments,
                             int *exitCode)
{
    const Decision decision = decide(programFolder, arguments);
    LUMO_LOG(4, "integrity: %s", qUtf8Printable(decision.log));
    switch (decision.verdict) {
    case Verdict::Start:
        return true;
    case Verdict::HandOver:
        if (QProcess::startDetached(launcherPath(programFolder), arguments, QDir::currentPath())) {
            *exitCode = 0;
            return false;
        }
        LUMO_LOG(6, "cannot start the launcher %s", qUtf8Printable(launcherPath(programFolder)));
        ZoGUI::ZoMessageBox::ShowInformation(
            nullptr, tr("Notice"),
            tr("%1 cannot start because its launcher is missing. Please reinstall %1.")
                .arg(ConfigInfo::CClientInfo::instance()->getClientName()),
            ZoGUI::ZoMessageBox::Ok);
        *exitCode = 1;
        return false;
    case Verdict::Refuse:
        ZoGUI::ZoMessageBox::ShowInformation(nullptr, tr("Notice"), decision.message,
                                             ZoGUI::ZoMessageBox::Ok);
        *exitCode = 1;
        return false;
    }
    return true;
}

QString StartupIntegrity::launcherPath(const QString &programFolder)
{
    return programFolder + QLatin1Char('/')
        + os::OsProcess::executableFileName(QStringLiteral("Wardel"));
}
