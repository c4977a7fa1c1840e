#include "ClientFolder.h"

#include <support/DemoServiceProcess.h>

#include <QStandardPaths>
#include <QtTest>

#include <signal.h>

namespace {

QString uniqueType()
{
    return QStringLiteral("KorvelWayland%1x%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->bounded(1000000));
}

} // namespace

// The real client in a Wayland session under Weston's headless back-end: it runs as a native
// Wayland client (not through X), shows its window and logs in on the demo service.
class tst_Wayland : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtimeDir; // the session's XDG_RUNTIME_DIR, where the socket lies
    QProcess m_weston;
    DemoServiceProcess m_service;
    const QString m_socket = QStringLiteral("korvel-test-wayland");

private slots:
    void initTestCase()
    {
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty())
            QSKIP("Weston is not installed: apt-get install weston");
        if (!QFileInfo::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/qt5/plugins/platforms/"
                                              "libqwayland-generic.so")))
            QSKIP("Qt's Wayland plugin is not installed: apt-get install qtwayland5");
        QVERIFY(QFile::setPermissions(m_runtimeDir.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
        env.remove(QStringLiteral("DISPLAY"));
        m_weston.setProcessEnvironment(env);
        m_weston.setProcessChannelMode(QProcess::MergedChannels);
        m_weston.start(weston,
                       {QStringLiteral("--backend=headless-backend.so"),
                        QStringLiteral("--socket=") + m_socket, QStringLiteral("--width=1600"),
                        QStringLiteral("--height=1000"), QStringLiteral("--use-pixman"),
                        QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
        QVERIFY(m_weston.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_runtimeDir.filePath(m_socket)), 20000);
        QVERIFY(m_service.start(
            {QStringLiteral("--packages"), QStringLiteral(KORVEL_BIN_DIR "/demo/packages/")}));
    }

    void cleanupTestCase()
    {
        m_weston.kill();
        m_weston.waitForFinished();
    }

    void nativeClientLogsIn()
    {
        ClientFolder folder(uniqueType());
        QVERIFY(folder.isValid());
        const QString base = m_service.baseUrl().toString(QUrl::StripTrailingSlash);
        folder.setLocalConfig(QStringLiteral("Log/Enable"), true);
        folder.useDemoService(base);
        // A Wayland session as a desktop sets it up; Qt's own default would be X11.
        QProcessEnvironment env = folder.environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess client;
        folder.start(client, QString(), env);
        QVERIFY(client.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("window system: wayland")),
                                 30000);
        // The page loaded in the window and the user is in.
        QTRY_VERIFY_WITH_TIMEOUT(
            folder.log().contains(QStringLiteral("processMsg =NotifyLoginSucc")), 60000);
        QVERIFY(!folder.log().contains(QStringLiteral("window system: xcb")));
        QCOMPARE(client.state(), QProcess::Running);
        ::kill(pid_t(client.processId()), SIGKILL);
        client.waitForFinished(10000);
    }
};

QTEST_MAIN(tst_Wayland)
#include "tst_wayland.moc"
