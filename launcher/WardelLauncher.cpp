#include "WardelLauncher.h"

#include <install/InstallLayout.h>
#include <install/InstallManifest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace {

constexpr int kNamesShown = 8;
const QString kRestoredFrom = QStringLiteral("--restored-from=");
const QString kRestoredReason = QStringLiteral("--restored-reason=");
constexpr int kMarkerPollMs = 250;

// At most a few names, so that the message still fits on the screen.
QString nameList(const QStringList &names)
{
    QStringList shown = names.mid(0, kNamesShown);
    QString text = shown.join(QStringLiteral(", "));
    if (names.size() > kNamesShown)
        text += QLatin1Char(' ')
            + WardelLauncher::tr("and %n more", nullptr, int(names.size() - kNamesShown));
    return text;
}

void report(const QString &line)
{
    std::fprintf(stderr, "Wardel: %s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

} // namespace

WardelLauncher::WardelLauncher(const QString &programFolder)
    : m_strProgramFolder(programFolder)
{ }

QString WardelLauncher::clientExecutable(const QString &programFolder)
{
#ifdef Q_OS_WIN
    return programFolder + QStringLiteral("/Korvel.exe");
#else
    return programFolder + QStringLiteral("/Korvel");
#endif
}

QStringList WardelLauncher::restoredArguments(const QString &failedVersion, const QString &reason)
{
    return {kRestoredFrom + failedVersion, kRestoredReason + reason};
}

int WardelLauncher::run(const QStringList &arguments, QString *problem, QString *notice)
{
    loadTranslator();
    // A launcher started after a failed update says so, and starts its own client as always.
    QStringList clientArguments;
    QString failedVersion;
    QString failure;
    for (const QString &argument : arguments) {
        if (argument.startsWith(kRestoredFrom))
            failedVersion = argument.mid(kRestoredFrom.size());
        else if (argument.startsWith(kRestoredReason))
            failure = argument.mid(kRestoredReason.size());
        else
            clientArguments << argument;
    }
    if (!failedVersion.isEmpty())
        *notice = tr("%1 %2 could not be started: %3\n\nThe version installed before it, %4, "
                     "runs again.")
                      .arg(productName(), failedVersion, failure, productVersion());

    const Install::IntegrityReport result
        = Install::IntegrityCheck::verifyFolder(m_strProgramFolder);
    if (!result.isIntact()) {
        QStringList found;
        if (!result.detail.isEmpty())
            found << result.detail;
        const QList<QPair<const char *, QStringList>> lists {{"missing", result.missing},
                                                             {"changed", result.changed},
                                                             {"unexpected", result.unexpected}};
        for (const auto &list : lists) {
            if (!list.second.isEmpty())
                found << QStringLiteral("%1 [%2]").arg(QLatin1String(list.first),
                                                       list.second.join(QLatin1Char(' ')));
        }
        report(QStringLiteral("the installation in %1 is not intact: %2")
                   .arg(m_strProgramFolder, found.join(QStringLiteral(", "))));
        if (Install::InstallLayout(m_strProgramFolder).isPending())
            return goBack(tr("its installed files are damaged."), clientArguments, problem);
        *problem = problemText(result);
        return 1;
    }
    return startClient(result.token, clientArguments, problem);
}

int WardelLauncher::startClient(const QString &token, const QStringList &arguments,
                                QString *problem)
{
    const QString client = clientExecutable(m_strProgramFolder);
    if (Install::InstallLayout(m_strProgramFolder).isPending())
        return superviseFirstStart(client, token, arguments, problem);
    const QStringList withToken
        = QStringList {Install::IntegrityCheck::launcherArgument(token)} + arguments;

    qint64 pid = 0;
    // Started in its program folder, as a shortcut's start-in folder would: the client writes
    // its driver report into the folder it starts in, and the user's folder (the launcher's
    // own, when started from a menu or a terminal) would keep it after an uninstall.
    if (!QProcess::startDetached(client, withToken, m_strProgramFolder, &pid)) {
        report(QStringLiteral("cannot start %1").arg(client));
        *problem = tr("%1 could not be started.").arg(productName());
        return 1;
    }
    report(QStringLiteral("the installation is intact; started %1 as %2")
               .arg(client, QString::number(pid)));
    return 0;
}

int WardelLauncher::superviseFirstStart(const QString &client, const QString &token,
                                        const QStringList &arguments, QString *problem)
{
    Install::InstallLayout layout(m_strProgramFolder);
    const QString marker = layout.startMarkerPath();
    QFile::remove(marker);
    // A child, so that its end and how it ended are known; the launcher stays until the
    // client ends, as its parent.
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setWorkingDirectory(m_strProgramFolder);
    process.start(client,
                  QStringList {Install::IntegrityCheck::launcherArgument(token)} + arguments
                      + QStringList {Install::InstallLayout::startMarkerArgument(marker)});
    if (!process.waitForStarted(30000)) {
        report(QStringLiteral("cannot start %1: %2").arg(client, process.errorString()));
        return goBack(tr("its client program does not start."), arguments, problem);
    }
    report(QStringLiteral("started %1 as %2, the first start after an update")
               .arg(client, QString::number(process.processId())));

    QEventLoop loop;
    bool confirmed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (confirmed || !QFileInfo::exists(marker))
            return;
        confirmed = true;
        QString error;
        if (layout.confirm(&error))
            report(QStringLiteral("the update is confirmed; the previous version is removed"));
        else
            report(QStringLiteral("the update is confirmed, but %1").arg(error));
    });
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    poll.start(kMarkerPollMs);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (!confirmed && QFileInfo::exists(marker)) {
        QString error;
        confirmed = layout.confirm(&error);
    }
    if (confirmed)
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
    // Ended by the user before its first page: it may work; the next start decides.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return 0;
    const QString reason = process.exitStatus() == QProcess::CrashExit
        ? tr("its client ended abnormally before it showed its first page.")
        : tr("its client ended with the code %1 before it showed its first page.")
              .arg(process.exitCode());
    report(QStringLiteral("the client of the update ended before its first page (%1, code %2)")
               .arg(process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                : QStringLiteral("exited"),
                    QString::number(process.exitCode())));
    return goBack(reason, arguments, problem);
}

int WardelLauncher::goBack(const QString &reason, const QStringList &arguments, QString *problem)
{
    const QString failedVersion = productVersion();
    Install::InstallLayout layout(m_strProgramFolder);
    const QString previous = layout.previousFolder();
    QString error;
    if (!layout.rollBack(&error)) {
        report(QStringLiteral("cannot go back to %1: %2").arg(previous, error));
        *problem = tr("%1 %2 could not be started: %3").arg(productName(), failedVersion, reason);
        return 1;
    }
    report(QStringLiteral("went back to %1").arg(previous));
    const QString launcher
        = QDir(previous).filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QProcess::startDetached(launcher, restoredArguments(failedVersion, reason) + arguments,
                                 previous)) {
        *problem = tr("%1 %2 could not be started: %3").arg(productName(), failedVersion, reason);
        return 1;
    }
    return 0;
}

QString WardelLauncher::problemText(const Install::IntegrityReport &result) const
{
    const QString product = productName();
    using Status = Install::IntegrityReport::Status;
    if (result.status == Status::NoManifest)
        return tr("%1 cannot start because the list of its installed files (%2) is missing.")
                   .arg(product, QLatin1String(Install::InstallManifest::FileName))
            + QStringLiteral("\n\n") + tr("Please reinstall %1.").arg(product);
    if (result.status == Status::BadManifest)
        return tr("%1 cannot start because the list of its installed files is damaged.")
                   .arg(product)
            + QStringLiteral("\n\n") + tr("Please reinstall %1.").arg(product);

    QStringList lines {tr("%1 cannot start because its installation is damaged.").arg(product),
                       QString()};
    if (!result.changed.isEmpty())
        lines << tr("Changed: %1").arg(nameList(result.changed));
    if (!result.missing.isEmpty())
        lines << tr("Missing: %1").arg(nameList(result.missing));
    if (!result.unexpected.isEmpty())
        lines << tr("Not part of the installation: %1").arg(nameList(result.unexpected));
    lines << QString() << tr("Please reinstall %1.").arg(product);
    return lines.join(QLatin1Char('\n'));
}

void WardelLauncher::loadTranslator()
{
    QSettings local(m_strProgramFolder + QStringLiteral("/Localcfg.ini"), QSettings::IniFormat);
    local.setIniCodec("UTF-8");
    const QString language
        = local.value(QStringLiteral("Type/Language"), QStringLiteral("zh")).toString();
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("%1/Language/Language_%2/Wardel_%2.qm")
                             .arg(m_strProgramFolder, language)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

QString WardelLauncher::productVersion() const
{
    QSettings info(m_strProgramFolder + QStringLiteral("/ClientInfo.ini"), QSettings::IniFormat);
    info.setIniCodec("UTF-8");
    return info.value(QStringLiteral("CLIENTINFO/Version")).toString();
}

QString WardelLauncher::productName() const
{
    QSettings info(m_strProgramFolder + QStringLiteral("/ClientInfo.ini"), QSettings::IniFormat);
    info.setIniCodec("UTF-8");
    const QString name = info.value(QStringLiteral("CLIENTINFO/Name")).toString();
    return name.isEmpty() ? QStringLiteral("Korvel") : name;
}

void WardelLauncher::showProblem(const QString &text) const
{
    showMessage(text, true);
}

void WardelLauncher::showNotice(const QString &text) const
{
    showMessage(text, false);
}

void WardelLauncher::showMessage(const QString &text, bool critical) const
{
    QSettings local(m_strProgramFolder + QStringLiteral("/Localcfg.ini"), QSettings::IniFormat);
    local.setIniCodec("UTF-8");
    const QString skin
        = local.value(QStringLiteral("Skin/Path"), QStringLiteral("Korvel")).toString();
    QMessageBox box(critical ? QMessageBox::Critical : QMessageBox::Warning, productName(), text,
                    QMessageBox::Ok);
    box.setWindowIcon(QIcon(
        QStringLiteral("%1/Skin/%2/TarnRetailClient/OutFile.ico").arg(m_strProgramFolder, skin)));
    box.exec();
}
