#include "RecordingWebViewImp.h"

#include <Ostmark/config/CStorePaths.h>
#include <Ostmark/session/AuthCenter.h>
#include <Web/CWebViewBase.h>
#include <Web/SecretMask.h>
#include <lumo/DPrintLog.h>

#include <QtTest>

class tst_SecretMask : public QObject
{
    Q_OBJECT

private slots:
    void maskJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("password") << "{\"userName\":\"bob\",\"password\":\"s3cr\\\"et\"}"
                                  << "{\"userName\":\"bob\",\"password\":\"***\"}";
        QTest::newRow("tokens and salt, nested")
            << "{\"a\":{\"token\":\"t1\",\"qrToken\":\"t2\"},\"salt\":\"x\"}"
            << "{\"a\":{\"token\":\"***\",\"qrToken\":\"***\"},\"salt\":\"***\"}";
        QTest::newRow("spaced") << "{ \"token\" : \"t1\" }"
                                << "{ \"token\" : \"***\" }";
        QTest::newRow("look-alike keys stay") << "{\"tokenType\":\"bearer\",\"mytoken\":\"v\"}"
                                              << "{\"tokenType\":\"bearer\",\"mytoken\":\"v\"}";
        QTest::newRow("null stays") << "{\"token\":null}"
                                    << "{\"token\":null}";
        QTest::newRow("number, object and array")
            << "{\"password\":123456,\"salt\":{\"token\":\"t\"},\"token\":[\"a\"]}"
            << "{\"password\":\"***\",\"salt\":\"***\",\"token\":\"***\"}";
        QTest::newRow("inside arrays") << "[{\"token\":\"t1\"},[{\"salt\":\"s\"}]]"
                                       << "[{\"token\":\"***\"},[{\"salt\":\"***\"}]]";
        QTest::newRow("escaped key") << "{\"pass\\u0077ord\":\"pw\"}"
                                     << "{\"pass\\u0077ord\":\"***\"}";
        QTest::newRow("key after a byte-order mark")
            << QStringLiteral("{\"\uFEFFpassword\":\"pw\"}")
            << QStringLiteral("{\"\uFEFFpassword\":\"***\"}");
        const QString longSecret(30000, QLatin1Char('s'));
        QTest::newRow("30 000 characters")
            << QStringLiteral("{\"password\":\"%1\",\"userName\":\"bob\"}").arg(longSecret)
            << QStringLiteral("{\"password\":\"***\",\"userName\":\"bob\"}");
        // Fails closed: what cannot be read is masked whole.
        QTest::newRow("not JSON") << "password: pw-1"
                                  << "*** (14 characters, not shown)";
        QTest::newRow("cut off") << "{\"password\":\"pw-1"
                                 << "*** (17 characters, not shown)";
        QTest::newRow("repeated key") << "{\"token\":null,\"token\":\"t\"}"
                                      << "*** (26 characters, not shown)";
        const QString huge = QStringLiteral("{\"a\":\"%1\"}")
                                 .arg(QString(Web::SecretMask::kMaxMaskedChars, QLatin1Char('x')));
        QTest::newRow("longer than the masking looks into")
            << huge << QStringLiteral("*** (%1 characters, not shown)").arg(huge.size());
    }

    void maskJson()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(Web::SecretMask::maskJson(text), masked);
    }

    // What the page sends at login passes the log with the secrets masked.
    // A log record shows the start of a long text and its length.
    void logShowsTheStartOfLongTexts()
    {
        const QString call = QStringLiteral("{\"method\":\"x\",\"params\":{\"pad\":\"%1\"}}")
                                 .arg(QString(3 * 1024 * 1024, QLatin1Char('p')));
        const QString logged = Web::SecretMask::forLog(call);
        QVERIFY(logged.size() < 2200);
        QVERIFY(logged.startsWith(QStringLiteral("{\"method\":\"x\",\"params\":{\"pad\":\"ppp")));
        QVERIFY(logged.endsWith(QStringLiteral("... (%1 characters)").arg(call.size())));
        QCOMPARE(Web::SecretMask::forLog(QStringLiteral("{}")), QStringLiteral("{}"));
        const QString method(5000, QLatin1Char('m'));
        QVERIFY(Web::SecretMask::excerpt(method).endsWith(QStringLiteral("... (5000 characters)")));
        // A pair of surrogates is not cut in two.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString pairs = QString(2047, QLatin1Char('a')) + emoji + emoji;
        QVERIFY(Web::SecretMask::excerpt(pairs).startsWith(QString(2047, QLatin1Char('a'))
                                                           + QStringLiteral("...")));
    }

    // Page calls of a few megabytes leave a few lines in the log, not their content.
    void largeCallsLeaveShortRecords()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ConfigInfo::CStorePaths::setProgramFolder(dir.path());
        ConfigInfo::CStorePaths::setUserStoreFolder(dir.filePath(QStringLiteral("user")));
        const QString logFile = dir.filePath(QStringLiteral("log/large"));
        QVERIFY(lumo::DPrintLog::instance()->SetFile(logFile.toLocal8Bit().constData()));
        {
            auto *imp = new RecordingWebViewImp(QStringLiteral("Main"));
            Web::CWebViewBase view(QStringLiteral("Main"), imp);
            const QString pad(3 * 1024 * 1024, QLatin1Char('p'));
            for (const QString &call :
                 {QStringLiteral("{\"method\":\"Unknown\",\"params\":{\"pad\":\"%1\"}}").arg(pad),
                  QStringLiteral("{\"method\":\"Broken\" %1").arg(pad),
                  QStringLiteral("{\"method\":\"%1\",\"params\":{}}").arg(pad),
                  QStringLiteral("{\"method\":\"Big\",\"params\":{\"pad\":\"%1%1\"}}").arg(pad)})
                view.onRPCCall(call);
            view.onRPCCall(QStringLiteral("{\"method\":\"CloseApp\",\"params\":{}}"));
            QTRY_VERIFY(!AuthCenter::instance()->isClientLogined());
        }
        lumo::DPrintLog::instance()->Flush();
        QVERIFY(QFileInfo(logFile).size() > 0);
        QVERIFY2(QFileInfo(logFile).size() < 64 * 1024,
                 qPrintable(QString::number(QFileInfo(logFile).size())));
        ConfigInfo::CStorePaths::setProgramFolder(QString());
        ConfigInfo::CStorePaths::setUserStoreFolder(QString());
    }

    void loginLeavesNoSecretInTheLog()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ConfigInfo::CStorePaths::setProgramFolder(dir.path());
        ConfigInfo::CStorePaths::setUserStoreFolder(dir.filePath(QStringLiteral("user")));
        const QString logFile = dir.filePath(QStringLiteral("log/run"));
        QVERIFY(lumo::DPrintLog::instance()->SetFile(logFile.toLocal8Bit().constData()));
        {
            auto *imp = new RecordingWebViewImp(QStringLiteral("Main"));
            Web::CWebViewBase view(QStringLiteral("Main"), imp);
            view.onRPCCall(QStringLiteral("{\"method\":\"LoginUserInfo\",\"params\":{\"userName\":"
                                          "\"bob\",\"password\":\"pw-SECRET-1\"}}"));
            view.onRPCCall(QStringLiteral(
                "{\"method\":\"NotifyLoginSucc\",\"params\":{\"userName\":\"bob\",\"token\":\"tok-"
                "SECRET-2\",\"qrToken\":\"qr-SECRET-3\",\"salt\":\"salt-SECRET-4\"}}"));
            view.onRPCCall(QStringLiteral("{\"method\":\"Broken\",\"password\":\"pw-SECRET-5\"}"));
            view.onRPCCall(
                QStringLiteral("{\"method\":\"LoginUserInfo\",\"params\":{\"password\":\"")
                + QString(30000, QLatin1Char('S')) + QStringLiteral("SECRET-6\"}}"));
            QTRY_VERIFY(AuthCenter::instance()->isClientLogined());
        }
        lumo::DPrintLog::instance()->Flush();
        QFile file(logFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray log = file.readAll();
        QVERIFY(log.contains("LoginUserInfo"));
        QVERIFY(log.contains("saveUserInfo token [tok-***]"));
        QVERIFY2(!log.contains("SECRET"), log.constData());
        ConfigInfo::CStorePaths::setProgramFolder(QString());
        ConfigInfo::CStorePaths::setUserStoreFolder(QString());
    }
};

QTEST_MAIN(tst_SecretMask)
#include "tst_secretmask.moc"
