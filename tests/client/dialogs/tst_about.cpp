#include <dialogs/QAboutGuide.h>
#include <dialogs/VersionWidget.h>

#include <MsgDlg/QLocalWeb.h>
#include <Ostmark/config/CStorePaths.h>
#include <ZoCefView/ZoCefContext.h>
#include <ZoGui/ZoDialog.h>

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTranslator>
#include <QtTest>

namespace {

// Takes the addresses the desktop would open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

QString hrefOf(const QLabel *label)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("href=\"([^\"]*)\"")).match(label->text());
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

// The About window's content and the guide bubble, with the edition's files in a temporary
// program folder (the current folder too). The open-source window runs Chromium.
class tst_About : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousCurrent;
    UrlRecorder m_recorder;

    void writeFiles(const QString &program, const QString &language,
                    const QMap<QString, QString> &clientInfo, const QString &platformUrl)
    {
        QSettings local(m_dir->filePath(QStringLiteral("Localcfg.ini")), QSettings::IniFormat);
        local.setValue(QStringLiteral("Type/Program"), program);
        local.setValue(QStringLiteral("Type/Language"), language);
        local.setValue(QStringLiteral("Web/PlatformUrl"), platformUrl);
        local.sync();
        QSettings info(m_dir->filePath(QStringLiteral("ClientInfo.ini")), QSettings::IniFormat);
        info.setIniCodec("UTF-8");
        info.beginGroup(QStringLiteral("CLIENTINFO"));
        for (auto it = clientInfo.cbegin(); it != clientInfo.cend(); ++it)
            info.setValue(it.key(), it.value());
        info.endGroup();
        info.sync();
    }

    static QString textOf(const QWidget *parent, const QString &name)
    {
        if (auto *label = parent->findChild<QLabel *>(name))
            return label->text();
        if (auto *button = parent->findChild<QAbstractButton *>(name))
            return button->text();
        return QStringLiteral("<no %1>").arg(name);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("KorvelArden"));
        char *argv[] = {const_cast<char *>("tst_about"), nullptr};
        QVERIFY(ZoCef::ZoCefContext::createInstance(1, argv));
        for (const char *scheme : {"http", "https", "file", "mailto", "javascript", "ftp"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_recorder, "open");
    }

    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "file", "mailto", "javascript", "ftp"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        ZoCef::ZoCefContext::destroyInstance();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_previousCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir->path()));
        ConfigInfo::CStorePaths::setProgramFolder(m_dir->path());
        ConfigInfo::CStorePaths::setUserStoreFolder(m_dir->filePath(QStringLiteral("user")));
        m_recorder.opened.clear();
    }

    void cleanup()
    {
        ConfigInfo::CStorePaths::setProgramFolder(QString());
        ConfigInfo::CStorePaths::setUserStoreFolder(QString());
        QDir::setCurrent(m_previousCurrent);
        m_dir.reset();
    }

    // Each edition's client information fills the window, in the installation's language.
    void editionTexts_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>(
            "texts"); // name, version, intro, content, link, service, open source
        QTest::addColumn<QString>("linkHref");
        QTest::addColumn<QString>("termsHref");
        QTest::addColumn<QString>("termsText");
        const QMap<QString, QString> arden {
            {"Name", "Korvel"},
            {"Version", "V1.000.0000001.3.R"},
            {"Introduction", "About Korvel"},
            {"IntroductionContent", "Video, reports and alarms of every store."},
            {"Link", "Website"},
            {"LinkContent", "www.korvel.example"},
            {"Service", "Support: support@korvel.example"},
            {"OpenSource", "Open source"},
            {"TermsLink", "terms"}};
        const QMap<QString, QString> brisa {{"Name", "Halvar Brisa"},
                                            {"Version", "V2.100.0000042.1.R"},
                                            {"Introduction", "About Brisa"},
                                            {"Introduction_zh", "关于 Brisa"},
                                            {"IntroductionContent", "Sites and residences."},
                                            {"IntroductionContent_zh", "园区与住宅的管理客户端。"},
                                            {"Link", "Website"},
                                            {"Link_zh", "官方网站"},
                                            {"LinkContent", "http://brisa.example:8080"},
                                            {"Service_zh", "客服热线：400-000-0000"},
                                            {"OpenSource_zh", "开源声明"},
                                            {"TermsLink", "Terms of Service"},
                                            {"TermsLink_zh", "服务条款"}};
        QTest::newRow("Arden, English")
            << "KorvelArden"
            << "en"
            << "https://cloud.korvel.example"
            << QStringList {"Korvel",       "V1.000.0000001.3.R",
                            "About Korvel", "Video, reports and alarms of every store.",
                            "Website",      "Support: support@korvel.example",
                            "Open source"}
            << "https://www.korvel.example"
            << "https://cloud.korvel.example/terms.pdf"
            << "terms";
        QTest::newRow("Brisa, Chinese")
            << "KorvelBrisa"
            << "zh"
            << "http://127.0.0.1:18080" << QStringList {"Halvar Brisa", "V2.100.0000042.1.R",
                                                        "关于 Brisa",   "园区与住宅的管理客户端。",
                                                        "官方网站",     "客服热线：400-000-0000",
                                                        "开源声明"}
            << "http://brisa.example:8080"
            << "http://127.0.0.1:18080/%E6%9C%8D%E5%8A%A1%E6%9D%A1%E6%AC%BE.pdf"
            << "服务条款";
        QTest::newRow("Brisa, English falls back")
            << "KorvelBrisa"
            << "en"
            << "brisa.example" << QStringList {"Halvar Brisa",
                                               "V2.100.0000042.1.R",
                                               "About Brisa",
                                               "Sites and residences.",
                                               "Website",
                                               "",
                                               ""}
            << "http://brisa.example:8080"
            << "https://brisa.example/Terms%20of%20Service.pdf"
            << "Terms of Service";
        m_editions = {{"KorvelArden", arden}, {"KorvelBrisa", brisa}};
    }

    void editionTexts()
    {
        QFETCH(QString, program);
        QFETCH(QString, language);
        QFETCH(QString, platform);
        QFETCH(QStringList, texts);
        QFETCH(QString, linkHref);
        QFETCH(QString, termsHref);
        QFETCH(QString, termsText);
        writeFiles(program, language, m_editions.value(program), platform);
        VersionWidget about;
        QCOMPARE(about.objectName(), QStringLiteral("VersionWidget"));
        const QStringList names {"AppName", "Version", "Troduce",   "Conetent",
                                 "Link",    "Service", "OpenSource"};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(textOf(&about, names.at(i)), texts.at(i));
        auto *link = about.findChild<QLabel *>(QStringLiteral("LinkContent"));
        auto *terms = about.findChild<QLabel *>(QStringLiteral("labTermsServicePrivacy"));
        QVERIFY(link && terms);
        QCOMPARE(hrefOf(link), linkHref);
        QCOMPARE(hrefOf(terms), termsHref);
        QTextDocument shown;
        shown.setHtml(terms->text());
        QCOMPARE(shown.toPlainText().trimmed(), termsText);
        QVERIFY(!link->openExternalLinks());
        QCOMPARE(link->contextMenuPolicy(), Qt::NoContextMenu);
        QCOMPARE(terms->contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(about.findChild<QLabel *>(QStringLiteral("Icon")));
    }

    void termsAddress_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("address");
        QTest::newRow("https") << "https://cloud.example"
                               << "terms"
                               << "https://cloud.example/terms.pdf";
        QTest::newRow("no scheme") << "cloud.example:8443"
                                   << "terms"
                                   << "https://cloud.example:8443/terms.pdf";
        QTest::newRow("http kept") << "http://127.0.0.1:18080/"
                                   << "terms"
                                   << "http://127.0.0.1:18080/terms.pdf";
        QTest::newRow("with a path") << "https://cloud.example/portal"
                                     << "terms"
                                     << "https://cloud.example/portal/terms.pdf";
        QTest::newRow("empty terms") << "https://cloud.example"
                                     << ""
                                     << "https://cloud.example/.pdf";
        QTest::newRow("blanks") << "https://cloud.example"
                                << "Terms of Service"
                                << "https://cloud.example/Terms%20of%20Service.pdf";
    }

    void termsAddress()
    {
        QFETCH(QString, platform);
        QFETCH(QString, terms);
        QFETCH(QString, address);
        QCOMPARE(VersionWidget::termsAddress(platform, terms).toString(QUrl::FullyEncoded),
                 address);
    }

    // Only web addresses leave the client; everything else is refused.
    void linksOpenOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://127.0.0.1:18080/" << true;
        QTest::newRow("https") << "https://www.korvel.example/terms.pdf" << true;
        QTest::newRow("file") << "file:///etc/hostname" << false;
        QTest::newRow("mailto") << "mailto:support@korvel.example" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://files.example/" << false;
        QTest::newRow("relative") << "terms.pdf" << false;
        QTest::newRow("no host") << "https:///etc/hostname" << false;
    }

    void linksOpenOnlyWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QCOMPARE(VersionWidget::openLink(QUrl(url)), opened);
        QCOMPARE(m_recorder.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(m_recorder.opened.first(), QUrl(url));
    }

    // A click on a link of the window goes the same way, also when the edition's text tries
    // to break out of the link.
    void clickedLinksOpenOnlyWebAddresses()
    {
        writeFiles(QStringLiteral("KorvelArden"), QStringLiteral("en"),
                   {{"LinkContent", "x\" href=\"file:///etc/hostname"},
                    {"TermsLink", "t\"><a href=\"file:///etc/hostname"}},
                   QStringLiteral("https://cloud.example"));
        VersionWidget about;
        for (const char *name : {"LinkContent", "labTermsServicePrivacy"}) {
            auto *label = about.findChild<QLabel *>(QLatin1String(name));
            QVERIFY(label);
            QCOMPARE(label->text().count(QStringLiteral("href=\"")), 1);
            emit label->linkActivated(hrefOf(label));
        }
        // The broken website address links nowhere; the terms keep their https address.
        QCOMPARE(m_recorder.opened.size(), 1);
        QCOMPARE(m_recorder.opened.first().scheme(), QStringLiteral("https"));
        QCOMPARE(m_recorder.opened.first().host(), QStringLiteral("cloud.example"));
    }

    // The statement window is made at the first click and shown again after that.
    void openSourceWindowReused()
    {
        writeFiles(QStringLiteral("KorvelArden"), QStringLiteral("en"),
                   {{"OpenSource", "Open source"}}, QStringLiteral("https://cloud.example"));
        QFile statement(m_dir->filePath(QStringLiteral("OpenSourceStatement.txt")));
        QVERIFY(statement.open(QIODevice::WriteOnly));
        statement.write("Qt 5 under the LGPL.\n");
        statement.close();
        QTranslator english;
        QVERIFY(english.load(
            QStringLiteral(KORVEL_BIN_DIR "/Language/Language_en/KorvelDialogs_en.qm")));
        QCoreApplication::installTranslator(&english);
        VersionWidget about;
        about.show();
        QVERIFY(!about.openSourceDialog());
        auto *button = about.findChild<QPushButton *>(QStringLiteral("OpenSource"));
        QVERIFY(button);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        button->click();
        QCoreApplication::removeTranslator(&english);
        ZoGUI::ZoDialog *first = about.openSourceDialog();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Open-source statement"));
        auto *view = first->findChild<QLocalWeb *>();
        QVERIFY(view);
        QCOMPARE(view->size(), QSize(780, 500));
        // The statement below the title bar, whole.
        QVERIFY(first->GetCentralWidget()->height() >= 500);

        first->hide();
        button->click();
        QCOMPARE(about.openSourceDialog(), first);
        QVERIFY(first->isVisible());
        QCOMPARE(first->findChildren<QLocalWeb *>().size(), 1);
    }

    void guideHelpCentreTextByProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("text");
        QTest::newRow("Arden") << "KorvelArden"
                               << "Click to enter the \"Pellam Halvar \" Help Center";
        QTest::newRow("Brisa") << "KorvelBrisa"
                               << "Click to enter the \"Halvar Brisa\" Help Center";
        QTest::newRow("Calen") << "KorvelCalen"
                               << "Click to enter the \"Halvar Calen\" Help Center";
        QTest::newRow("unknown") << "KorvelOther"
                                 << "Click to enter the \"Pellam Halvar \" Help Center";
    }

    void guideHelpCentreTextByProgram()
    {
        QFETCH(QString, program);
        QFETCH(QString, text);
        writeFiles(program, QStringLiteral("en"), {}, QString());
        QAboutGuide guide;
        QCOMPARE(textOf(&guide, QStringLiteral("GuideText1")), text);
        QVERIFY(textOf(&guide, QStringLiteral("GuideText2"))
                    .startsWith(QStringLiteral("<p style='line-height:24px;")));
        QCOMPARE(guide.objectName(), QStringLiteral("QAboutGuide"));
        QCOMPARE(guide.size(), QSize(306, 298));
        QVERIFY(guide.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(guide.testAttribute(Qt::WA_TranslucentBackground));
    }

    void guideSteps()
    {
        QAboutGuide guide;
        guide.show();
        auto *skip = guide.findChild<QPushButton *>(QStringLiteral("btn_skip"));
        auto *next = guide.findChild<QPushButton *>(QStringLiteral("btn_continue"));
        QVERIFY(skip && next);
        QCOMPARE(guide.guideStep(), 0);
        QCOMPARE(next->text(), QStringLiteral("continue"));
        QCOMPARE(skip->text(), QStringLiteral("skip"));
        for (int round = 0; round < 2; ++round) {
            guide.setGuideStep(1);
            QCOMPARE(guide.guideStep(), 1);
            QVERIFY(skip->isHidden());
            QVERIFY(next->isVisible());
            QCOMPARE(next->text(), QStringLiteral("I know"));
            QCOMPARE(next->width(), 80);
            guide.setGuideStep(0);
            QCOMPARE(guide.guideStep(), 0);
            QVERIFY(skip->isVisible());
            QCOMPARE(next->text(), QStringLiteral("continue"));
            QCOMPARE(next->width(), 52);
        }

        QSignalSpy skipped(&guide, &QAboutGuide::sgnAboutGuideSkip);
        QSignalSpy continued(&guide, &QAboutGuide::sgnAboutGuideContinue);
        QTest::mouseClick(skip, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(skipped.count(), 1);
        QCOMPARE(continued.count(), 1);

        // Over a button the pointer is a hand.
        QEvent enter(QEvent::Enter);
        QVERIFY(QCoreApplication::sendEvent(skip, &enter));
        QCOMPARE(guide.cursor().shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QVERIFY(QCoreApplication::sendEvent(next, &leave));
        QCOMPARE(guide.cursor().shape(), Qt::ArrowCursor);
    }

    // The guide's and the About window's own texts in both languages.
    void translatedTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("guide"); // help centre, skip, continue, I know
        QTest::newRow("zh") << "zh"
                            << QStringList {"点击进入“Halvar Brisa”帮助中心", "跳过", "继续",
                                            "我知道了"};
        QTest::newRow("en") << "en"
                            << QStringList {"The Halvar Brisa Help Center", "Skip", "Next",
                                            "Got it"};
    }

    void translatedTexts()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, guide);
        writeFiles(QStringLiteral("KorvelBrisa"), language, {}, QString());
        QTranslator translator;
        QVERIFY(translator.load(
            QStringLiteral(KORVEL_BIN_DIR "/Language/Language_%1/KorvelDialogs_%1.qm")
                .arg(language)));
        QCoreApplication::installTranslator(&translator);
        QAboutGuide bubble;
        const QStringList shown {textOf(&bubble, QStringLiteral("GuideText1")),
                                 textOf(&bubble, QStringLiteral("btn_skip")),
                                 textOf(&bubble, QStringLiteral("btn_continue"))};
        bubble.setGuideStep(1);
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(shown + QStringList {textOf(&bubble, QStringLiteral("btn_continue"))}, guide);
        QVERIFY(
            !textOf(&bubble, QStringLiteral("GuideText2")).contains(QStringLiteral("supports")));
    }

private:
    QMap<QString, QMap<QString, QString>> m_editions;
};

QTEST_MAIN(tst_About)
#include "tst_about.moc"
