/*
 * Data-driven Qt tests for the choices a client makes at start-up: the OpenGL attribute and
 * software-library renames, high-DPI scaling, resource, log, crash-report and web-cache folders,
 * which leftover processes to end, where to restore the window, the window-system platform and the
 * scene-graph backend. Most tests pair a _data slot, whose rows QTest feeds one at a time, with a
 * slot that fetches the same columns by name and compares one static decision call with the
 * expected value. Tests that touch files work inside a QTemporaryDir, which deletes the folder and
 * its contents when it goes out of scope. The environmentOf helper builds the process environments
 * used by the platform and scene-graph tests.
 */
#include <shell/HighDpiChoice.h>
#include <shell/LeftoverProcesses.h>
#include <shell/OpenGlChoice.h>
#include <shell/PlatformChoice.h>
#include <shell/SceneGraphChoice.h>
#include <shell/StartupFolders.h>
#include <shell/WindowPlacement.h>

#include <os/OsOpenGL.h>

#include <QtTest>

using Move = OpenGlChoice::LibraryMove;

namespace {

// An environment of NAME=value entries.
QProcessEnvironment environmentOf(const QStringList &entries)
{
    // Each entry is split at its first '='. Section 0 is the name, and section 1 with no end index
    // runs to the end of the string, so a value may itself contain '='. "QT_QUICK_BACKEND="
    // inserts the name with an empty value, which is not the same as leaving the name out.
    QProcessEnvironment env;
    for (const QString &entry : entries)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    return env;
}

} // namespace
// Registers LibraryMove with Qt's meta-type system so QVariant, and therefore a QTest column, can
// hold it.
Q_DECLARE_METATYPE(Move)

class tst_StartupDecisions : public QObject
{
    Q_OBJECT

private slots:
    // Decision and its effect on real files: which of the two library names exists after.
    void openGl_data()
    {
        // use is the incoming attribute number, with -1 meaning none. The "Before" columns say
        // which of the two library files exist beforehand. The last four columns are the expected
        // attribute, shader-cache flag and files afterwards.
        QTest::addColumn<int>("use");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("windows7");
        QTest::addColumn<bool>("libraryBefore");
        QTest::addColumn<bool>("backupBefore");
        QTest::addColumn<int>("attribute");
        QTest::addColumn<bool>("noShaderCache");
        QTest::addColumn<bool>("libraryAfter");
        QTest::addColumn<bool>("backupAfter");

        // Stored as an int because the attribute columns are ints.
        const int sw = Qt::AA_UseSoftwareOpenGL;
        // The leading version here is 4. Even with use=15, the attribute becomes software OpenGL
        // and the shader disk cache is disabled. The -bak file is renamed back, so afterwards only
        // the library name exists.
        QTest::newRow("4.x driver forces software, restores -bak")
            << 15 << QByteArray("4.6 (Compatibility Profile) Mesa 22.3.6") << false << false << true
            << sw << true << true << false;
        QTest::newRow("3.x driver forces software even with use=15")
            << 15 << QByteArray("3.3 Mesa") << false << false << true << sw << true << true
            << false;
        // With use absent, the attribute stays -1, but on Windows 7 a 4.x driver still moves the
        // library aside: before, only the library exists; after, only the backup.
        QTest::newRow("4.x on Windows 7, use absent: moved aside")
            << -1 << QByteArray("4.5.0 NVIDIA") << true << true << false << -1 << true << false
            << true;
        // The only two rows that expect the shader-cache flag to be false both keep use=15 with an
        // old driver and move the library aside.
        QTest::newRow("use=15 with an old driver: moved aside, no shader flag")
            << 15 << QByteArray("2.1 Mesa") << false << true << false << 15 << false << false
            << true;
        // Both files exist beforehand. Afterwards only the backup is left, and the check in openGl
        // shows that it now holds the former library ("current"), not the old backup.
        QTest::newRow("use=15, old library backup replaced")
            << 15 << QByteArray("1.4") << false << true << true << 15 << false << false << true;
        QTest::newRow("old driver, use absent: restored")
            << -1 << QByteArray("2.1") << false << false << true << -1 << true << true << false;
        // An empty version string gives a leading version of 0 (see leadingVersion_data), which is
        // handled like an old driver: the backup is restored.
        QTest::newRow("no context: v is 0, restored")
            << -1 << QByteArray() << false << false << true << -1 << true << true << false;
        QTest::newRow("use=17 with a 4.x driver on Windows 7")
            << 17 << QByteArray("4.6") << true << false << true << sw << true << true << false;
        QTest::newRow("5.x driver, use absent: moved aside")
            << -1 << QByteArray("5.0") << false << true << false << -1 << true << false << true;
        // Same expectations as the "old driver, use absent" row, so 9999 is handled exactly like
        // -1.
        QTest::newRow("a number that is no attribute counts as absent")
            << 9999 << QByteArray("2.1") << false << false << true << -1 << true << true << false;
    }

    void openGl()
    {
        QFETCH(int, use);
        QFETCH(QByteArray, version);
        QFETCH(bool, windows7);
        QFETCH(bool, libraryBefore);
        QFETCH(bool, backupBefore);
        QFETCH(int, attribute);
        QFETCH(bool, noShaderCache);
        QFETCH(bool, libraryAfter);
        QFETCH(bool, backupAfter);

        // Gives each row its own empty folder, so applyLibraryMove renames only files this row
        // created.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString library = dir.filePath(OpenGlChoice::softwareLibraryName());
        const QString backup = dir.filePath(OpenGlChoice::softwareLibraryBackupName());
        // Returns true only if the file opened and every byte was written. The two contents let
        // the test tell afterwards which file ended up under the backup name.
        auto touch = [](const QString &path, const QByteArray &content) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
        };
        if (libraryBefore)
            QVERIFY(touch(library, "current"));
        if (backupBefore)
            QVERIFY(touch(backup, "old backup"));

        // decide only computes the choice. applyLibraryMove then performs the renames inside the
        // given folder, so the attribute checks come before any file changes.
        const OpenGlChoice choice = OpenGlChoice::decide(use, version, windows7);
        QCOMPARE(choice.attribute, attribute);
        QCOMPARE(choice.disableShaderDiskCache, noShaderCache);
        choice.applyLibraryMove(dir.path());
        QCOMPARE(QFile::exists(library), libraryAfter);
        QCOMPARE(QFile::exists(backup), backupAfter);
        // Only rows where the library existed and a backup remains can show which file was moved
        // aside.
        if (libraryBefore && backupAfter) {
            // What was moved aside is the library that was in use, not the older backup.
            QFile f(backup);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("current"));
        }
    }

    void leadingVersion_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("number");
        // Per these rows, only the digits at the very start count: "4.6 …" gives 4 and "10.1"
        // gives 10. Text that starts with a letter, such as "OpenGL ES 3.2", gives 0, as does
        // empty input.
        QTest::newRow("mesa") << QByteArray("4.6 (Compatibility Profile) Mesa 22.3.6") << 4;
        QTest::newRow("two digits") << QByteArray("10.1") << 10;
        QTest::newRow("es prefix") << QByteArray("OpenGL ES 3.2") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void leadingVersion()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, number);
        QCOMPARE(OpenGlChoice::leadingVersion(text), number);
    }

    void highDpi_data()
    {
        QTest::addColumn<int>("pixelWidth");
        QTest::addColumn<int>("pixelHeight");
        QTest::addColumn<int>("logicalWidth");
        QTest::addColumn<bool>("scaled");
        // The row names show the logical height as pixel height × logicalWidth / pixelWidth, e.g.
        // 2160 × 2560 / 3840 = 1440. The rows expect true for 2560×1440, 1920×1080 and exactly
        // 1280×800, false for 960×600 and for 1366×768 (under 800 high), and false when
        // logicalWidth is 0.
        QTest::newRow("4k at 150%: 2560x1440 logical") << 3840 << 2160 << 2560 << true;
        QTest::newRow("1080p unscaled") << 1920 << 1080 << 1920 << true;
        QTest::newRow("1920x1200 at 200%: 960x600 logical") << 1920 << 1200 << 960 << false;
        QTest::newRow("1366x768 unscaled is below 800 high") << 1366 << 768 << 1366 << false;
        QTest::newRow("exactly 1280x800") << 1280 << 800 << 1280 << true;
        QTest::newRow("no monitor rectangle") << 1920 << 1080 << 0 << false;
    }

    void highDpi()
    {
        QFETCH(int, pixelWidth);
        QFETCH(int, pixelHeight);
        QFETCH(int, logicalWidth);
        QFETCH(bool, scaled);
        QCOMPARE(HighDpiChoice::decide(os::DisplayMode {pixelWidth, pixelHeight, logicalWidth}),
                 scaled);
        // With no display mode at all, scaling is never chosen. This is checked again on every
        // row.
        QVERIFY(!HighDpiChoice::decide(std::nullopt));
    }

    void resourceFolders()
    {
        // Three cases share one folder: empty input, an existing absolute folder, and a relative
        // name.
        QTemporaryDir dir;
        // Empty: the default below the program folder, created.
        const QString record = StartupFolders::resolveResourceFolder(QString(), dir.path(),
                                                                     QStringLiteral("/Record"));
        // The suffix carries its own leading slash and is appended to the program folder as plain
        // text.
        QCOMPARE(record, dir.path() + QStringLiteral("/Record"));
        QVERIFY(QFileInfo(record).isDir());
        // Existing: kept as it is, content and all.
        const QString mine = dir.filePath(QStringLiteral("mine"));
        // The folder and the file inside it show that an existing choice is returned unchanged and
        // left untouched.
        QVERIFY(QDir().mkdir(mine));
        QFile keep(mine + QStringLiteral("/keep.dav"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        QCOMPARE(StartupFolders::resolveResourceFolder(mine, dir.path(), QStringLiteral("/Record")),
                 mine);
        QVERIFY(QFile::exists(mine + QStringLiteral("/keep.dav")));
        // Relative: never a folder below wherever the current folder is; the default instead.
        const QString current = QDir::currentPath();
        // The current folder is moved into the temporary folder, so a relative "Pictures" resolved
        // against it would appear there, where the check below would see it.
        QVERIFY(QDir::setCurrent(dir.path()));
        QCOMPARE(StartupFolders::resolveResourceFolder(QStringLiteral("Pictures"), dir.path(),
                                                       QStringLiteral("/Record")),
                 dir.path() + QStringLiteral("/Record"));
        // Puts the current folder back before checking, so the tests that follow run from the
        // original one.
        QVERIFY(QDir::setCurrent(current));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Pictures"))));
    }

    void emptyFolderKeepsTheFolder()
    {
        QTemporaryDir dir;
        const QString tmp = dir.filePath(QStringLiteral("tmp"));
        // A plain file, a hidden file and a file two levels down, so the check covers hidden
        // entries and subfolders.
        QVERIFY(QDir().mkpath(tmp + QStringLiteral("/sub/deeper")));
        for (const QString &name : {QStringLiteral("/a.txt"), QStringLiteral("/.hidden"),
                                    QStringLiteral("/sub/deeper/b")}) {
            QFile f(tmp + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        StartupFolders::emptyFolder(tmp);
        QVERIFY(QFileInfo(tmp).isDir());
        // The filter includes hidden entries, so even ".hidden" must be gone, while the folder
        // itself must still exist.
        QVERIFY(QDir(tmp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // Thirty reports of a crashing client, one a day: the oldest go until the rest fit.
    void crashReportsStayBounded()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDateTime now = QDateTime::currentDateTime();
        // Each report is a tenth of the limit, so exactly ten of the thirty fit.
        const qint64 size = StartupFolders::kCrashReportBytes / 10;
        for (int day = 1; day <= 30; ++day) {
            QFile report(
                dir.filePath(QStringLiteral("crash-%1.txt").arg(day, 2, 10, QLatin1Char('0'))));
            QVERIFY(report.open(QIODevice::WriteOnly));
            QVERIFY(report.resize(size));
            // Report N is N days old, so crash-01 is the newest. Because 01–10 are expected to
            // remain, the twenty oldest by modification time are the ones removed.
            QVERIFY(report.setFileTime(now.addDays(-day), QFileDevice::FileModificationTime));
        }
        StartupFolders::boundCrashReports(dir.path());
        const QFileInfoList left = QDir(dir.path()).entryInfoList(QDir::Files, QDir::Name);
        qint64 total = 0;
        for (const QFileInfo &info : left)
            total += info.size();
        QVERIFY(total <= StartupFolders::kCrashReportBytes);
        QCOMPARE(left.size(), 10);
        QCOMPARE(left.first().fileName(), QStringLiteral("crash-01.txt"));
        QCOMPARE(left.last().fileName(), QStringLiteral("crash-10.txt"));
    }

    void logFileName()
    {
        // Hours, minutes and seconds are zero-padded to two digits and joined by '-' under a
        // "log/" prefix.
        QCOMPARE(StartupFolders::logFileName(QTime(9, 5, 7)), QStringLiteral("log/09-05-07"));
    }

    void webCacheOnlyBelowTheDataFolder()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("data"));
        // The cache lives two levels below the data folder, with a file inside it that shows
        // whether anything was deleted.
        const QString cache = root + QStringLiteral("/KorvelArden/cache");
        QVERIFY(QDir().mkpath(cache + QStringLiteral("/Cache")));
        QFile f(cache + QStringLiteral("/Cache/index"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        // Each refused call must return false: the filesystem root, the home folder, the data
        // folder itself, and a path that ".." takes back above the data folder.
        QVERIFY(!StartupFolders::clearWebCache(QStringLiteral("/"), root));
        QVERIFY(!StartupFolders::clearWebCache(QDir::homePath(), root));
        QVERIFY(!StartupFolders::clearWebCache(root, root));
        QVERIFY(!StartupFolders::clearWebCache(root + QStringLiteral("/../data/.."), root));
        // "KorvelArden" begins with the text "Korvel", yet the cache is not below data/Korvel. A
        // plain string-prefix test would wrongly accept this.
        QVERIFY(!StartupFolders::clearWebCache(root + QStringLiteral("/KorvelArden/cache"),
                                               root + QStringLiteral("/Korvel")));
        // None of the refused calls removed anything.
        QVERIFY(QFile::exists(cache + QStringLiteral("/Cache/index")));

        QString windowsStyle = cache;
        windowsStyle.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // The same cache path written with backslashes is accepted: the cache folder is removed
        // and the data folder stays.
        QVERIFY(StartupFolders::clearWebCache(windowsStyle, root));
        QVERIFY(!QFileInfo::exists(cache));
        QVERIFY(QFileInfo(root).isDir());
    }

    // What a start ends: only the user's own processes of its own folder, and of those no
    // helper that a running client still uses.
    void leftoverProcesses_data()
    {
        // Each process: "pid parent folder name own", folder "here" or "elsewhere".
        QTest::addColumn<QStringList>("processes");
        QTest::addColumn<QList<qint64>>("ended");
        // Process 100 is the client that is starting. It matches the pid passed to
        // LeftoverProcesses and never appears among the ended processes.
        const QString self = QStringLiteral("100 1 here Korvel own");
        QTest::newRow("nothing else") << QStringList {self} << QList<qint64>();
        // The other client and its helper child are both ended, listed in input order.
        QTest::newRow("another client of this folder, and its helper")
            << QStringList {self, "200 1 here Korvel own", "201 200 here ZoMessageNotify own"}
            << QList<qint64> {200, 201};
        // A helper whose parent is pid 1, not a client, is ended.
        QTest::newRow("an orphaned helper")
            << QStringList {self, "300 1 here ZoMessageNotify own"} << QList<qint64> {300};
        // The helper started by this client (parent 100) is kept.
        QTest::newRow("the helper of this client")
            << QStringList {self, "301 100 here ZoMessageNotify own"} << QList<qint64>();
        // A helper in this folder is kept while its parent is a client running from another
        // folder.
        QTest::newRow("a helper used by a client of another folder")
            << QStringList {self, "400 1 elsewhere Korvel own", "401 400 here ZoMessageNotify own"}
            << QList<qint64>();
        QTest::newRow("another user's client and helper")
            << QStringList {self, "500 1 here Korvel other", "501 1 here ZoMessageNotify other"}
            << QList<qint64>();
        QTest::newRow("the same names in another folder")
            << QStringList {self, "600 1 elsewhere Korvel own",
                            "601 1 elsewhere ZoMessageNotify own"}
            << QList<qint64>();
        // Only the client and helper names are targets; other programs in the same folder stay.
        QTest::newRow("other programs of this folder")
            << QStringList {self, "700 1 here Update own", "701 1 here Wardel own"}
            << QList<qint64>();
    }

    void leftoverProcesses()
    {
        QFETCH(QStringList, processes);
        QFETCH(QList<qint64>, ended);
        QTemporaryDir root;
        // Creates every executable in both folders, so each exePath built below names a file that
        // exists.
        for (const char *folder : {"here", "elsewhere"}) {
            QVERIFY(QDir(root.path()).mkdir(QLatin1String(folder)));
            for (const char *name : {"Korvel", "ZoMessageNotify", "Update", "Wardel"}) {
                QFile file(root.filePath(
                    QStringLiteral("%1/%2").arg(QLatin1String(folder), QLatin1String(name))));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        QList<os::ProcessEntry> entries;
        for (const QString &text : processes) {
            const QStringList part = text.split(QLatin1Char(' '));
            os::ProcessEntry entry;
            entry.pid = part.at(0).toLongLong();
            entry.parentPid = part.at(1).toLongLong();
            entry.exeName = part.at(3);
            // Another user's executable path is not always known; here it is.
            entry.exePath = root.filePath(part.at(2) + QLatin1Char('/') + part.at(3));
            entry.ownedByCurrentUser = part.at(4) == QLatin1String("own");
            entries << entry;
        }
        // The arguments are this client's folder, the client and helper executable names, and this
        // client's own pid.
        const LeftoverProcesses leftovers(root.filePath(QStringLiteral("here")),
                                          QStringLiteral("Korvel"),
                                          QStringLiteral("ZoMessageNotify"), 100);
        QList<qint64> chosen;
        for (const os::ProcessEntry &entry : leftovers.choose(entries))
            chosen << entry.pid;
        // Comparing lists checks the order of the chosen processes as well as which ones were
        // chosen.
        QCOMPARE(chosen, ended);
    }

    // Where the window starts: the saved place while it is still on its screen, otherwise
    // nothing (the caller centres the window at its initial size).
    void windowPlacement_data()
    {
        QTest::addColumn<QString>("savedScreen");
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("restored"); // null: centred
        const QRect saved(300, 120, 1440, 900);
        // The two screens sit side by side: DP-1 covers x 0–1920 and HDMI-1 covers x 1920–4480.
        QTest::newRow("same screen") << "DP-1" << saved << saved;
        QTest::newRow("second screen, right of the first")
            << "HDMI-1" << QRect(2200, 100, 1440, 900) << QRect(2200, 100, 1440, 900);
        // The window's right edge is at x 240, and its top at y 40 lies inside DP-1, so enough of
        // the top edge stays on screen.
        QTest::newRow("partly off, the bar within reach")
            << "DP-1" << QRect(-1200, 40, 1440, 900) << QRect(-1200, 40, 1440, 900);
        QTest::newRow("screen gone") << "DP-2" << saved << QRect();
        // A 2000-wide window cannot fit on the 1920-wide DP-1.
        QTest::newRow("screen now smaller than the window")
            << "DP-1" << QRect(0, 0, 2000, 900) << QRect();
        QTest::newRow("off every screen") << "DP-1" << QRect(4000, 3000, 1440, 900) << QRect();
        QTest::newRow("bar above the screen") << "DP-1" << QRect(300, -200, 1440, 900) << QRect();
        // Only x 1900–1920, 20 pixels of the top edge, lie on DP-1. The window overlaps HDMI-1,
        // but that is not its saved screen.
        QTest::newRow("a sliver of the bar") << "DP-1" << QRect(1900, 100, 1440, 900) << QRect();
        QTest::newRow("nothing saved") << "" << QRect() << QRect();
    }

    void windowPlacement()
    {
        QFETCH(QString, savedScreen);
        QFETCH(QRect, saved);
        QFETCH(QRect, restored);
        const QList<WindowPlacement::Screen> screens {
            {QStringLiteral("DP-1"), QRect(0, 0, 1920, 1050)},
            {QStringLiteral("HDMI-1"), QRect(1920, 0, 2560, 1400)}};
        QTemporaryDir dir;
        QSettings store(dir.filePath(QStringLiteral("user.ini")), QSettings::IniFormat);
        WindowPlacement placement;
        placement.screenName = savedScreen;
        placement.geometry = saved;
        // maximized is always set to true, so the check after reading shows whether anything was
        // actually stored.
        placement.maximized = true;
        // An empty screen name stands for a store with nothing saved, as on a first start.
        if (!savedScreen.isEmpty())
            placement.write(store);
        const WindowPlacement read = WindowPlacement::read(store);
        QCOMPARE(read.maximized, !savedScreen.isEmpty());
        // value_or turns "no place to restore" into a null QRect, matching the column's null value
        // for centred.
        QCOMPARE(read.restorableGeometry(screens).value_or(QRect()), restored);
    }

    // The window system: native Wayland in a Wayland session, X11 left alone, and a platform
    // the user named always wins.
    void platform_data()
    {
        QTest::addColumn<QStringList>("environment"); // NAME=value
        QTest::addColumn<QByteArray>("platform"); // empty: Qt's own choice
        QTest::newRow("X11 session")
            << QStringList {"XDG_SESSION_TYPE=x11", "DISPLAY=:0"} << QByteArray();
        // "wayland;xcb" is a list Qt's platform loader tries in order, so xcb is used if Wayland
        // fails.
        QTest::newRow("Wayland session with XWayland")
            << QStringList {"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
            << QByteArray("wayland;xcb");
        // A Wayland socket name is enough even without XDG_SESSION_TYPE.
        QTest::newRow("Wayland without X")
            << QStringList {"WAYLAND_DISPLAY=wayland-1"} << QByteArray("wayland;xcb");
        // An X11 session type outweighs a Wayland socket from a nested compositor.
        QTest::newRow("nested compositor in an X11 session")
            << QStringList {"XDG_SESSION_TYPE=x11", "WAYLAND_DISPLAY=wayland-1", "DISPLAY=:0"}
            << QByteArray();
        QTest::newRow("Wayland session, no socket named")
            << QStringList {"XDG_SESSION_TYPE=wayland", "DISPLAY=:0"} << QByteArray();
        // A QT_QPA_PLATFORM set by the user leads to no choice, so the user's platform stands.
        QTest::newRow("the user's platform")
            << QStringList {"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=wayland-0",
                            "QT_QPA_PLATFORM=xcb"}
            << QByteArray();
    }

    void platform()
    {
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, platform);
        const QProcessEnvironment env = environmentOf(environment);
        QCOMPARE(PlatformChoice::decide(env), platform);
    }

    // Software drawing of the web views wherever OpenGL itself is drawn in software; a scene
    // graph the user named stands.
    void sceneGraph_data()
    {
        QTest::addColumn<bool>("contextMade");
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("qtSoftwareOpenGl");
        QTest::addColumn<QStringList>("environment"); // NAME=value
        QTest::addColumn<bool>("software");
        // Renderer strings of software rasterisers. Each one alone leads to software drawing.
        const QByteArray llvmpipe("llvmpipe (LLVM 15.0.6, 256 bits)");
        QTest::newRow("Mesa llvmpipe") << true << llvmpipe << false << QStringList() << true;
        QTest::newRow("Mesa softpipe")
            << true << QByteArray("softpipe") << false << QStringList() << true;
        QTest::newRow("SwiftShader")
            << true << QByteArray("Google SwiftShader") << false << QStringList() << true;
        QTest::newRow("Windows' basic display driver")
            << true << QByteArray("Microsoft Basic Render Driver") << false << QStringList()
            << true;
        QTest::newRow("a GPU") << true << QByteArray("AMD Radeon RX 6600 (radeonsi, navi23)")
                               << false << QStringList() << false;
        // A real GPU is still drawn in software when Qt itself runs on software OpenGL.
        QTest::newRow("a GPU, Qt on its software OpenGL")
            << true << QByteArray("NVIDIA GeForce GTX 1650/PCIe/SSE2") << true << QStringList()
            << true;
        // No OpenGL context at all also leads to software.
        QTest::newRow("no OpenGL context")
            << false << QByteArray() << false << QStringList() << true;
        // Any named scene graph, through either variable, keeps the choice away from software.
        QTest::newRow("llvmpipe, the user names OpenGL")
            << true << llvmpipe << false << QStringList {"QT_QUICK_BACKEND=rhi"} << false;
        QTest::newRow("llvmpipe, the user names a device")
            << true << llvmpipe << false << QStringList {"QMLSCENE_DEVICE=softwarecontext"}
            << false;
        // An empty value counts as not named, which is why environmentOf keeps empty values rather
        // than dropping them.
        QTest::newRow("llvmpipe, an empty name is none")
            << true << llvmpipe << false << QStringList {"QT_QUICK_BACKEND="} << true;
    }

    void sceneGraph()
    {
        QFETCH(bool, contextMade);
        QFETCH(QByteArray, renderer);
        QFETCH(bool, qtSoftwareOpenGl);
        QFETCH(QStringList, environment);
        QFETCH(bool, software);
        // Only the two fields this decision reads are set; all other fields keep their defaults.
        os::GlDriverStrings gl;
        gl.contextMade = contextMade;
        gl.renderer = renderer;
        const QProcessEnvironment env = environmentOf(environment);
        QCOMPARE(SceneGraphChoice::decide(gl, qtSoftwareOpenGl, env)
                     == SceneGraphChoice::Backend::Software,
                 software);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_StartupDecisions)
#include "tst_startupdecisions.moc"
