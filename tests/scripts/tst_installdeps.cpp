#include <QtTest>

// scripts/install-deps with stand-ins for dpkg-query, apt-get and sudo first in PATH: what it
// would install, and whether it would touch the package lists at all.
class tst_InstallDeps : public QObject
{
    Q_OBJECT

    QTemporaryDir m_stubs;

    bool writeStub(const QString &name, const QByteArray &body)
    {
        QFile stub(m_stubs.filePath(name));
        if (!stub.open(QIODevice::WriteOnly))
            return false;
        stub.write("#!/bin/sh\n" + body);
        stub.close();
        return stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_stubs.isValid());
        // Every call of apt-get (directly or through sudo) is one line of $CALLS.
        QVERIFY(writeStub(QStringLiteral("apt-get"), "echo \"apt-get $*\" >> \"$CALLS\"\n"));
        QVERIFY(writeStub(QStringLiteral("sudo"), "\"$@\"\n"));
        // Installed unless named in $MISSING.
        QVERIFY(writeStub(QStringLiteral("dpkg-query"),
                          "for last; do :; done\n"
                          "case \" $MISSING \" in *\" $last \"*) exit 1 ;; esac\n"
                          "printf 'ii '\n"));
    }

    void installsOnlyWhatIsNeeded_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("starting the client, all installed")
            << QStringList {"--if-missing"} << QString() << QStringList();
        QTest::newRow("starting the client, two missing")
            << QStringList {"--if-missing"} << QStringLiteral("openbox xdotool")
            << QStringList {"apt-get update",
                            "apt-get install -y --no-install-recommends xdotool openbox"};
        QTest::newRow("CI, all installed")
            << QStringList() << QString() << QStringList {"apt-get update", "apt-get install"};
    }

    void installsOnlyWhatIsNeeded()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, missing);
        QFETCH(QStringList, calls);
        const QString log = m_stubs.filePath(QStringLiteral("calls.txt"));
        QFile::remove(log);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"),
                   m_stubs.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("CALLS"), log);
        env.insert(QStringLiteral("MISSING"), missing);
        QProcess script;
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        script.start(QStringLiteral(KORVEL_SOURCE_DIR "/scripts/install-deps"), arguments);
        QVERIFY(script.waitForFinished(60000));
        QCOMPARE(script.exitCode(), 0);

        QFile file(log);
        QStringList made;
        if (file.open(QIODevice::ReadOnly))
            made = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(made.size(), calls.size());
        for (int i = 0; i < calls.size(); ++i)
            QVERIFY2(made.at(i).simplified().startsWith(calls.at(i)), qPrintable(made.at(i)));
    }
};

QTEST_GUILESS_MAIN(tst_InstallDeps)
#include "tst_installdeps.moc"
