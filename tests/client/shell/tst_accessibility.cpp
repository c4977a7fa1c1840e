#include "ClientFolder.h"

#include <support/DemoServiceProcess.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <signal.h>

namespace {

// Debian's own Python, which has the AT-SPI bindings (python3-pyatspi).
const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kBusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kDump = QStringLiteral(KORVEL_SOURCE_DIR "/tests/client/shell/atspi_dump.py");

struct Accessible
{
    int depth = 0;
    QString role;
    QString name;
    QString description;
    QStringList states;
    bool showing = false;
};

QString uniqueType()
{
    return QStringLiteral("KorvelA11y%1x%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->bounded(1000000));
}

bool runs(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

// The logged-in main window as a screen reader finds it: read from outside through AT-SPI on
// an accessibility bus of the test's own, in both languages. Every control that shows has a
// name, the bar's buttons say what they do, and the module buttons are page tabs of which
// the shown module is the selected one.
class tst_Accessibility : public QObject
{
    Q_OBJECT

    DemoServiceProcess m_service;
    QProcess m_windowManager;
    QProcess m_sessionBus;
    QProcess m_accessibilityBus;
    QString m_busAddress;

    // The client's tree as the bus shows it; empty when the client is not on the bus.
    QList<Accessible> dump(const QString &appName, QString *raw)
    {
        QProcess python;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        python.setProcessEnvironment(env);
        python.start(kPython, {kDump, appName, QStringLiteral("5")});
        if (!python.waitForFinished(60000))
            python.kill();
        QList<Accessible> tree;
        *raw = QString::fromUtf8(python.readAllStandardOutput());
        for (const QString &line : raw->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            Accessible node;
            node.depth = object.value(QStringLiteral("depth")).toInt();
            node.role = object.value(QStringLiteral("role")).toString();
            node.name = object.value(QStringLiteral("name")).toString();
            node.description = object.value(QStringLiteral("description")).toString();
            for (const QJsonValue &state : object.value(QStringLiteral("states")).toArray())
                node.states << state.toString();
            node.showing = object.value(QStringLiteral("showing")).toBool();
            tree << node;
        }
        return tree;
    }

private slots:
    void initTestCase()
    {
        if (!QFileInfo::exists(kBusLauncher))
            QSKIP("no accessibility bus here: apt-get install at-spi2-core");
        if (!runs(kPython, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}))
            QSKIP("no AT-SPI client here: apt-get install python3-pyatspi");
        // A session bus of the test's own, and the accessibility bus on it.
        m_sessionBus.start(QStringLiteral("dbus-daemon"),
                           {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
        if (!m_sessionBus.waitForStarted())
            QSKIP("no D-Bus daemon here: apt-get install dbus-x11");
        QVERIFY(QTest::qWaitFor([&] { return m_sessionBus.canReadLine(); }, 10000));
        m_busAddress = QString::fromUtf8(m_sessionBus.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        m_accessibilityBus.setProcessEnvironment(env);
        m_accessibilityBus.start(kBusLauncher, {QStringLiteral("--launch-immediately")});
        QVERIFY(m_accessibilityBus.waitForStarted());

        m_windowManager.start(QStringLiteral("openbox"), {});
        QVERIFY2(m_windowManager.waitForStarted(), "openbox is needed (apt-get install openbox)");
        QVERIFY(m_service.start(
            {QStringLiteral("--packages"), QStringLiteral(KORVEL_BIN_DIR "/demo/packages/")}));
    }

    void cleanupTestCase()
    {
        // The accessibility bus's own daemon outlives its launcher: it goes by its id, found
        // by the session bus it was started for.
        QList<qint64> busDaemons;
        const QDir proc(QStringLiteral("/proc"));
        for (const QString &pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile environ(proc.filePath(pid + QStringLiteral("/environ")));
            if (!m_busAddress.isEmpty() && environ.open(QIODevice::ReadOnly)
                && environ.readAll().contains("DBUS_SESSION_BUS_ADDRESS=" + m_busAddress.toUtf8()))
                busDaemons << pid.toLongLong();
        }
        for (QProcess *process : {&m_windowManager, &m_accessibilityBus, &m_sessionBus}) {
            process->kill();
            process->waitForFinished();
        }
        for (qint64 pid : qAsConst(busDaemons)) {
            if (pid != QCoreApplication::applicationPid())
                ::kill(pid_t(pid), SIGTERM);
        }
    }

    void loggedInWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("buttons"); // the bar's, by their accessible names
        QTest::newRow("en") << "en" << QStringList {"Messages", "Settings menu", "My page",
                                                    "Minimize", "Full screen",   "Close"};
        QTest::newRow("zh") << "zh"
                            << QStringList {
                                   QString::fromUtf8("消息"),     QString::fromUtf8("设置菜单"),
                                   QString::fromUtf8("我的主页"), QString::fromUtf8("最小化"),
                                   QString::fromUtf8("全屏"),     QString::fromUtf8("关闭")};
    }

    void loggedInWindow()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, buttons);
        ClientFolder folder(uniqueType());
        QVERIFY(folder.isValid());
        const QString base = m_service.baseUrl().toString(QUrl::StripTrailingSlash);
        folder.setLocalConfig(QStringLiteral("Type/Language"), language);
        folder.useDemoService(base);
        folder.setLocalConfig(QStringLiteral("Web/WebDlgUrl"),
                              QString(base + QStringLiteral("/msgcenter.html")));
        QProcessEnvironment env = folder.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        QProcess client;
        folder.start(client, QString(), env);
        QVERIFY(client.waitForStarted());

        // Logged in: a selected module tab shows.
        QList<Accessible> tree;
        QString raw;
        auto selectedTab = [&tree] {
            for (const Accessible &node : tree) {
                if (node.role == QLatin1String("page tab") && node.showing
                    && node.states.contains(QLatin1String("selected")))
                    return node;
            }
            return Accessible();
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            (tree = dump(folder.programType(), &raw), !selectedTab().name.isEmpty()), 90000);
        qInfo("%s", qPrintable(raw));

        // Every control that shows is named.
        const QStringList controls {"push button", "page tab", "check box",    "radio button",
                                    "combo box",   "text",     "toggle button"};
        int tabs = 0;
        int selected = 0;
        QStringList named;
        for (const Accessible &node : qAsConst(tree)) {
            if (!node.showing || !controls.contains(node.role))
                continue;
            QVERIFY2(!node.name.trimmed().isEmpty(),
                     qPrintable(QStringLiteral("a %1 without a name").arg(node.role)));
            named << node.name;
            if (node.role == QLatin1String("page tab")) {
                ++tabs;
                selected += node.states.contains(QLatin1String("selected")) ? 1 : 0;
            }
        }
        for (const QString &button : buttons)
            QVERIFY2(named.contains(button), qPrintable(button + QStringLiteral(" not found")));
        // The home page and the navigation at least; one of them selected.
        QVERIFY(tabs >= 2);
        QCOMPARE(selected, 1);

        ::kill(pid_t(client.processId()), SIGKILL);
        client.waitForFinished(10000);
    }
};

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
