#include "ClientFolder.h"
#include "TestDisplay.h"

#include <support/DemoServiceProcess.h>

#include <QImage>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>

#include <signal.h>

namespace {

const int kBlock = 32; // pixels of a square compared on its own

QString uniqueType()
{
    return QStringLiteral("KorvelGl%1x%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->bounded(1000000));
}

// The mean difference of two pictures of one size over a rectangle, per channel, 0 to 255.
double meanDifference(const QImage &a, const QImage &b, const QRect &area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            sum += std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x]))
                + std::abs(qBlue(pa[x]) - qBlue(pb[x]));
    }
    return sum / (3.0 * area.width() * area.height());
}

// The largest mean difference of any square of kBlock pixels: a part drawn wrongly, missing
// or moved shows there even when the whole picture's mean hides it.
double worstBlockDifference(const QImage &a, const QImage &b, QPoint *where)
{
    double worst = 0;
    for (int y = 0; y < a.height(); y += kBlock) {
        for (int x = 0; x < a.width(); x += kBlock) {
            const QRect block = QRect(x, y, kBlock, kBlock).intersected(a.rect());
            const double difference = meanDifference(a, b, block);
            if (difference > worst) {
                worst = difference;
                *where = block.topLeft();
            }
        }
    }
    return worst;
}

// How many colours a picture's part holds: an empty or single-coloured web view has a few.
int colourCount(const QImage &image, const QRect &area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(line[x]);
    }
    return colours.size();
}

} // namespace

// The logged-in window as a user sees it, drawn the way the client chooses on this machine,
// which has no GPU (the web views drawn by Qt Quick's software scene graph into their windows),
// against the same window composed with OpenGL as Qt does by default: the same pictures of the
// window, of the message centre (a web page in a dialog of its own) over it, and of the exit
// question. The pictures go to KORVEL_SCREENSHOT_DIR when it is set.
class tst_WebComposition : public QObject
{
    Q_OBJECT

    DemoServiceProcess m_service;
    SecondServer m_server;
    // By picture, then by way of drawing; and the client's log by way of drawing.
    QMap<QString, QMap<QString, QImage>> m_pictures;
    QMap<QString, QString> m_log;

    QImage grab(const Display &display, const QString &window, const QString &name,
                const QString &folder)
    {
        const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
        QProcess import;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        import.setProcessEnvironment(env);
        import.start(QStringLiteral("import"), {QStringLiteral("-window"), window, file});
        import.waitForFinished(30000);
        QImage picture(file);
        const QString keep = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
        if (!keep.isEmpty())
            picture.save(QDir(keep).filePath(name + QStringLiteral(".png")));
        return picture.convertToFormat(QImage::Format_RGB32);
    }

    // Runs the client with the extra environment, logged in, and takes its pictures.
    void picturesOf(const QString &drawing, const QMap<QString, QString> &extra)
    {
        const Display display(m_server.display());
        ClientFolder folder(uniqueType());
        const QString base = m_service.baseUrl().toString(QUrl::StripTrailingSlash);
        folder.useDemoService(base);
        folder.setLocalConfig(QStringLiteral("Web/WebDlgUrl"),
                              QString(base + QStringLiteral("/msgcenter.html")));
        folder.setLocalConfig(QStringLiteral("Log/Enable"), true);
        QProcessEnvironment env = folder.environment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.remove(QStringLiteral("QMLSCENE_DEVICE"));
        for (auto it = extra.begin(); it != extra.end(); ++it)
            env.insert(it.key(), it.value());
        QProcess client;
        folder.start(client, QString(), env);
        const bool loggedIn = QTest::qWaitFor(
            [&] { return folder.log().contains(QStringLiteral("NotifyLoginSucc")); }, 60000);
        const QString window = loggedIn ? display.mainWindow(client.processId()) : QString();
        if (!window.isEmpty()
            && QTest::qWaitFor([&] { return display.geometry(window).size() == QSize(1440, 900); },
                               20000)) {
            // The page settles and the start animation has gone.
            QTest::qWait(3000);
            m_pictures[QStringLiteral("window")][drawing]
                = grab(display, window, drawing + QStringLiteral("-window"), folder.path());
            // The bar's message button, left of the settings and the user's picture, opens the
            // message centre; Escape closes it.
            display.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                             QStringLiteral("1166"), QStringLiteral("30"), QStringLiteral("click"),
                             QStringLiteral("1")});
            QTest::qWait(3000);
            m_pictures[QStringLiteral("centre")][drawing]
                = grab(display, QStringLiteral("root"), drawing + QStringLiteral("-message-centre"),
                       folder.path());
            display.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            // Ctrl+Q while logged in asks first, in a dialog over the window.
            display.key(window, QStringLiteral("ctrl+q"));
            QTest::qWait(2000);
            m_pictures[QStringLiteral("question")][drawing]
                = grab(display, QStringLiteral("root"), drawing + QStringLiteral("-exit-question"),
                       folder.path());
        }
        m_log[drawing] = folder.log();
        ::kill(pid_t(client.processId()), SIGKILL);
        client.waitForFinished(10000);
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
            QSKIP(
                "ImageMagick's import is needed for the screenshots: apt-get install imagemagick");
        QVERIFY2(m_server.start(QStringLiteral("1600x1000x24")), "Xvfb is needed");
        QVERIFY(m_service.start(
            {QStringLiteral("--packages"), QStringLiteral(KORVEL_BIN_DIR "/demo/packages/")}));
        picturesOf(QStringLiteral("software"), {});
        // "rhi" names Qt Quick's default scene graph: OpenGL in Qt 5.
        picturesOf(QStringLiteral("opengl"),
                   {{QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("rhi")}});
    }

    // Each way of drawing is the one the log says.
    void chosenDrawing()
    {
        QVERIFY2(m_log.value(QStringLiteral("software"))
                     .contains(QStringLiteral("web views drawn in software into the window")),
                 "no GPU here: the client draws its web views in software");
        QVERIFY(m_log.value(QStringLiteral("opengl"))
                    .contains(QStringLiteral("scene graph the environment names (rhi)")));
    }

    void samePicture_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::newRow("logged-in window") << QStringLiteral("window");
        QTest::newRow("message centre over it") << QStringLiteral("centre");
        QTest::newRow("exit question over it") << QStringLiteral("question");
    }

    void samePicture()
    {
        QFETCH(QString, picture);
        const QMap<QString, QImage> pictures = m_pictures.value(picture);
        const QImage software = pictures.value(QStringLiteral("software"));
        const QImage openGl = pictures.value(QStringLiteral("opengl"));
        QVERIFY(!software.isNull());
        QVERIFY(!openGl.isNull());
        QCOMPARE(software.size(), openGl.size());
        if (picture == QLatin1String("window")) {
            // The page is shown: below the bar, the web view holds the navigation page's text
            // and pictures, not an empty or black area.
            const int colours = colourCount(software, QRect(0, 60, 1440, 840));
            qInfo("colours in the page's part of the software-drawn window: %d", colours);
            QVERIFY(colours > 200);
        }
        const double mean = meanDifference(software, openGl, software.rect());
        QPoint where;
        const double worst = worstBlockDifference(software, openGl, &where);
        qInfo("%s, software against OpenGL: mean difference %.3f of 255, worst square of %d "
              "pixels %.2f at %d,%d",
              qPrintable(picture), mean, kBlock, worst, where.x(), where.y());
        QVERIFY(mean < 0.5);
        QVERIFY(worst < 8.0);
    }
};

QTEST_MAIN(tst_WebComposition)
#include "tst_webcomposition.moc"
