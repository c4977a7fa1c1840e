#include <support/DemoServiceProcess.h>

#include <os/OsProcess.h>

#include <QSettings>
#include <QtTest>

#include <signal.h>

namespace {

QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000))
        tool.kill();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Gone, or a zombie its parent has not reaped yet.
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int at = line.lastIndexOf(')') + 2;
    return at > 1 && at < line.size() && line.at(at) == 'Z';
}

// The visible windows of a process, or those with a name.
QString visibleWindow(qint64 pid, const QString &name = QString())
{
    const QString found = name.isEmpty()
        ? xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--pid"), QString::number(pid)})
        : xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--name"), QStringLiteral("^%1$").arg(name)});
    return found.section(QLatin1Char('\n'), 0, 0);
}

} // namespace

// The whole update against the demo service, with the real programs on an X server: the
// client's version check starts the updater, the updater ends the client (at once for a forced
// update), and the user's clicks on its window download, unpack, confirm and start the test
// installer, which records its start.
class tst_UpdateFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void userUpdates();
    void forcedUpdateEndsTheClientFirst();

private:
    bool prepareFolder(const QString &offer);
    qint64 updaterPid() const;
    QStringList records() const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DemoServiceProcess> m_service;
    QProcess m_client;
    QTemporaryDir m_user;
};

void tst_UpdateFlow::initTestCase()
{
    QVERIFY(m_user.isValid());
    QVERIFY(!xdotool({QStringLiteral("version")}).isEmpty());
}

void tst_UpdateFlow::cleanup()
{
    if (m_folder) {
        for (const char *name : {"Update", "Korvel", "ZoMessageNotify"})
            os::OsProcess::terminateOwnByNameIn(QLatin1String(name), m_folder->path());
    }
    m_client.waitForFinished(5000);
    m_service.reset();
    m_folder.reset();
}

bool tst_UpdateFlow::prepareFolder(const QString &offer)
{
    m_service = std::make_unique<DemoServiceProcess>();
    if (!m_service->start({QStringLiteral("--offer-update"), offer, QStringLiteral("--downloads"),
                           QStringLiteral(KORVEL_BIN_DIR "/demo/downloads")}))
        return false;
    m_folder = std::make_unique<QTemporaryDir>();
    // The programs are copies, since processes count as of this installation by where their
    // executable lies; the rest is linked.
    const QDir bin(QStringLiteral(KORVEL_BIN_DIR));
    const QStringList copied {"Korvel", "Update", "ZoMessageNotify", "Localcfg.ini",
                              "ClientInfo.ini"};
    for (const QString &name : bin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QFileInfo info(bin.filePath(name));
        if (info.isDir() && !QStringList {"Skin", "Language", "plugins"}.contains(name))
            continue;
        if (!info.isDir() && !name.endsWith(QLatin1String(".so")) && !copied.contains(name))
            continue;
        const QString target = m_folder->filePath(name);
        if (!(copied.contains(name) ? QFile::copy(info.filePath(), target)
                                    : QFile::link(info.filePath(), target)))
            return false;
    }
    QSettings local(m_folder->filePath(QStringLiteral("Localcfg.ini")), QSettings::IniFormat);
    local.setIniCodec("UTF-8");
    const QString base = m_service->baseUrl().toString();
    local.setValue(QStringLiteral("Type/Language"), QStringLiteral("en"));
    local.setValue(QStringLiteral("Log/Enable"), true);
    for (const char *key : {"LoginUrl", "WebUrl"})
        local.setValue(QStringLiteral("Web/") + QLatin1String(key),
                       QString(base + QLatin1Char('/')));
    local.setValue(QStringLiteral("Web/PlatformUrl"), base);
    local.setValue(QStringLiteral("Web/VersionUrl"),
                   QString(base + QStringLiteral("/client/version")));
    local.setValue(QStringLiteral("Web/AppStoreUrl"),
                   QString(base + QStringLiteral("/hot/product/getPcMobileApp")));
    local.sync();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_user.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_user.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_user.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_user.path());
    // The single-instance key lives in the temporary folder: a client the same user runs
    // elsewhere must not make this one step back.
    const QString temporary = m_user.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    env.insert(QStringLiteral("TMPDIR"), temporary);
    env.insert(QStringLiteral("KORVEL_INSTALLER_RECORD"),
               m_folder->filePath(QStringLiteral("record")));
    m_client.setProcessEnvironment(env);
    m_client.setProcessChannelMode(QProcess::ForwardedChannels);
    m_client.setWorkingDirectory(m_folder->path());
    m_client.start(m_folder->filePath(QStringLiteral("Korvel")), {});
    return m_client.waitForStarted();
}

qint64 tst_UpdateFlow::updaterPid() const
{
    for (const os::ProcessEntry &entry : os::OsProcess::list()) {
        if (entry.exeName == QLatin1String("Update")
            && os::OsProcess::isOwnProcessIn(entry.pid, m_folder->path()))
            return entry.pid;
    }
    return 0;
}

QStringList tst_UpdateFlow::records() const
{
    QFile file(m_folder->filePath(QStringLiteral("record")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void tst_UpdateFlow::userUpdates()
{
    QVERIFY(prepareFolder(QStringLiteral("optional")));
    qint64 updater = 0;
    QTRY_VERIFY_WITH_TIMEOUT((updater = updaterPid()) > 0, 60000);
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = visibleWindow(updater)).isEmpty(), 30000);
    // The client runs on until the user asks for the update.
    QCOMPARE(m_client.state(), QProcess::Running);
    // Its helpers: the notification program and the browser's processes.
    QList<qint64> helpers;
    for (const os::ProcessEntry &entry : os::OsProcess::list()) {
        if (entry.parentPid == m_client.processId())
            helpers << entry.pid;
    }
    QVERIFY(!helpers.isEmpty());

    // "Update now", on the window as the user clicks it.
    const QString geometry
        = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QMap<QString, int> g;
    for (const QString &line : geometry.split(QLatin1Char('\n'))) {
        g.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    }
    const double scale = g.value(QStringLiteral("WIDTH")) / 680.0;
    xdotool({QStringLiteral("mousemove"), QString::number(g.value("X") + int(613 * scale)),
             QString::number(g.value("Y") + int(445 * scale)), QStringLiteral("click"),
             QStringLiteral("1")});
    QVERIFY(m_client.waitForFinished(15000) || m_client.state() == QProcess::NotRunning);

    // The install confirmation; its default button is "Install".
    QString confirm;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(confirm = visibleWindow(0, QStringLiteral("Install the update"))).isEmpty(), 60000);
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), confirm});
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(records().size(), 1, 30000);
    QVERIFY2(records().first().contains(QLatin1String("ClientInstall/KorvelSetup/KorvelSetup.run")),
             qPrintable(records().first()));
    QTRY_VERIFY_WITH_TIMEOUT(ended(updater), 15000);
    for (const qint64 helper : helpers)
        QTRY_VERIFY2(ended(helper), qPrintable(QString::number(helper)));
}

void tst_UpdateFlow::forcedUpdateEndsTheClientFirst()
{
    QVERIFY(prepareFolder(QStringLiteral("forced")));
    qint64 updater = 0;
    QTRY_VERIFY_WITH_TIMEOUT((updater = updaterPid()) > 0, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWindow(updater).isEmpty(), 30000);
    // Ended before the window appeared.
    QVERIFY(ended(m_client.processId()) || m_client.state() == QProcess::NotRunning);
    QVERIFY(records().isEmpty());
}

QTEST_GUILESS_MAIN(tst_UpdateFlow)
#include "tst_updateflow.moc"
