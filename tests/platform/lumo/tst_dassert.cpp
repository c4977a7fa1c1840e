#include <lumo/DAssert.h>

#include <QtTest>

namespace {

struct Guard
{
    int evaluated = 0;

    bool accept(int value)
    {
        ++evaluated;
        LUMO_ASSERT(value > 0, return false);
        return true;
    }

    int checked(int value)
    {
        LUMO_CHECK(value != 0);
        return value + 1;
    }
};

} // namespace

class tst_DAssert : public QObject
{
    Q_OBJECT

private slots:
    // Outside tests a failed assertion is logged where it failed and the action recovers.
    void recoversAndLogsWhereItFailed()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        QVERIFY(lumo::DPrintLog::instance()->SetFile("log/run"));
        lumo::DAssert::setFatal(false);

        Guard guard;
        QVERIFY(guard.accept(1));
        QVERIFY(!guard.accept(-1));
        QCOMPARE(guard.evaluated, 2);
        QCOMPARE(guard.checked(0), 1); // a check only logs
        lumo::DAssert::setFatal(true);
        lumo::DPrintLog::instance()->Flush();

        QFile log(dir.filePath("log/run"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QCOMPARE(text.count(QStringLiteral("Assertion failed")), 2);
        QVERIFY2(QRegularExpression(QStringLiteral("\\[E\\] \\[\\d+\\] tst_dassert\\.cpp:\\d+ "
                                                   "Guard::accept Assertion failed: value > 0"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Guard::checked Assertion failed: value != 0")),
                 qPrintable(text));
    }

    void fatalOrRecovered_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<bool>("aborts");
        QTest::newRow("recovers by default") << QStringList() << QString() << false;
        QTest::newRow("fatal when asked") << QStringList {"fatal"} << QString() << true;
        QTest::newRow("fatal by environment") << QStringList() << QStringLiteral("1") << true;
        QTest::newRow("other values recover") << QStringList() << QStringLiteral("0") << false;
    }

    // A fatal assertion says where it failed on standard error and aborts; the test programs
    // and whatever they start run that way.
    void fatalOrRecovered()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(bool, aborts);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LUMO_FATAL_ASSERTS"));
        if (!environment.isEmpty())
            env.insert(QStringLiteral("LUMO_FATAL_ASSERTS"), environment);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(KORVEL_TEST_BIN_DIR "/assert_helper"), arguments);
        QVERIFY(child.waitForFinished(30000));
        const QByteArray err = child.readAllStandardError();
        QVERIFY2(err.contains("Assertion failed: argc > 2"), err.constData());
        if (aborts) {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QVERIFY2(err.contains("Assertion failed: argc > 2 in main (")
                         && err.contains("assert_helper.cpp:"),
                     err.constData());
        } else {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 4);
        }
    }

    void fatalInTests() { QVERIFY(lumo::DAssert::isFatal()); }
};

QTEST_GUILESS_MAIN(tst_DAssert)
#include "tst_dassert.moc"
