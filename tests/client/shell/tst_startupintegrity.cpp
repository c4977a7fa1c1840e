#include <shell/StartupIntegrity.h>

#include <install/InstallManifest.h>
#include <install/IntegrityCheck.h>

#include <QtTest>

using Install::InstallManifest;
using Install::IntegrityCheck;
using Verdict = StartupIntegrity::Verdict;

Q_DECLARE_METATYPE(StartupIntegrity::Verdict)

class tst_StartupIntegrity : public QObject
{
    Q_OBJECT

private slots:
    void decide_data()
    {
        QTest::addColumn<QString>("manifest"); // none, good, broken
        QTest::addColumn<QString>("token"); // none, right, wrong
        QTest::addColumn<bool>("extraLibrary");
        QTest::addColumn<Verdict>("verdict");
        QTest::newRow("build tree: no manifest") << "none"
                                                 << "none" << true << Verdict::Start;
        QTest::newRow("started by the launcher") << "good"
                                                 << "right" << false << Verdict::Start;
        QTest::newRow("started directly") << "good"
                                          << "none" << false << Verdict::HandOver;
        QTest::newRow("another manifest was checked") << "good"
                                                      << "wrong" << false << Verdict::Refuse;
        QTest::newRow("unexpected library") << "good"
                                            << "right" << true << Verdict::Refuse;
        QTest::newRow("broken manifest") << "broken"
                                         << "right" << false << Verdict::Refuse;
    }

    void decide()
    {
        QFETCH(QString, manifest);
        QFETCH(QString, token);
        QFETCH(bool, extraLibrary);
        QFETCH(Verdict, verdict);
        QTemporaryDir folder;
        const QString manifestPath = folder.filePath(QLatin1String(InstallManifest::FileName));
        QString digest;
        if (manifest == QLatin1String("good")) {
            InstallManifest written;
            written.insert({QStringLiteral("Korvel"), 0, QString(64, QLatin1Char('0'))});
            QVERIFY(written.save(manifestPath));
            digest = written.digest();
        } else if (manifest == QLatin1String("broken")) {
            QFile file(manifestPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a manifest");
        }
        if (extraLibrary) {
            QFile library(folder.filePath(QStringLiteral("libEvil.so")));
            QVERIFY(library.open(QIODevice::WriteOnly));
        }
        QStringList arguments {QStringLiteral("--some-flag")};
        if (token == QLatin1String("right"))
            arguments << IntegrityCheck::launcherArgument(digest);
        else if (token == QLatin1String("wrong"))
            arguments << IntegrityCheck::launcherArgument(QString(64, QLatin1Char('e')));

        const StartupIntegrity::Decision decision
            = StartupIntegrity::decide(folder.path(), arguments);
        QCOMPARE(decision.verdict, verdict);
        QCOMPARE(decision.message.isEmpty(), verdict != Verdict::Refuse);
        if (extraLibrary && verdict == Verdict::Refuse)
            QVERIFY(decision.message.contains(QLatin1String("libEvil.so")));
        QVERIFY(!decision.log.isEmpty());
    }
};

QTEST_MAIN(tst_StartupIntegrity)
#include "tst_startupintegrity.moc"
