#include <Update/QEnsureWidget.h>
#include <Update/QOverLayWidget.h>
#include <Update/TitleBar.h>

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using Update::QEnsureWidget;
using Update::QOverLayWidget;
using Update::TitleBar;

namespace {

// A window with the title bar on top, as the updater's window has it.
class Window : public QWidget
{
public:
    Window()
    {
        bar = new TitleBar(this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(bar);
        layout->addStretch();
        installEventFilter(bar);
        resize(300, 200);
    }
    TitleBar *bar;
    int resizes = 0;

protected:
    void resizeEvent(QResizeEvent *) override { ++resizes; }
};

QPushButton *button(QWidget *parent, const char *name)
{
    return parent->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class tst_UpdateDialogs : public QObject
{
    Q_OBJECT

private slots:
    void buttonTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("minimize");
        QTest::addColumn<bool>("maximize");
        QTest::newRow("minimize and maximize") << 1 << true << true;
        QTest::newRow("minimize") << 2 << true << false;
        QTest::newRow("maximize") << 4 << false << true;
        QTest::newRow("close only") << 8 << false << false;
        QTest::newRow("3 changes nothing") << 3 << true << false;
    }

    void buttonTypes()
    {
        QFETCH(int, type);
        QFETCH(bool, minimize);
        QFETCH(bool, maximize);
        Window window;
        window.bar->SetButtonType(2);
        window.bar->SetButtonType(type);
        window.show();
        QCOMPARE(button(window.bar, "minimizeButton")->isVisible(), minimize);
        QCOMPARE(button(window.bar, "maximizeButton")->isVisible(), maximize);
        QVERIFY(button(window.bar, "closeButton")->isVisible());
    }

    void titleBar()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.bar->SetTitleText(QStringLiteral("Korvel"));
        QCOMPARE(window.bar->GetTitleText(), QStringLiteral("Korvel"));
        QPixmap red(40, 40);
        red.fill(Qt::red);
        window.bar->SetTitleIcon(QIcon(red));
        QCOMPARE(window.bar->GetTitleIcon().pixmap(20, 20).toImage().pixelColor(5, 5),
                 QColor(Qt::red));

        QSignalSpy close(window.bar, &TitleBar::SgnCloseWindow);
        QTest::mouseClick(button(window.bar, "closeButton"), Qt::LeftButton);
        QCOMPARE(close.size(), 1);
        QVERIFY(window.isVisible()); // closing is the window's decision
        QTest::mouseClick(button(window.bar, "minimizeButton"), Qt::LeftButton);
        QTRY_VERIFY(window.isMinimized());
    }

    // The title bar takes the window's resize and state events and follows them.
    void watchesTheWindow()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resizes = 0;
        window.resize(400, 300);
        QTRY_COMPARE(window.size(), QSize(400, 300));
        QCOMPARE(window.resizes, 0);
        QPushButton *maximize = button(window.bar, "maximizeButton");
        window.showMaximized();
        QTRY_COMPARE(maximize->property("maximizeProperty").toString(), QStringLiteral("restore"));
        window.showNormal();
        QTRY_COMPARE(maximize->property("maximizeProperty").toString(), QStringLiteral("maximize"));
    }

    void ensureAnswers_data()
    {
        QTest::addColumn<QString>("action"); // btnOK, btnCancel, reject
        QTest::addColumn<bool>("ensure");
        QTest::newRow("OK") << "btnOK" << true;
        QTest::newRow("Cancel") << "btnCancel" << false;
        QTest::newRow("close button or Escape") << "reject" << false;
    }

    void ensureAnswers()
    {
        QFETCH(QString, action);
        QFETCH(bool, ensure);
        QWidget parent;
        QEnsureWidget dialog(&parent);
        dialog.SetEnsureText(QStringLiteral("Stop?"));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("label"))->text() == "Stop?");
        QSignalSpy answers(&dialog, &QEnsureWidget::sgnEnsure);
        QTimer::singleShot(0, &dialog, [&] {
            if (action == QLatin1String("reject"))
                dialog.reject();
            else
                QTest::mouseClick(button(&dialog, qPrintable(action)), Qt::LeftButton);
        });
        dialog.exec(); // ends when the dialog hides
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().first().toBool(), ensure);
        QVERIFY(!dialog.isVisible());
    }

    void installConfirmation()
    {
        QTemporaryDir dir;
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        QOverLayWidget dialog;
        dialog.SetInstallPath(dir.path());
        dialog.show();
        QPushButton *link = button(&dialog, "link");
        QCOMPARE(link->text(), dir.path());
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(recorder.opened, QList<QUrl> {QUrl::fromLocalFile(dir.path())});
        // A path that names a file is not opened: it would run what handles the file's type.
        QFile file(dir.filePath(QStringLiteral("setup.run")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        dialog.SetInstallPath(file.fileName());
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(recorder.opened.size(), 1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        QSignalSpy answers(&dialog, &QOverLayWidget::sgnEnsure);
        QTest::mouseClick(button(&dialog, "cancelBtn"), Qt::LeftButton);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().first().toBool(), false);
        QVERIFY(!dialog.isVisible());
        dialog.show();
        QTest::mouseClick(button(&dialog, "okBtn"), Qt::LeftButton);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers.last().first().toBool(), true);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(tst_UpdateDialogs)
#include "tst_updatedialogs.moc"
