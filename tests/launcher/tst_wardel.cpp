#include <install/InstallManifest.h>
#include <install/IntegrityCheck.h>
#include <os/OsProcess.h>

#include <QSettings>
#include <QtTest>

using Install::InstallManifest;
using Install::IntegrityCheck;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

// The installed program folder, as `cmake --install` makes it, with the launcher in front of
// the client: an intact installation starts the client the way its start-up accepts, a damaged
// one is reported by name and the client does not start.
class tst_Wardel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void intactInstallationStartsTheClient();
    void clientStartedDirectlyHandsOver();
    void damagedInstallation_data();
    void damagedInstallation();
    void clientRefusesAnUnexpectedLibrary();

private:
    QString installed(const QString &name) const { return m_prefix.filePath(name); }
    QProcessEnvironment environment() const;
    bool clientRunning() const;
    // A client of the folder that the launcher started.
    bool checkedClientRunning() const;
    // What the programs started from a test wrote to their standard error; the client the
    // launcher starts writes there too, also after the launcher has ended.
    QByteArray errorOutput() const { return readFile(m_user.filePath(QStringLiteral("stderr"))); }
    void endInstalledProcesses();

    QTemporaryDir m_prefix;
    QTemporaryDir m_user;
};

void tst_Wardel::initTestCase()
{
    QVERIFY(m_prefix.isValid() && m_user.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"),
                  {QStringLiteral("--install"), QStringLiteral(KORVEL_BUILD_DIR),
                   QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    QVERIFY(QFile::exists(installed(QLatin1String(InstallManifest::FileName))));
    QSettings local(installed(QStringLiteral("Localcfg.ini")), QSettings::IniFormat);
    local.setValue(QStringLiteral("Log/Enable"), true);
    local.setValue(QStringLiteral("Type/Language"), QStringLiteral("en"));
    // A page that needs no service: the client only has to come up.
    local.setValue(QStringLiteral("Web/LoginUrl"), QStringLiteral("about:blank"));
    local.setValue(QStringLiteral("Web/VersionUrl"), QStringLiteral("http://127.0.0.1:1/"));
}

void tst_Wardel::cleanup()
{
    endInstalledProcesses();
    QDir(installed(QStringLiteral("log"))).removeRecursively();
}

QProcessEnvironment tst_Wardel::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_user.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_user.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_user.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_user.path());
    return env;
}

bool tst_Wardel::clientRunning() const
{
    for (const os::ProcessEntry &entry : os::OsProcess::list()) {
        if (entry.exeName == QLatin1String("Korvel")
            && os::OsProcess::isOwnProcessIn(entry.pid, m_prefix.path()))
            return true;
    }
    return false;
}

bool tst_Wardel::checkedClientRunning() const
{
    // The client's argument carries the digest of the manifest the launcher checked.
    InstallManifest manifest;
    manifest.load(installed(QLatin1String(InstallManifest::FileName)));
    const QByteArray argument = IntegrityCheck::launcherArgument(manifest.digest()).toUtf8();
    for (const os::ProcessEntry &entry : os::OsProcess::list()) {
        if (entry.exeName == QLatin1String("Korvel")
            && os::OsProcess::isOwnProcessIn(entry.pid, m_prefix.path())
            && readFile(QStringLiteral("/proc/%1/cmdline").arg(entry.pid))
                   .split('\0')
                   .contains(argument))
            return true;
    }
    return false;
}

void tst_Wardel::endInstalledProcesses()
{
    for (const char *name : {"Korvel", "Wardel", "ZoMessageNotify"})
        os::OsProcess::terminateOwnByNameIn(QLatin1String(name), m_prefix.path());
    QTRY_VERIFY(!clientRunning());
}

void tst_Wardel::intactInstallationStartsTheClient()
{
    QProcess wardel;
    wardel.setProcessEnvironment(environment());
    wardel.setStandardErrorFile(m_user.filePath(QStringLiteral("stderr")));
    // Started from the user's folder, as from a terminal there.
    wardel.setWorkingDirectory(m_user.path());
    wardel.start(installed(QStringLiteral("Wardel")), {});
    QVERIFY(wardel.waitForFinished(60000));
    QCOMPARE(wardel.exitCode(), 0);
    QVERIFY(errorOutput().contains("the installation is intact"));
    // The client went on past its integrity step.
    QTRY_VERIFY2_WITH_TIMEOUT(errorOutput().contains("integrity: checked by the launcher"),
                              errorOutput().constData(), 30000);
    QVERIFY(checkedClientRunning());
    // It started in its program folder: its driver report is there, not in the user's folder.
    QVERIFY(QFile::exists(installed(QStringLiteral("OpenGL.cfg"))));
    QVERIFY(!QFile::exists(m_user.filePath(QStringLiteral("OpenGL.cfg"))));
}

void tst_Wardel::clientStartedDirectlyHandsOver()
{
    QProcess client;
    client.setProcessEnvironment(environment());
    client.setStandardErrorFile(m_user.filePath(QStringLiteral("stderr")));
    client.start(installed(QStringLiteral("Korvel")), {});
    QVERIFY(client.waitForFinished(60000));
    QCOMPARE(client.exitCode(), 0);
    QVERIFY(errorOutput().contains("integrity: started directly: the launcher checks first"));
    // The launcher checked and started the client again, which then went on.
    QTRY_VERIFY2_WITH_TIMEOUT(errorOutput().contains("integrity: checked by the launcher"),
                              errorOutput().constData(), 30000);
    QVERIFY(checkedClientRunning());
}

void tst_Wardel::damagedInstallation_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage"); // change, remove, add
    QTest::addColumn<QByteArray>("report");
    QTest::newRow("changed library") << "libOstmark.so"
                                     << "change" << QByteArray("changed [libOstmark.so]");
    QTest::newRow("missing library") << "libZoGui.so"
                                     << "remove" << QByteArray("missing [libZoGui.so]");
    QTest::newRow("extra library") << "libEvil.so"
                                   << "add" << QByteArray("unexpected [libEvil.so]");
    QTest::newRow("extra Qt plugin") << "plugins/libqevil.so"
                                     << "add" << QByteArray("unexpected [plugins/libqevil.so]");
}

void tst_Wardel::damagedInstallation()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(QByteArray, report);
    const QString path = installed(file);
    const QByteArray original = readFile(path);
    if (damage == QLatin1String("change")) {
        QByteArray changed = original;
        changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
        QVERIFY(writeFile(path, changed));
    } else if (damage == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(QFile::copy(installed(QStringLiteral("libTamsin.so")), path));
    }

    QProcess wardel;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    wardel.setProcessEnvironment(env);
    wardel.start(installed(QStringLiteral("Wardel")), {});
    QVERIFY(wardel.waitForStarted());
    // The report is written when the message is shown; the message waits for the user.
    QByteArray output;
    QTRY_VERIFY2_WITH_TIMEOUT((output += wardel.readAllStandardError()).contains(report),
                              output.constData(), 30000);
    QCOMPARE(wardel.state(), QProcess::Running);
    wardel.kill();
    wardel.waitForFinished();

    if (damage == QLatin1String("add"))
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(writeFile(path, original));
    QVERIFY(!clientRunning());
}

// Passing the launcher's check by hand does not let a library in unnoticed.
void tst_Wardel::clientRefusesAnUnexpectedLibrary()
{
    InstallManifest manifest;
    QVERIFY(manifest.load(installed(QLatin1String(InstallManifest::FileName))));
    QVERIFY(QFile::copy(installed(QStringLiteral("libTamsin.so")), installed("libEvil.so")));
    QProcess client;
    client.setProcessEnvironment(environment());
    client.start(installed(QStringLiteral("Korvel")),
                 {IntegrityCheck::launcherArgument(manifest.digest())});
    QVERIFY(client.waitForStarted());
    // The notice waits for the user; the log line comes before it.
    QByteArray output;
    QTRY_VERIFY2_WITH_TIMEOUT((output += client.readAllStandardError())
                                  .contains("integrity: unexpected libraries: libEvil.so"),
                              output.constData(), 30000);
    QCOMPARE(client.state(), QProcess::Running);
    client.kill();
    client.waitForFinished();
    QVERIFY(QFile::remove(installed("libEvil.so")));
}

QTEST_GUILESS_MAIN(tst_Wardel)
#include "tst_wardel.moc"
