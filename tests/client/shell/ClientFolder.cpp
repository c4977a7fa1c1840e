#include "ClientFolder.h"

#include <install/InstallManifest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>

namespace {

QString runTool(const QStringList &arguments, int timeoutMs = 10000)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(timeoutMs))
        tool.kill();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

ClientFolder::ClientFolder(const QString &programType, const QStringList &copies)
    : m_programType(programType)
{
    if (!m_dir.isValid())
        return;
    const QDir bin(QStringLiteral(KORVEL_BIN_DIR));
    // The installed files only: a client run from the build's program folder (scripts/run)
    // leaves its own folders there (log, tmp, records) and the app plugins it installed, with
    // their catalogue and manifest, which must not leak into this one.
    const QStringList folders {QStringLiteral("Skin"), QStringLiteral("Language"),
                               QStringLiteral("plugins")};
    QStringList installedByClient {QStringLiteral("AppPlugin.json"),
                                   QLatin1String(Install::InstallManifest::PluginFileName)};
    Install::InstallManifest plugins;
    if (plugins.load(bin.filePath(QLatin1String(Install::InstallManifest::PluginFileName)))) {
        for (const Install::ManifestEntry &entry : plugins.entries())
            installedByClient << entry.path;
    }
    for (const QString &name : bin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (QFileInfo(bin.filePath(name)).isDir() && !folders.contains(name))
            continue;
        if (installedByClient.contains(name))
            continue;
        if (name == QLatin1String("OpenGL.cfg"))
            continue;
        const QString target = m_dir.filePath(name);
        if (name == QLatin1String("Korvel") || name == QLatin1String("Localcfg.ini")
            || copies.contains(name))
            QFile::copy(bin.filePath(name), target);
        else
            QFile::link(bin.filePath(name), target);
    }
    QDir().mkpath(userConfigDir());
    QDir().mkpath(userDataDir());
    setLocalConfig(QStringLiteral("Type/Program"), programType);
    setLocalConfig(QStringLiteral("Type/Language"), QStringLiteral("en"));
    // No service: whatever answers on the shipped default port of this machine (a demo service
    // someone runs) must not reach these clients.
    for (const char *key : {"LoginUrl", "VersionUrl", "PlatformUrl", "WebDlgUrl", "WebUrl",
                            "AppStoreUrl", "HeartBeatUrl"})
        setLocalConfig(QStringLiteral("Web/") + QLatin1String(key),
                       QStringLiteral("http://127.0.0.1:9/"));
    m_valid = QFile::exists(filePath(QStringLiteral("Korvel")));
}

void ClientFolder::useDemoService(const QString &base)
{
    setLocalConfig(QStringLiteral("Web/LoginUrl"),
                   QString(base + QStringLiteral("/?autologin=ann")));
    for (const char *key : {"WebUrl", "PlatformUrl", "HeartBeatUrl"})
        setLocalConfig(QStringLiteral("Web/") + QLatin1String(key), base);
    setLocalConfig(QStringLiteral("Web/VersionUrl"),
                   QString(base + QStringLiteral("/client/version")));
    setLocalConfig(QStringLiteral("Web/AppStoreUrl"),
                   QString(base + QStringLiteral("/hot/product/getPcMobileApp")));
}

QProcessEnvironment ClientFolder::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), userConfigDir());
    env.insert(QStringLiteral("XDG_DATA_HOME"), userDataDir());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("user/cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    return env;
}

void ClientFolder::setLocalConfig(const QString &key, const QVariant &value)
{
    QSettings settings(filePath(QStringLiteral("Localcfg.ini")), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(key, value);
}

QVariant ClientFolder::localConfig(const QString &key) const
{
    QSettings settings(filePath(QStringLiteral("Localcfg.ini")), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.value(key);
}

void ClientFolder::start(QProcess &process, const QString &workingDir,
                         const QProcessEnvironment &env) const
{
    process.setProcessEnvironment(env.isEmpty() ? environment() : env);
    process.setWorkingDirectory(workingDir.isEmpty() ? path() : workingDir);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(filePath(QStringLiteral("Korvel")), {});
    process.waitForStarted();
}

QString ClientFolder::log() const
{
    QString text;
    const QDir logs(filePath(QStringLiteral("log")));
    for (const QString &name : logs.entryList(QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

QStringList ClientFolder::stackingOrder()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(10000))
        return {};
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400014, 0x400010"
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
    QStringList ids;
    const int hash = out.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return ids;
    for (const QString &id : out.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong value = id.trimmed().toULongLong(&ok, 16);
        if (ok)
            ids << QString::number(value); // decimal, as xdotool prints them
    }
    return ids;
}

QStringList ClientFolder::waitForWindows(qint64 pid, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString found = runTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--pid"), QString::number(pid)});
        if (!found.isEmpty())
            return found.split(QLatin1Char('\n'));
        QThread::msleep(100); // polling another process's windows: there is no signal to wait on
    }
    return {};
}

QString ClientFolder::windowTitle(const QString &windowId)
{
    return runTool({QStringLiteral("getwindowname"), windowId});
}

bool ClientFolder::pressReturn(const QString &windowId)
{
    runTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId});
    QProcess tool;
    tool.start(
        QStringLiteral("xdotool"),
        {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}
