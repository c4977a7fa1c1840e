#include "ClientFolder.h"
#include "TestDisplay.h"

#include <support/DemoServiceProcess.h>

#include <QImage>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>

#include <signal.h>

namespace {

QString uniqueType()
{
    return QStringLiteral("KorvelDpi%1x%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->bounded(1000000));
}

// The toolbar's strip of a window picture: its top 60 device-independent pixels.
QImage barOf(const QImage &window, qreal scale)
{
    return window.copy(0, 0, window.width(), qRound(60 * scale))
        .convertToFormat(QImage::Format_RGB32);
}

// The mean difference of two pictures of one size, per channel, 0 to 255.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x]))
                + std::abs(qBlue(pa[x]) - qBlue(pb[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

// How much detail a picture holds: the mean squared step between neighbouring pixels.
double sharpness(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 1; x < image.width(); ++x) {
            const int step = qGray(line[x]) - qGray(line[x - 1]);
            sum += step * step;
        }
    }
    return sum / (double(image.width()) * image.height());
}

} // namespace

// The logged-in window at scale factors 1, 1.25, 1.5 and 2 on one large screen: the window
// keeps its size in device-independent pixels, its toolbar scaled down matches the toolbar at
// 1x (the same controls in the same places, none clipped), and is drawn at the screen's
// density: sharper than the 1x picture blown up. The pictures go to KORVEL_SCREENSHOT_DIR when
// it is set.
class tst_HighDpi : public QObject
{
    Q_OBJECT

    DemoServiceProcess m_service;
    SecondServer m_server;
    QImage m_bar1x;

    QImage windowAt(qreal scale)
    {
        const Display display(m_server.display());
        ClientFolder folder(uniqueType());
        const QString base = m_service.baseUrl().toString(QUrl::StripTrailingSlash);
        folder.useDemoService(base);
        QProcessEnvironment env = folder.environment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        folder.setLocalConfig(QStringLiteral("Log/Enable"), true);
        folder.setLocalConfig(QStringLiteral("Log/Enable"), true);
        QProcess client;
        folder.start(client, QString(), env);
        QTest::qWaitFor([&] { return folder.log().contains(QStringLiteral("NotifyLoginSucc")); },
                        60000);
        const QString window = display.mainWindow(client.processId());
        QImage picture;
        if (!window.isEmpty()) {
            const QSize expected(qRound(1440 * scale), qRound(900 * scale));
            QTest::qWaitFor([&] { return display.geometry(window).size() == expected; }, 20000);
            // The page settles and the start animation has gone.
            QTest::qWait(3000);
            const QString file = QDir(folder.path()).filePath(QStringLiteral("window.png"));
            QProcess import;
            QProcessEnvironment importEnv = QProcessEnvironment::systemEnvironment();
            importEnv.insert(QStringLiteral("DISPLAY"), display.name());
            import.setProcessEnvironment(importEnv);
            import.start(QStringLiteral("import"), {QStringLiteral("-window"), window, file});
            import.waitForFinished(30000);
            picture.load(file);
            const QString keep = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
            if (!keep.isEmpty())
                picture.save(QDir(keep).filePath(QStringLiteral("window-%1x.png").arg(scale)));
        }
        ::kill(pid_t(client.processId()), SIGKILL);
        client.waitForFinished(10000);
        return picture;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
            QSKIP(
                "ImageMagick's import is needed for the screenshots: apt-get install imagemagick");
        QVERIFY2(m_server.start(QStringLiteral("3000x1900x24")), "Xvfb is needed");
        QVERIFY(m_service.start(
            {QStringLiteral("--packages"), QStringLiteral(KORVEL_BIN_DIR "/demo/packages/")}));
        m_bar1x = barOf(windowAt(1), 1);
        QVERIFY(!m_bar1x.isNull());
    }

    void scaled_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1.25") << 1.25;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }

    void scaled()
    {
        QFETCH(qreal, scale);
        const QImage window = windowAt(scale);
        QVERIFY(!window.isNull());
        QCOMPARE(window.size(), QSize(qRound(1440 * scale), qRound(900 * scale)));
        const QImage bar = barOf(window, scale);
        // Brought back to 1x, the same bar: a control missing, moved or cut would differ by
        // far more than the antialiasing does.
        const QImage down
            = bar.scaled(m_bar1x.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double difference = meanDifference(down, m_bar1x);
        qInfo("bar at %.2fx brought to 1x differs from the 1x bar by %.2f of 255", scale,
              difference);
        QVERIFY(difference < 6.0);
        // Drawn at the density, not blown up from 1x.
        const QImage blownUp
            = m_bar1x.scaled(bar.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double own = sharpness(bar);
        const double blown = sharpness(blownUp);
        qInfo("detail at %.2fx: drawn %.1f, blown up from 1x %.1f", scale, own, blown);
        QVERIFY(own > blown * 1.15);
    }
};

QTEST_MAIN(tst_HighDpi)
#include "tst_highdpi.moc"
