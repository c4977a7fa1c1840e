#include "StartupSequence.h"

#include "HighDpiChoice.h"
#include "LeftoverProcesses.h"
#include "OpenGlChoice.h"
#include "PlatformChoice.h"
#include "SceneGraphChoice.h"
#include "StartupFolders.h"
#include "StartupIntegrity.h"
#include "TarnRetailClient.h"

#include <Ostmark/config/CConfig.h>
#include <Ostmark/config/CLocalConfig.h>
#include <Ostmark/network/ProxyCredentials.h>
#include <Ostmark/network/ProxySetting.h>
#include <ZoCefView/ZoCefContext.h>
#include <ZoGui/ZoFile.h>
#include <ZoGui/ZoGlobal.h>
#include <ZoGui/ZoMessageBox.h>
#include <ZoGui/ZoMessageNotify.h>
#include <ZoGui/ZoProxyLogin.h>
#include <lumo/DExceptionHandler.h>
#include <lumo/DPrintLog.h>
#include <install/PackageKey.h>
#include <install/WritableLocations.h>
#include <os/OsDisplay.h>
#include <os/OsOpenGL.h>
#include <os/OsProcess.h>
#include <os/OsSingleInstance.h>
#include <os/OsSystemInfo.h>
#include <os/OsTermination.h>
#include <os/OsUserRegistry.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTime>
#include <QTranslator>

using ConfigInfo::CConfig;
using ConfigInfo::CLocalConfig;
using ConfigInfo::DownloadConfigInfo;
using ConfigInfo::PicAccessInfo;
using ConfigInfo::RecordConfig;

namespace {

const char kNotifyHelper[] = "ZoMessageNotify";
const char kStyleSkin[] = "ZodovEvor";

int openGlUseSetting(const QString &programDir)
{
    QSettings settings(programDir + QStringLiteral("/Localcfg.ini"), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    bool ok = false;
    const int use = settings.value(QStringLiteral("OpenGL/use")).toInt(&ok);
    return ok ? use : -1;
}

} // namespace

StartupSequence::StartupSequence() = default;

StartupSequence::~StartupSequence() = default;

void StartupSequence::prepareGraphics()
{
    m_programDir = QFileInfo(os::OsProcess::currentExecutablePath()).absolutePath();

    // OpenGL first, since the choice must be made before the application object exists: the
    // report goes to the folder the process was started in.
    const os::GlDriverStrings gl = os::OsOpenGL::driverStrings();
    writeOpenGlReport(gl, QDir::currentPath());
    const OpenGlChoice choice = OpenGlChoice::decide(openGlUseSetting(m_programDir), gl.version,
                                                     os::OsSystemInfo::isWindows7Workstation());
    choice.applyLibraryMove(m_programDir);
    choice.applyAttributes();
    // The embedded browser shares its GL contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const SceneGraphChoice::Backend sceneGraph
        = SceneGraphChoice::decide(gl, SceneGraphChoice::isQtSoftwareOpenGl(choice.attribute), env);
    SceneGraphChoice::apply(sceneGraph);
    m_sceneGraphNote = SceneGraphChoice::describe(sceneGraph, gl, env);

    // The window system: natively on Wayland in a Wayland session.
    PlatformChoice::apply();

    // High DPI scaling, for the same reason.
    if (HighDpiChoice::decide(os::OsDisplay::nearestMonitorMode()))
        HighDpiChoice::apply();
}

void StartupSequence::writeOpenGlReport(const os::GlDriverStrings &gl, const QString &folder)
{
    QFile report(folder + QStringLiteral("/OpenGL.cfg"));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const QByteArray &line : {gl.vendor, gl.renderer, gl.version, gl.extensions}) {
        if (!line.isNull())
            report.write(line + '\n');
    }
}

int StartupSequence::run(QApplication &app)
{
    // Application-wide look and the program folder as the working folder: the skin, language
    // and log paths below are relative to it.
    app.installNativeEventFilter(&m_filter);
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    QApplication::setFont(font);
    m_programDir = QCoreApplication::applicationDirPath();
    QDir::setCurrent(m_programDir);

    // The program type names the user's settings, the icon's skin and the organisation that
    // QSettings and the data folders use.
    m_program = CLocalConfig::instance()->getProgram();
    ZoGUI::SetProgramType(m_program);
    const QString skin = CLocalConfig::instance()->getSkinPath();
    QApplication::setWindowIcon(
        QIcon(QStringLiteral("./Skin/%1/TarnRetailClient/OutFile.ico").arg(skin)));
    QCoreApplication::setOrganizationName(m_program);
    QCoreApplication::setApplicationName(m_program);

    // Leftovers of the last run go before the log starts; then the folders, the page debugger
    // when configured, Qt plugins of the program folder, language and style.
    StartupFolders::emptyFolder(Install::WritableLocations(m_programDir).tmpFolder());
    setUpLog();
    LUMO_LOG(3, "window system: %s", qUtf8Printable(QGuiApplication::platformName()));
    if (!m_sceneGraphNote.isEmpty())
        LUMO_LOG(3, "%s", qUtf8Printable(m_sceneGraphNote));
    const QString configProblem = CLocalConfig::instance()->checkFile();
    if (!configProblem.isEmpty())
        LUMO_LOG(6, "%s", qUtf8Printable(configProblem));
    resolveResourceFolders();
    if (CConfig::instance()->getWebDebug())
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "9233");
    QCoreApplication::addLibraryPath(m_programDir + QStringLiteral("/plugins"));
    loadLanguageAndStyle(app);
    // An installed client runs only as its launcher starts it, after a check of its files.
    int integrityExit = 0;
    if (!StartupIntegrity::check(m_programDir, app.arguments().mid(1), &integrityExit))
        return integrityExit;
    QString keyProblem;
    if (Install::PackageKey::load(m_programDir, &keyProblem).isNull())
        LUMO_LOG(5, "packages are not signature-checked: %s",
                 qUtf8Printable(keyProblem.isEmpty()
                                    ? QStringLiteral("no package key in the program folder")
                                    : keyProblem));
    // The processor architecture, for code that reads it from the application object.
    app.setProperty("bIs32Bit",
                    os::OsSystemInfo::is32BitArchitecture(os::OsSystemInfo::nativeArchitecture()));

    // Chromium would end the process once the main window makes the browser; say why first.
    if (ZoCef::ZoCefContext::sandboxRefusesThisUser()) {
        LUMO_LOG(6,
                 "started as root with the browser sandbox on, which Chromium refuses; start "
                 "as a normal user, or set QTWEBENGINE_DISABLE_SANDBOX=1 to run without it");
        ZoGUI::ZoMessageBox::ShowInformation(
            nullptr, tr("Notice"),
            tr("Korvel cannot start as root while the browser sandbox is on. Start it as a "
               "normal user, or set the environment variable QTWEBENGINE_DISABLE_SANDBOX=1 to "
               "run it as root without the sandbox."),
            0x400);
        return 1;
    }

    // A second client only tells the user and leaves; it touches no process of the first.
    if (!acquireSingleInstance()) {
        ZoGUI::ZoMessageBox::ShowInformation(nullptr, tr("Notice"), tr("Application had runned!"),
                                             0x400);
        return 0;
    }
    // From here on this process is the client: crash reports, what an earlier run of this
    // folder left running, the notification helper, quit with the last window and a one-shot
    // web cache reset.
    const QString dumps = Install::WritableLocations(m_programDir).dataFolder() + QLatin1Char('/')
        + m_program + QStringLiteral("ClientDump");
    StartupFolders::boundCrashReports(dumps);
    lumo::DExceptionHandler::StartMonitor(QFile::encodeName(dumps).constData());
    endLeftovers();
    startNotifyHelper();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    clearWebCacheIfAsked();
    // Directly, as shipped ([Network] Proxy=none), or through the proxy the file names; the
    // web view follows the same choice. A proxy's credentials are asked once per session.
    Common::ProxySetting::applyConfigured();
    Common::ProxyCredentials::setPrompt(&ZoGUI::ZoProxyLogin::askOverActiveWindow);
    // The single-instance claim is given up as the event loop ends, before the window goes.
    os::OsSingleInstance *instance = m_instance.get();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app,
                     [instance] { instance->release(); });

    // Ended by the system (a logout, kill): leave as on a quit, giving back files and claims.
    os::OsTermination::quitOnRequest();
    auto window = std::make_unique<TarnRetailClient>();
    window->show();
    const int code = app.exec();
    Q_UNUSED(code) // the exit sequence always ends with 0
    window.reset();
    return 0;
}

void StartupSequence::setUpLog()
{
    if (!CLocalConfig::instance()->getLogFlag())
        return;
    lumo::DPrintLog *log = lumo::DPrintLog::instance();
    // "log/" of the program folder, or of the user's state folder when the program folder
    // cannot be written.
    const QString file = Install::WritableLocations(m_programDir).logFolder() + QLatin1Char('/')
        + StartupFolders::logFileName(QTime::currentTime()).section(QLatin1Char('/'), 1);
    log->SetFile(QFile::encodeName(file).constData());
    log->SetStderr(true);
    log->SetSyslog(true);
}

void StartupSequence::resolveResourceFolders()
{
    CConfig *config = CConfig::instance();
    const QString base = Install::WritableLocations(m_programDir).dataFolder();
    QDir().mkpath(base);
    auto resolve = [&base](const QString &stored, const char *suffix) {
        return StartupFolders::resolveResourceFolder(stored, base, QString::fromLatin1(suffix));
    };
    PicAccessInfo picture = config->getPicAccessInfo();
    picture.strPicPath = resolve(picture.strPicPath, "/Picture");
    config->setPicAccessInfo(picture);

    RecordConfig record = config->getRecordConfig();
    record.strRecordPath = resolve(record.strRecordPath, "/Record");
    config->setRecordConfig(record);

    DownloadConfigInfo download = config->getDownloadConfig();
    download.strDownloadRecordPath = resolve(download.strDownloadRecordPath, "/DownloadRecord");
    config->setDownloadConfig(download);
    download.strDownloadFilePath = resolve(download.strDownloadFilePath, "/DownloadFile");
    config->setDownloadConfig(download);

    config->setEvaluateSnapPath(resolve(config->getEvaluateSnapPath(), "/SnapPicture"));
}

void StartupSequence::loadLanguageAndStyle(QApplication &app)
{
    const QString language = CLocalConfig::instance()->getLanguage();
    const QString skin = CLocalConfig::instance()->getSkinPath();
    ZoGUI::SetLanguage(language);
    // Qt's own texts and the browser (which takes its language from the default locale when
    // it starts) follow the configured language, not the desktop's.
    QLocale::setDefault(localeOf(language));
    loadTranslations(app,
                     QDir::currentPath() + QStringLiteral("/Language/Language_%1/").arg(language));
    ZoGUI::SetSkinVersion(skin);
    ZoGUI::ZoMessageNotify::instance()->SetParam(
        {m_programDir
         + QStringLiteral("/Language/Language_%1/ZoMessageNotify_%1.qm").arg(language)},
        {QString::fromLatin1(kStyleSkin)}, QLocale::languageToString(QLocale().language()));

    // Windows matches "*.CSS" without regard to case; do the same everywhere.
    const QString cssFolder = QDir::currentPath()
        + QStringLiteral("/Skin/%1/ZoGUI/CSS/").arg(QLatin1String(kStyleSkin));
    QDir cssDir(cssFolder);
    cssDir.setNameFilters({QStringLiteral("*.CSS")});
    cssDir.setFilter(QDir::Files); // without QDir::CaseSensitive the filter ignores case
    cssDir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QStringList sheets = cssDir.entryList();
    app.setStyleSheet(QString::fromUtf8(ZoGUI::ZoFile::ReadAll(sheets, cssFolder)));
}

void StartupSequence::loadTranslations(QApplication &app, const QString &folder)
{
    const QDir dir(folder);
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        loadTranslations(app, dir.filePath(sub));
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
        if (file == QLatin1String("qvideointercom_zh.qm"))
            continue;
        auto *translator = new QTranslator(&app);
        if (translator->load(dir.filePath(file)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

QLocale StartupSequence::localeOf(const QString &language)
{
    if (language == QLatin1String("en"))
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return QLocale(QLocale::Chinese, QLocale::China);
}

void StartupSequence::endLeftovers()
{
    LeftoverProcesses(m_programDir, QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                      os::OsProcess::executableFileName(QLatin1String(kNotifyHelper)),
                      QCoreApplication::applicationPid())
        .endAll();
}

void StartupSequence::startNotifyHelper()
{
    ZoGUI::ZoMessageNotify *notify = ZoGUI::ZoMessageNotify::instance();
    notify->StartMessageProcess();
    notify->SetMessageNotifyTitle(tr("Title"));
}

bool StartupSequence::acquireSingleInstance()
{
    m_instance = std::make_unique<os::OsSingleInstance>(m_program);
    if (m_instance->create(32))
        return true;
    LUMO_LOG(4, "another %s is running: %s", qUtf8Printable(m_program),
             qUtf8Printable(m_instance->errorString()));
    return false;
}

void StartupSequence::clearWebCacheIfAsked()
{
    CLocalConfig *local = CLocalConfig::instance();
    if (!local->getWebCacheFlag())
        return;
    const QString cachePath
        = os::OsUserRegistry(m_program).value(QStringLiteral("cachePath")).toString();
    if (!cachePath.isEmpty())
        StartupFolders::clearWebCache(
            cachePath, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    local->setWebCacheFlag(false);
}
