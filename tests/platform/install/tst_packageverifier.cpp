#include <support/SigningKey.h>

#include <install/AcceptedVersions.h>
#include <install/PackageKey.h>
#include <install/PackageVerifier.h>

#include <QTemporaryDir>
#include <QtTest>

using Install::PackageVerifier;
using Reason = Install::PackageVerifier::Reason;

Q_DECLARE_METATYPE(Install::PackageVerifier::Reason)

namespace {

const qint64 kNow = 1800000000;
const QString kDigest(64, QLatin1Char('a'));
const QString kOtherDigest(64, QLatin1Char('b'));

} // namespace

// The rules a package passes before it is unpacked, with a key in the installation: a table of
// statements, each with the one fault it has.
class tst_PackageVerifier : public QObject
{
    Q_OBJECT

    SigningKey m_signer;
    SigningKey m_other;

private slots:
    void check_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QString>("installed"); // the installed version, or none
        QTest::addColumn<bool>("client"); // the client must get a newer version
        QTest::addColumn<QString>("acceptedBefore");
        QTest::addColumn<Reason>("reason");

        const auto signedBy
            = [](const SigningKey &key, const QString &version, qint64 size, const QString &digest,
                 qint64 expires, const QString &name = QStringLiteral("Korvel")) {
                  return key.statement(name, version, size, digest, expires);
              };
        const QByteArray good = signedBy(m_signer, "1.0.2", 1000, kDigest, kNow + 60);
        QTest::newRow("a good client package")
            << good << "V1.0.1.R" << true << "" << Reason::Accepted;
        QTest::newRow("unsigned") << QByteArray() << "V1.0.1.R" << true << "" << Reason::Unsigned;
        QTest::newRow("signed by another key")
            << signedBy(m_other, "1.0.2", 1000, kDigest, kNow + 60) << "V1.0.1.R" << true << ""
            << Reason::BadSignature;
        QTest::newRow("for another size") << signedBy(m_signer, "1.0.2", 999, kDigest, kNow + 60)
                                          << "V1.0.1.R" << true << "" << Reason::OtherBytes;
        QTest::newRow("for another digest")
            << signedBy(m_signer, "1.0.2", 1000, kOtherDigest, kNow + 60) << "V1.0.1.R" << true
            << "" << Reason::OtherBytes;
        QTest::newRow("for another package")
            << signedBy(m_signer, "1.0.2", 1000, kDigest, kNow + 60, "Corrin") << "V1.0.1.R" << true
            << "" << Reason::OtherPackage;
        QTest::newRow("truncated")
            << good.left(good.size() - 10) << "V1.0.1.R" << true << "" << Reason::Malformed;
        // One character of the signature's last full group of four, always changed: the key
        // is new at each run, so the character there is any of the 64.
        QByteArray garbledSignature = good;
        const int changed = garbledSignature.size() - 6;
        garbledSignature[changed] = garbledSignature.at(changed) == 'A' ? 'B' : 'A';
        QTest::newRow("a signature changed")
            << garbledSignature << "V1.0.1.R" << true << "" << Reason::BadSignature;
        QByteArray garbledText = good;
        garbledText.replace("version=1.0.2", "version=9.0.2");
        QTest::newRow("its text changed")
            << garbledText << "V1.0.1.R" << true << "" << Reason::BadSignature;
        QTest::newRow("text after it") << good + " trailing"
                                       << "V1.0.1.R" << true << "" << Reason::Malformed;
        QTest::newRow("expired") << signedBy(m_signer, "1.0.2", 1000, kDigest, kNow - 1)
                                 << "V1.0.1.R" << true << "" << Reason::Expired;
        QTest::newRow("an older client") << signedBy(m_signer, "1.0.0", 1000, kDigest, kNow + 60)
                                         << "V1.0.1.R" << true << "" << Reason::Downgrade;
        QTest::newRow("the same client again")
            << signedBy(m_signer, "1.0.1", 1000, kDigest, kNow + 60) << "V1.0.1.R" << true << ""
            << Reason::Downgrade;
        QTest::newRow("older than one accepted before")
            << good << "V1.0.1.R" << true << "1.0.3" << Reason::Downgrade;
        QTest::newRow("an older plugin")
            << signedBy(m_signer, "2.0.0", 1000, kDigest, kNow + 60, "Korvel") << "2.1.0" << false
            << "" << Reason::Downgrade;
        QTest::newRow("the same plugin again")
            << signedBy(m_signer, "2.1.0", 1000, kDigest, kNow + 60, "Korvel") << "2.1.0" << false
            << "" << Reason::Accepted;
        QTest::newRow("a first plugin") << good << "" << false << "" << Reason::Accepted;
    }

    void check()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QString, installed);
        QFETCH(bool, client);
        QFETCH(QString, acceptedBefore);
        QFETCH(Reason, reason);
        QString error;
        const Install::PackageKey key = Install::PackageKey::fromPem(m_signer.publicPem(), &error);
        QVERIFY2(!key.isNull(), qPrintable(error));
        QTemporaryDir dir;
        Install::AcceptedVersions accepted(dir.filePath(QStringLiteral("accepted.ini")));
        if (!acceptedBefore.isEmpty())
            QVERIFY(accepted.remember(QStringLiteral("Korvel"), acceptedBefore));
        PackageVerifier::Package package;
        package.name = QStringLiteral("Korvel");
        package.size = 1000;
        package.sha256 = kDigest;
        package.installedVersion = installed;
        package.mustBeNewer = client;
        const PackageVerifier::Verdict verdict
            = PackageVerifier::check(key, statement, package, accepted, kNow);
        QVERIFY2(verdict.reason == reason, qPrintable(verdict.text));
        QCOMPARE(verdict.text.isEmpty(), reason == Reason::Accepted);
    }

    // Without a key (a build that chose none) every package passes, as before signatures.
    void noKeyChecksNothing()
    {
        QTemporaryDir dir;
        const Install::PackageKey none = Install::PackageKey::load(dir.path());
        QVERIFY(none.isNull());
        Install::AcceptedVersions accepted(dir.filePath(QStringLiteral("accepted.ini")));
        PackageVerifier::Package package;
        package.name = QStringLiteral("Korvel");
        QVERIFY(PackageVerifier::check(none, QByteArray(), package, accepted, kNow).accepted());
        // A damaged key file is no key, and says so.
        QFile file(dir.filePath(QStringLiteral("PackageKey.pem")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("-----BEGIN PUBLIC KEY-----\ngarbage\n-----END PUBLIC KEY-----\n");
        file.close();
        QString error;
        QVERIFY(Install::PackageKey::load(dir.path(), &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    // The highest accepted version is remembered per package; an older one never lowers it.
    void acceptedVersionsOnlyRise()
    {
        QTemporaryDir dir;
        Install::AcceptedVersions accepted(dir.filePath(QStringLiteral("accepted.ini")));
        QVERIFY(accepted.remember(QStringLiteral("Corrin"), QStringLiteral("1.0.10")));
        QVERIFY(accepted.remember(QStringLiteral("Corrin"), QStringLiteral("1.0.9")));
        QCOMPARE(accepted.highest(QStringLiteral("Corrin")), QStringLiteral("1.0.10"));
        QCOMPARE(accepted.highest(QStringLiteral("Korvel")), QString());
        QVERIFY(Install::AcceptedVersions::compare(QStringLiteral("V1.000.0000001.12.R"),
                                                   QStringLiteral("1.000.0000001.3"))
                > 0);
    }
};

QTEST_GUILESS_MAIN(tst_PackageVerifier)
#include "tst_packageverifier.moc"
