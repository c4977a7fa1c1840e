#include <PluginManagement/PluginLoadWidget.h>

#include <Ostmark/config/CStorePaths.h>

#include <QDir>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The loading view in a program folder of its own (the current folder, as in the client),
// with or without the skin's pictures.
class tst_PluginLoadWidget : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousCurrent;

    QLabel *label(PluginLoadWidget &view, const char *name)
    {
        return view.findChild<QLabel *>(QLatin1String(name));
    }
    QPushButton *button(PluginLoadWidget &view, const char *name)
    {
        return view.findChild<QPushButton *>(QLatin1String(name));
    }
    void copySkin()
    {
        const QString skin = QDir(m_dir->path()).filePath("Skin/Korvel/TarnRetailClient");
        QDir().mkpath(skin + "/QssFile");
        const QString source
            = QStringLiteral(KORVEL_SOURCE_DIR "/client/skin/Korvel/TarnRetailClient/");
        for (const char *file : {"pluginLoading.gif", "pluginLoadFailed.png", "pluginLoadClose.svg",
                                 "QssFile/PluginLoadWidget.qss"})
            QVERIFY(QFile::copy(source + file, skin + "/" + file));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_previousCurrent = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        ConfigInfo::CStorePaths::setProgramFolder(m_dir->path());
    }

    void cleanup()
    {
        QDir::setCurrent(m_previousCurrent);
        ConfigInfo::CStorePaths::setProgramFolder(QString());
    }

    void form()
    {
        PluginLoadWidget view;
        QCOMPARE(view.objectName(), QStringLiteral("PluginLoadWidget"));
        QCOMPARE(view.size(), QSize(1161, 665));
        QVERIFY(view.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(view.testAttribute(Qt::WA_TranslucentBackground));
        auto *box = view.findChild<QWidget *>("wgtLoadAnimation");
        QCOMPARE(box->minimumSize(), QSize(280, 210));
        QCOMPARE(box->maximumSize(), QSize(280, 210));
        QCOMPARE(label(view, "labLoadAnimation")->geometry(), QRect(75, 26, 130, 130));
        QVERIFY(label(view, "labLoadAnimation")->hasScaledContents());
        QCOMPARE(button(view, "btnClose")->geometry(), QRect(244, 12, 20, 20));
        QCOMPARE(view.findChild<QWidget *>("widget")->geometry(), QRect(0, 164, 280, 22));
        QVERIFY(button(view, "btnReTry")->text().isEmpty());
    }

    // Loading, failure and loading again, each setting the whole state; the pictures come
    // from the skin and the style sheet applies.
    void statesWithTheSkin()
    {
        copySkin();
        QWidget window;
        window.show();
        PluginLoadWidget view(&window);
        QVERIFY(view.styleSheet().contains("wgtLoadAnimation"));

        view.showLoading();
        QVERIFY(view.isVisible());
        QCOMPARE(label(view, "labTextTip")->text(), QStringLiteral("loading..."));
        QVERIFY(!button(view, "btnReTry")->isVisible());
        QVERIFY(!button(view, "btnClose")->isVisible());
        QMovie *movie = label(view, "labLoadAnimation")->movie();
        QVERIFY(movie);
        QVERIFY(movie->fileName().endsWith("/pluginLoading.gif"));
        QCOMPARE(movie->state(), QMovie::Running);

        view.showLoadFailed();
        QCOMPARE(label(view, "labTextTip")->text(), QStringLiteral("loadFailed, please"));
        QCOMPARE(button(view, "btnReTry")->text(), QStringLiteral("retry"));
        QVERIFY(button(view, "btnReTry")->isVisible());
        QVERIFY(button(view, "btnClose")->isVisible());
        QVERIFY(
            label(view, "labLoadAnimation")->movie()->fileName().endsWith("/pluginLoadFailed.png"));

        view.showLoading();
        QVERIFY(!button(view, "btnReTry")->isVisible());
        QVERIFY(!button(view, "btnClose")->isVisible());
        QVERIFY(
            label(view, "labLoadAnimation")->movie()->fileName().endsWith("/pluginLoading.gif"));

        view.hideLoading();
        QVERIFY(!view.isVisible());
        QCOMPARE(movie->state(), QMovie::NotRunning);
    }

    // Retry reports each press and changes nothing itself; close hides without a report; a
    // failure does not show a hidden view.
    void buttons()
    {
        QWidget window;
        window.show();
        PluginLoadWidget view(&window);
        QSignalSpy reload(&view, &PluginLoadWidget::sgnReloadPlugin);
        view.showLoading();
        view.showLoadFailed();
        QTest::mousePress(button(view, "btnReTry"), Qt::LeftButton);
        QTest::mousePress(button(view, "btnReTry"), Qt::LeftButton);
        QCOMPARE(reload.count(), 2);
        QVERIFY(view.isVisible());
        QCOMPARE(label(view, "labTextTip")->text(), QStringLiteral("loadFailed, please"));

        QTest::mousePress(button(view, "btnClose"), Qt::LeftButton);
        QVERIFY(!view.isVisible());
        QCOMPARE(reload.count(), 2);

        view.showLoadFailed();
        QVERIFY(!view.isVisible());
    }

    // Without the skin's files the picture stays empty while texts and buttons change.
    void missingPicturesLeaveTheLabelEmpty()
    {
        QWidget window;
        window.show();
        PluginLoadWidget view(&window);
        view.showLoading();
        QVERIFY(!label(view, "labLoadAnimation")->movie());
        QVERIFY(label(view, "labLoadAnimation")->pixmap(Qt::ReturnByValue).isNull());
        view.showLoadFailed();
        QVERIFY(!label(view, "labLoadAnimation")->movie());
        QVERIFY(button(view, "btnReTry")->isVisible());
    }

    // What the user reads comes from the installed translations, both languages.
    void translatedTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("loading");
        QTest::addColumn<QString>("failed");
        QTest::addColumn<QString>("retry");

        QTest::newRow("en") << "en"
                            << "Loading…"
                            << "Loading failed. Please"
                            << "try again";
        QTest::newRow("zh") << "zh"
                            << "正在加载..."
                            << "加载失败，请"
                            << "重试";
    }

    void translatedTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, loading);
        QFETCH(QString, failed);
        QFETCH(QString, retry);

        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(KORVEL_BIN_DIR "/Language/Language_%1/"
                                                              "KorvelPluginManagement_%1.qm")
                                    .arg(language)));
        QCoreApplication::installTranslator(&translator);
        QWidget window;
        window.show();
        PluginLoadWidget view(&window);
        view.showLoading();
        QCOMPARE(label(view, "labTextTip")->text(), loading);
        view.showLoadFailed();
        QCOMPARE(label(view, "labTextTip")->text(), failed);
        QCOMPARE(button(view, "btnReTry")->text(), retry);
        QCoreApplication::removeTranslator(&translator);
    }
};

QTEST_MAIN(tst_PluginLoadWidget)
#include "tst_pluginloadwidget.moc"
