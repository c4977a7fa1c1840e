#include <PluginManagement/PluginUpdater.h>
#include <TopToolBar/CTopToolBar.h>
#include <UpdateClient/CUpdateClient.h>
#include <Web/LoginSuccessMsg.h>

#include <Ostmark/config/CStorePaths.h>
#include <Ostmark/network/Network.h>
#include <Ostmark/network/NetworkHelper.h>
#include <Ostmark/session/AuthCenter.h>
#include <Ostmark/session/PlayToken.h>
#include <support/NetworkRecorder.h>
#include <support/PeakMemory.h>

#include <QtTest>

#include <functional>

namespace {

constexpr qint64 kMB = 1024 * 1024;

} // namespace

// Each kind of request the client makes, against a service that answers without end or with
// a body that inflates a thousandfold: the request fails, and the process's peak memory grows
// by no more than what the request may hold plus 16 MB.
class tst_AnswerMemory : public QObject
{
    Q_OBJECT

    QProcess m_service; // tests/support/hostile_service: its memory is not the client's
    QString m_base;
    QTemporaryDir m_programDir;
    NetworkRecorder m_failures;

    // Every service address answers with the body; the app store too, unless it is asked to
    // name a package whose download does.
    void configure(const QString &body, bool storeNamesPackage)
    {
        const QString base = m_base + QLatin1Char('/') + body;
        const QString store = storeNamesPackage
            ? QString(m_base + QStringLiteral("/store?body=") + body)
            : base + QStringLiteral("/store");
        QFile local(m_programDir.filePath(QStringLiteral("Localcfg.ini")));
        QVERIFY(local.open(QIODevice::WriteOnly | QIODevice::Truncate));
        local.write(
            QStringLiteral("[Web]\nAppStoreUrl=%1\nPlatformUrl=%2\n").arg(store, base).toUtf8());
    }

    bool failed(const char *requestName) const
    {
        for (const NetworkEvent &e : m_failures.events())
            if (e.kind == NetworkEvent::Error && e.name == QLatin1String(requestName))
                return true;
        return false;
    }

    // The global listener hears of a failure from the request's thread, posted separately
    // from the signal the test waits for: the two may arrive in either order.
    bool heard(const char *requestName) const
    {
        return QTest::qWaitFor([&] { return failed(requestName); }, 5000);
    }

private slots:
    void initTestCase()
    {
        m_service.start(QStringLiteral(KORVEL_TEST_BIN_DIR "/hostile_service"), QStringList());
        QVERIFY(m_service.waitForReadyRead(10000));
        m_base = QString::fromLatin1(m_service.readLine().trimmed());
        QVERIFY(m_base.startsWith(QLatin1String("http://127.0.0.1:")));
        ConfigInfo::CStorePaths::setProgramFolder(m_programDir.path());
        Common::NetworkHelper::instance()->setGlobalDealwithObj(&m_failures);
        AuthCenter::instance()->saveToken(QStringLiteral("token"));
    }

    void cleanupTestCase()
    {
        Common::NetworkHelper::instance()->setGlobalDealwithObj(nullptr);
        ConfigInfo::CStorePaths::setProgramFolder(QString());
        m_service.kill();
        m_service.waitForFinished();
    }

    void boundedWhateverTheServiceSends_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("body");
        QTest::addColumn<qint64>("held"); // what the request may hold in memory
        for (const char *body : {"chunked", "unannounced", "gzip"}) {
            QTest::addRow("version check, %s", body)
                << "version" << body << Common::Network::kDefaultMaxAnswerSize;
            QTest::addRow("app store, %s", body)
                << "store" << body << Common::Network::kDefaultMaxAnswerSize;
            // Streamed to disk up to its limit: nothing of it is held.
            QTest::addRow("plugin download, %s", body) << "plugin" << body << qint64(0);
            QTest::addRow("play tokens, %s", body)
                << "tokens" << body << Common::Network::kDefaultMaxAnswerSize;
            QTest::addRow("logo, %s", body) << "logo" << body << qint64(CTopToolBar::MaxImageBytes);
        }
    }

    void boundedWhateverTheServiceSends()
    {
        QFETCH(QString, kind);
        QFETCH(QString, body);
        QFETCH(qint64, held);
        configure(body, kind == QLatin1String("plugin"));
        // Unbounded growth shows in every try; on a machine loaded to the full, Qt's HTTP
        // thread now and then reads a few buffers ahead in one try, so the best of three counts.
        qint64 growth = -1;
        for (int attempt = 0; attempt < 3 && (growth < 0 || growth > held + 16 * kMB); ++attempt) {
            const qint64 tried = peakGrowthOfOneRequest(kind, body);
            QVERIFY2(tried >= 0, "the request did not fail, or no /proc/self memory figures");
            growth = growth < 0 ? tried : qMin(growth, tried);
        }
        QVERIFY2(growth <= held + 16 * kMB,
                 qPrintable(QStringLiteral("peak memory grew by %1 MB, allowed %2 MB")
                                .arg(double(growth) / kMB, 0, 'f', 1)
                                .arg((held + 16 * kMB) / kMB)));
    }

private:
    // Runs one request of the kind to its failure; the growth of the peak memory, or -1.
    qint64 peakGrowthOfOneRequest(const QString &kind, const QString &body)
    {
        m_failures.clear();
        // Read after the reset: memory the last try freed may leave the process in between,
        // and a figure read before it could then lie above the new peak.
        if (!PeakMemory::reset())
            return -1;
        const qint64 before = PeakMemory::current();
        if (before <= 0)
            return -1;
        const QString address = m_base + QLatin1Char('/') + body + QStringLiteral("/answer");
        bool ended = false;
        if (kind == QLatin1String("version")) {
            CUpdateClient client;
            client.queryVersion(address);
            ended = QTest::qWaitFor([&] { return failed("queryClientVersion"); }, 60000);
        } else if (kind == QLatin1String("store") || kind == QLatin1String("plugin")) {
            PluginUpdater updater;
            QSignalSpy done(&updater, &PluginUpdater::sgnPluginUpdateFailed);
            updater.requestUpdate(QStringLiteral("intercom"));
            const char *request = kind == QLatin1String("store") ? "vesk" : "plugin";
            ended = done.wait(60000) && heard(request);
        } else if (kind == QLatin1String("tokens")) {
            QSignalSpy done(PlayToken::instance(), &PlayToken::sgnGetAllTokens);
            PlayToken::instance()->requestAllPlayTokens();
            ended = done.wait(60000) && heard(PlayToken::RequestName);
        } else if (kind == QLatin1String("logo")) {
            CTopToolBar bar(nullptr);
            Web::LoginSuccessMsg login;
            login.strMethod = QStringLiteral("NotifyLoginSucc");
            login.strLogoImagePath = address;
            bar.onRPCCall(&login);
            ended = QTest::qWaitFor([&] { return failed("loadLogoInfo"); }, 60000);
        }
        const qint64 peak = PeakMemory::peak();
        if (!ended || peak <= 0)
            return -1;
        // The kernel folds each thread's page counts into the process's figures in batches, so
        // a peak may read a little below a current figure read before it: nothing grew then.
        return qMax<qint64>(0, peak - before);
    }
};

QTEST_MAIN(tst_AnswerMemory)
#include "tst_answermemory.moc"
