/*
 * Tests the notice dialog, the mask overlay and the start-load widget, with each test run in a
 * fresh temporary folder. init makes that folder the current folder and the program folder, and
 * cleanup puts both back, so files that writeLocalConfig and skinFolder create sit where the
 * widgets under test look for them. Data-driven tests pair a _data function, which adds columns
 * and rows, with a test that fetches one row per run. Dialog tests call initDialog before anything
 * else, then find child widgets by object name and check text, fonts, styling, timing and how
 * received markup is reduced.
 */
#include <dialogs/QMaskWidget.h>
#include <dialogs/QPublicMsgDlg.h>
#include <dialogs/StartLoadWidget.h>

#include <Ostmark/config/CStorePaths.h>
#include <ZoGui/ZoReceivedText.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QTranslator>
#include <QtTest>

#include <algorithm>

// Every test runs in a program folder of its own, which is also the current folder, as in
// the installed client.
class tst_Overlays : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonsHideAndNotify_data();
    void buttonsHideAndNotify();
    void contentLineDistanceAndStart_data();
    void contentLineDistanceAndStart();
    void titleShownLeftAligned();
    void receivedMarkupShownWithoutWaiting_data();
    void receivedMarkupShownWithoutWaiting();
    void linksInTheBodyGoNowhere();
    void noticeLoadsNothingItsMarkupNames_data();
    void noticeLoadsNothingItsMarkupNames();
    void shadowColourByProgram_data();
    void shadowColourByProgram();
    void missingStyleSheetKeepsBuiltInLook();
    void styleSheetFileApplied();
    void shippedSkinStylesDialog();
    void translatedTexts();

    void maskWidget();

    void startLoadWithoutGif();
    void startLoadPlaysGif();
    void startLoadAnimationForTheScreen_data();
    void startLoadAnimationForTheScreen();
    void startLoadShippedSkinPaintsItsSquare();

private:
    void writeLocalConfig(const QString &program, const QString &skin);
    QString skinFolder(const QString &skin) const;

    // Owns the per-test folder. Resetting it in cleanup deletes the folder and everything a test
    // wrote there.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The current folder from before init. cleanup restores it, so tests that move to
    // KORVEL_BIN_DIR don't change the folder for the next test.
    QString m_previousCurrent;
};

void tst_Overlays::init()
{
    // A new folder for every test, so no test sees configuration or skin files left by another.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Saved before the change so cleanup can always return to it, even after a test has switched
    // folders again.
    m_previousCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // The program folder and the user store both point into the temporary folder, so the dialogs
    // read only what the test has written.
    ConfigInfo::CStorePaths::setProgramFolder(m_dir->path());
    ConfigInfo::CStorePaths::setUserStoreFolder(m_dir->filePath(QStringLiteral("user")));
}

void tst_Overlays::cleanup()
{
    // Empty paths clear the overrides set in init. This runs before m_dir is reset, which deletes
    // the folder those paths named.
    ConfigInfo::CStorePaths::setProgramFolder(QString());
    ConfigInfo::CStorePaths::setUserStoreFolder(QString());
    // The current folder is moved out of the temporary folder before m_dir.reset() removes it.
    QDir::setCurrent(m_previousCurrent);
    m_dir.reset();
}

void tst_Overlays::writeLocalConfig(const QString &program, const QString &skin)
{
    // Writes Localcfg.ini at the top of the program folder. In INI format a key with a slash is
    // stored under a section, so "Type/Program" becomes Program in [Type].
    QSettings settings(m_dir->filePath(QStringLiteral("Localcfg.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Type/Program"), program);
    settings.setValue(QStringLiteral("Skin/Path"), skin);
    // sync writes the file now, before the widget under test reads it. status then reports a
    // failed write instead of a later confusing mismatch.
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

QString tst_Overlays::skinFolder(const QString &skin) const
{
    // For skin "Plain" this gives <temp>/Skin/Plain/TarnRetailClient. The folder is not created
    // here; callers use mkpath.
    return m_dir->filePath(QStringLiteral("Skin/%1/TarnRetailClient").arg(skin));
}

void tst_Overlays::buttonsHideAndNotify_data()
{
    // One row per object name of a button that should close the dialog.
    QTest::addColumn<QString>("button");
    QTest::newRow("close") << QStringLiteral("closeBtn");
    QTest::newRow("finish") << QStringLiteral("finishBtn");
}

void tst_Overlays::buttonsHideAndNotify()
{
    QFETCH(QString, button);
    QPublicMsgDlg dialog;
    // initDialog builds the dialog but leaves it hidden until show().
    dialog.initDialog();
    QVERIFY(dialog.isHidden());

    auto *pushButton = dialog.findChild<QPushButton *>(button);
    QVERIFY(pushButton);
    // Records the dialog's visibility each time sgnPublicMsgDlgClose fires, which shows whether
    // hiding happens before the notification.
    QVector<bool> visibleWhenNotified;
    connect(&dialog, &QPublicMsgDlg::sgnPublicMsgDlgClose, this,
            [&] { visibleWhenNotified << dialog.isVisible(); });

    // The dialog is reused: each showing closes with exactly one notification.
    for (int round = 1; round <= 2; ++round) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(pushButton, Qt::LeftButton);
        QVERIFY(dialog.isHidden());
        // After round 1 the vector must be {false} and after round 2 {false, false}: each click
        // gives exactly one notification, emitted once the dialog is already hidden.
        QCOMPARE(visibleWhenNotified, QVector<bool>(round, false));
    }
}

void tst_Overlays::contentLineDistanceAndStart_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("minimumBlocks");

    // Sixty plain lines and sixty rich paragraphs each give at least 60 blocks. The list row gives
    // two list items plus one paragraph, hence 3.
    QString plain;
    QString rich;
    for (int i = 0; i < 60; ++i) {
        plain += QStringLiteral("Paragraph %1 of the notice\n").arg(i);
        rich += QStringLiteral("<p>Paragraph <b>%1</b> of the notice</p>").arg(i);
    }
    QTest::newRow("plain") << plain << 60;
    QTest::newRow("rich") << rich << 60;
    QTest::newRow("rich list") << QStringLiteral("<ul><li>one</li><li>two</li></ul><p>three</p>")
                               << 3;
}

void tst_Overlays::contentLineDistanceAndStart()
{
    QFETCH(QString, content);
    QFETCH(int, minimumBlocks);

    QPublicMsgDlg dialog;
    dialog.initDialog();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *browser = dialog.findChild<QTextBrowser *>(QStringLiteral("contentBrowser"));
    QVERIFY(browser);

    // A previous notice, read to its end.
    QString previous;
    for (int i = 0; i < 100; ++i)
        previous += QStringLiteral("Earlier line %1\n").arg(i);
    // A long earlier notice, scrolled to its end, lets the test see that setContent resets both
    // the cursor and the scroll position.
    dialog.setContent(previous);
    QScrollBar *bar = browser->verticalScrollBar();
    // QTRY_VERIFY waits until layout has given the scroll bar a range, since the maximum stays 0
    // before then.
    QTRY_VERIFY(bar->maximum() > 0);
    browser->moveCursor(QTextCursor::End);
    bar->setValue(bar->maximum());
    QVERIFY(bar->value() > 0);

    dialog.setContent(content);

    const QTextDocument *document = browser->document();
    QVERIFY(document->blockCount() >= minimumBlocks);
    // Every block, list items included, must carry a fixed line distance of 10, whatever format
    // the input had.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        QCOMPARE(format.lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
        QCOMPARE(format.lineHeight(), 10.0);
    }
    // New content opens at its top: cursor at position 0 and scroll bar at 0, even though the
    // earlier notice was scrolled to its end.
    QCOMPARE(browser->textCursor().position(), 0);
    QCOMPARE(bar->value(), 0);
}

void tst_Overlays::titleShownLeftAligned()
{
    QPublicMsgDlg dialog;
    dialog.initDialog();
    dialog.setTitle(QStringLiteral("Maintenance on Sunday"));
    auto *title = dialog.findChild<QLabel *>(QStringLiteral("titleLab"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Maintenance on Sunday"));
    // The mask keeps only the horizontal bits, so any vertical alignment is allowed as long as the
    // text sits to the left.
    QCOMPARE(title->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // A second setTitle replaces the text rather than appending to it.
    dialog.setTitle(QStringLiteral("Second notice"));
    QCOMPARE(title->text(), QStringLiteral("Second notice"));
}

namespace {

// Concatenates part the given number of times. A count of zero or less gives an empty string.
QString repeated(const QString &part, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// The most of unit between prefix and suffix that is still shown as rich text: the worst
// case of one shape that the limits let through.
QString atTheLimit(const QString &prefix, const QString &unit, const QString &suffix)
{
    QString body;
    // Adds one unit while measure finds no refusal for the whole string, and returns the longest
    // body accepted. If even one unit is refused, the body stays empty. The loop stops only when
    // measure refuses.
    while (ZoGUI::ZoReceivedText::measure(prefix + body + unit + suffix).refusal.isEmpty())
        body += unit;
    return prefix + body + suffix;
}

bool holdsTable(const QTextFrame *frame)
{
    // Searches the frame tree recursively: true if any child frame at any depth is a QTextTable,
    // since nested tables live inside the frames of cells.
    const QList<QTextFrame *> children = frame->childFrames();
    return std::any_of(children.cbegin(), children.cend(), [](const QTextFrame *child) {
        return qobject_cast<const QTextTable *>(child) || holdsTable(child);
    });
}

} // namespace

// Markup from a page is shown without the window waiting on Qt's layout: ordinary markup as
// rich text; markup that would take Qt seconds (nested tables, thousands of list items or
// formatted runs, a huge grid of cells) as its words, in the body and in the title.
void tst_Overlays::receivedMarkupShownWithoutWaiting_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("structure"); // kept: table, list, formatting or none
    QTest::addColumn<QString>("word"); // shown in the body and the title

    // A page of ordinary markup with a link, a list nested three levels and a small table. It must
    // stay rich text with its table, and "Database" must show.
    QTest::newRow("ordinary") << QStringLiteral(
        "<p>Maintenance <b>tonight</b>, see <a href=\"https://x.example/\">the "
        "plan</a>.</p><ul><li>Login<ul><li>Web<ul><li>Phone</li></ul></li></ul>"
        "</li></ul><table border=\"1\"><tr><th>When</th><th>What</th></tr>"
        "<tr><td>22:00</td><td>Database</td></tr></table>")
                              << QStringLiteral("table") << QStringLiteral("Database");
    // The worst of each shape that is still rich text: the figures printed are the measure
    // of the limits.
    using ZoGUI::ZoReceivedText;
    // Tables are nested exactly MaxTableDepth deep, and the innermost cell is then filled with
    // words until measure refuses.
    const int tables = ZoReceivedText::MaxTableDepth;
    QTest::newRow("limit: nested tables")
        << atTheLimit(repeated(QStringLiteral("<table border=\"1\"><tr><td>a</td><td>"), tables),
                      QStringLiteral("inner words "),
                      repeated(QStringLiteral("</td></tr></table>"), tables))
        << QStringLiteral("table") << QStringLiteral("inner");
    // A single table grown by rows of four cells until the count of cells reaches the limit.
    QTest::newRow("limit: grid of cells")
        << atTheLimit(QStringLiteral("<table border=\"1\">"),
                      QStringLiteral("<tr><td>a</td><td>b</td><td>c</td><td>d</td></tr>"),
                      QStringLiteral("</table>"))
        << QStringLiteral("table") << QStringLiteral("d");
    QTest::newRow("limit: paragraphs") << atTheLimit(
        QString(), QStringLiteral("<p>A paragraph of the notice, in <i>words</i>.</p>"), QString())
                                       << QStringLiteral("formatting") << QStringLiteral("notice");
    QTest::newRow("limit: formatted runs")
        << atTheLimit(QStringLiteral("<p>"), QStringLiteral("<b>bold</b> and <i>more</i> "),
                      QStringLiteral("</p>"))
        << QStringLiteral("formatting") << QStringLiteral("bold");
    QTest::newRow("limit: list items")
        << atTheLimit(QStringLiteral("<ul>"), QStringLiteral("<li>an item of the list</li>"),
                      QStringLiteral("</ul>"))
        << QStringLiteral("list") << QStringLiteral("item");
    // Each "<ul><li>" opens two elements, so with an even MaxDepth this opens 2*(MaxDepth/2-2)
    // list elements plus table, row and cell: MaxDepth-1 in all, before bold runs are added.
    QTest::newRow("limit: nesting")
        << atTheLimit(repeated(QStringLiteral("<ul><li>"), ZoReceivedText::MaxDepth / 2 - 2)
                          + QStringLiteral("<table><tr><td>"),
                      QStringLiteral("<b>deep</b> "), QString())
        << QStringLiteral("table") << QStringLiteral("deep");
    // Rules are added while one more would still leave the sheet under MaxStyleSheetLength, so the
    // sheet itself passes and the styled body then grows to the limit.
    QString rules;
    const QString rule = QStringLiteral("ul li p span b, td p b { color: #3a5ce1; margin: 2px }\n");
    while (rules.size() + rule.size() < ZoReceivedText::MaxStyleSheetLength)
        rules += rule;
    QTest::newRow("limit: style sheet")
        << atTheLimit(QStringLiteral("<style>") + rules + QStringLiteral("</style><ul><li>"),
                      QStringLiteral("<p><span><b>styled</b> words</span></p>"), QString())
        << QStringLiteral("formatting") << QStringLiteral("styled");
    // Rows from here go past the limits. They must fall back to plain words, so structure is
    // "none" and no table, list or formatting may survive.
    QTest::newRow("tables nested 17 deep")
        << repeated(QStringLiteral("<table border=\"1\"><tr><td>a</td><td>"), 17)
            + QStringLiteral("innermost") + repeated(QStringLiteral("</td></tr></table>"), 17)
        << QStringLiteral("none") << QStringLiteral("innermost");
    // The tbody and td sections are left open and nest tables without another <table> tag, so
    // depth has to be counted through sections too.
    QTest::newRow("tables nested through sections")
        << QStringLiteral("<table><tr><td>") + repeated(QStringLiteral("<tbody><td>"), 17)
            + QStringLiteral("innermost")
        << QStringLiteral("none") << QStringLiteral("innermost");
    // 12000 list items left unclosed, followed by one more paragraph.
    QTest::newRow("12000 list items") << QStringLiteral("<ul>")
            + repeated(QStringLiteral("<li>item"), 12000) + QStringLiteral("</ul><p>last</p>")
                                      << QStringLiteral("none") << QStringLiteral("item");
    // 16000 bold runs. As plain text they join into "wxwx...", which is the word looked for.
    QTest::newRow("16000 formatted runs") << QStringLiteral("<p>")
            + repeated(QStringLiteral("<b>w</b>x"), 16000) + QStringLiteral("</p>")
                                          << QStringLiteral("none") << QStringLiteral("wxwx");
    // A header cell spanning 250 columns over 250 rows makes a grid of 250 x 250 cells from a
    // short input.
    QTest::newRow("a grid of 250 x 250 cells")
        << QStringLiteral("<table><tr><td colspan=\"250\">head</td></tr>")
            + repeated(QStringLiteral("<tr><td>cell</td></tr>"), 250) + QStringLiteral("</table>")
        << QStringLiteral("none") << QStringLiteral("head");
    // 20000 definition lists nested and never closed, far past any depth limit.
    QTest::newRow("definitions nested 20000 deep")
        << repeated(QStringLiteral("<dl><dd>deep"), 20000) << QStringLiteral("none")
        << QStringLiteral("deep");
}

void tst_Overlays::receivedMarkupShownWithoutWaiting()
{
    QFETCH(QString, markup);
    QFETCH(QString, structure);
    QFETCH(QString, word);
    QPublicMsgDlg dialog;
    dialog.initDialog();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *browser = dialog.findChild<QTextBrowser *>(QStringLiteral("contentBrowser"));
    auto *title = dialog.findChild<QLabel *>(QStringLiteral("titleLab"));
    QVERIFY(browser && title);

    // The timed span covers setTitle, setContent and a full grab, so both widgets' layout and
    // painting count toward the 500 ms bound.
    QElapsedTimer clock;
    clock.start();
    dialog.setTitle(markup);
    dialog.setContent(markup);
    dialog.grab(); // lays out and paints everything
    const double elapsed = clock.nsecsElapsed() / 1e6;
    // Prints each row's time, so a drift toward the bound shows in the log before the test fails.
    qInfo("%s: %.1f ms", QTest::currentDataTag(), elapsed);
    // Generous, for loaded machines and checked builds: the hostile markup takes Qt seconds.
    QVERIFY2(elapsed < 500, qPrintable(QString::number(elapsed)));

    const QTextDocument *document = browser->document();
    bool list = false;
    bool formatting = false;
    // Scans every block for list membership and every fragment for bold or italic, recording
    // whether any survived the reduction.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        list = list || block.textList();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            formatting = formatting || format.fontWeight() > QFont::Normal || format.fontItalic();
        }
    }
    // Tables are found through frames because a table is a frame, not a block, in the document
    // tree.
    const bool table = holdsTable(document->rootFrame());
    // A table must be present exactly when the row says table. List and formatting are checked
    // only one way, except for "none", where both must be absent.
    QCOMPARE(table, structure == QLatin1String("table"));
    if (structure == QLatin1String("list"))
        QVERIFY(list);
    if (structure == QLatin1String("formatting"))
        QVERIFY(formatting);
    if (structure == QLatin1String("none"))
        QVERIFY(!list && !formatting);
    const QString shown = document->toPlainText();
    QVERIFY2(shown.contains(word), qPrintable(shown.left(200)));
    // No raw '<' may appear: markup is either rendered or stripped, never shown as literal tags.
    // The title is checked the same way.
    QVERIFY2(!shown.contains(QLatin1Char('<')), qPrintable(shown.left(200)));
    QVERIFY2(title->text().contains(word), qPrintable(title->text().left(200)));
    QVERIFY2(!title->text().contains(QLatin1Char('<')), qPrintable(title->text().left(200)));
    // The ordinary row is also checked in detail: the third list level has indent 3, bold stays
    // bold, and the link remains an anchor.
    if (QTest::currentDataTag() == QLatin1String("ordinary")) {
        QTextCursor phone = document->find(QStringLiteral("Phone"));
        QVERIFY(phone.currentList());
        QCOMPARE(phone.currentList()->format().indent(), 3);
        QVERIFY(document->find(QStringLiteral("tonight")).charFormat().fontWeight()
                > QFont::Normal);
        QVERIFY(document->find(QStringLiteral("plan")).charFormat().isAnchor());
    }
}

// A notice is text and inline markup: nothing its markup names is read, local or remote, in
// the body or in the title, and no image takes room in it.
void tst_Overlays::noticeLoadsNothingItsMarkupNames_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<bool>("local");
    // The markup column is a pattern that is filled with the path or name of each test file. The
    // rows cover a file URL, a bare path, a name relative to the program folder (also the current
    // folder), and a loopback web address.
    QTest::newRow("file address") << QStringLiteral("file://%1") << true;
    QTest::newRow("plain path") << QStringLiteral("%1") << true;
    QTest::newRow("relative to the program folder") << QStringLiteral("%2") << true;
    QTest::newRow("web address") << QStringLiteral("http://127.0.0.1:9/%2") << false;
}

void tst_Overlays::noticeLoadsNothingItsMarkupNames()
{
    QFETCH(QString, markup);
    // A 40x40 red picture and a sheet that makes paragraphs red and 40pt. If either were loaded,
    // colour, text or size would show it.
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = m_dir->filePath(QStringLiteral("picture.png"));
    QVERIFY(red.save(picture));
    const QString styleSheet = m_dir->filePath(QStringLiteral("notice.css"));
    QFile css(styleSheet);
    QVERIFY(css.open(QIODevice::WriteOnly));
    css.write("p { color: #ff0000; font-size: 40pt }");
    css.close();
    // %1 stands for the file's path, %2 for its name.
    const auto reference = [&markup](const QString &path) {
        return QString(markup)
            .replace(QLatin1String("%1"), path)
            .replace(QLatin1String("%2"), QFileInfo(path).fileName());
    };
    const QString pictureRef = reference(picture);
    const QString sheetRef = reference(styleSheet);

    QPublicMsgDlg dialog;
    dialog.initDialog();
    // The title mixes an image with bold text, and it must come out as plain text alone.
    dialog.setTitle(QStringLiteral("<img src=\"%1\">Maintenance <b>tonight</b>").arg(pictureRef));
    // The body links the sheet and uses the picture inline, at 30000 x 30000, and as a table
    // background: every way the markup can name a resource.
    dialog.setContent(
        QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1\"></head><body>"
                       "<p>Before <b>bold</b> <img src=\"%2\"> after</p>"
                       "<p><img src=\"%2\" width=\"30000\" height=\"30000\"></p>"
                       "<table background=\"%2\"><tr><td>cell</td></tr></table></body></html>")
            .arg(sheetRef, pictureRef));
    auto *browser = dialog.findChild<QTextBrowser *>(QStringLiteral("contentBrowser"));
    auto *title = dialog.findChild<QLabel *>(QStringLiteral("titleLab"));
    QVERIFY(browser && title);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.grab(); // lays out and paints everything

    QTextDocument *document = browser->document();
    // A null resource means the document holds no loaded image or sheet for those URLs.
    QVERIFY(document->resource(QTextDocument::ImageResource, QUrl(pictureRef)).isNull());
    QVERIFY(document->resource(QTextDocument::StyleSheetResource, QUrl(sheetRef)).isNull());
    const QString text = document->toPlainText();
    // No object replacement character means no image placeholder was left in the text.
    QVERIFY2(!text.contains(QChar::ObjectReplacementCharacter), qPrintable(text));
    // "Before bold  after" keeps both spaces that surrounded the removed image, and the table's
    // cell text stays.
    QVERIFY2(text.startsWith(QStringLiteral("Before bold  after")) && text.contains("cell"),
             qPrintable(text));
    // A height under 1000 shows the 30000-pixel image took no room in the layout.
    QVERIFY(document->size().height() < 1000);
    const QTextCharFormat before = document->begin().begin().fragment().charFormat();
    // The first fragment is not red, so the linked sheet was not applied.
    QVERIFY(before.foreground().color() != QColor(Qt::red));
    QTextCursor bold = document->find(QStringLiteral("bold"));
    QVERIFY(bold.charFormat().fontWeight() > QFont::Normal); // inline markup stays

    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(title->text(), QStringLiteral("Maintenance tonight"));
}

void tst_Overlays::linksInTheBodyGoNowhere()
{
    QPublicMsgDlg dialog;
    dialog.initDialog();
    dialog.setContent(QStringLiteral("<p>See <a href=\"file:///etc/hostname\">this</a></p>"));
    auto *browser = dialog.findChild<QTextBrowser *>(QStringLiteral("contentBrowser"));
    QVERIFY(browser);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // An HTML snapshot taken before the click, to prove the click changed nothing.
    const QString before = browser->toHtml();
    QSignalSpy clicked(browser, &QTextBrowser::anchorClicked);
    // Click in the middle of the link's text.
    QTextCursor link = browser->document()->find(QStringLiteral("this"));
    QVERIFY(!link.isNull());
    // Moves two characters into "this", so the point clicked is well inside the link rather than
    // at its edge.
    link.setPosition(link.selectionStart() + 2);
    const QPoint at = browser->cursorRect(link).center();
    QTest::mousePress(browser->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(browser->viewport(), Qt::LeftButton, {}, at);
    // anchorClicked still fires once, but the source stays empty and the document is unchanged:
    // the browser does not follow the link.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(browser->source(), QUrl());
    QCOMPARE(browser->toHtml(), before);
}

void tst_Overlays::shadowColourByProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QColor>("colour");
    // Each known program gets its own shadow colour. Both an unknown name and "korvelcalen" get
    // the Arden colour, so the program name is matched case-sensitively.
    QTest::newRow("Calen") << QStringLiteral("KorvelCalen") << QColor(77, 137, 255);
    QTest::newRow("Brisa") << QStringLiteral("KorvelBrisa") << QColor(246, 93, 78);
    QTest::newRow("Arden") << QStringLiteral("KorvelArden") << QColor(58, 92, 225);
    QTest::newRow("unknown") << QStringLiteral("KorvelOther") << QColor(58, 92, 225);
    QTest::newRow("other case") << QStringLiteral("korvelcalen") << QColor(58, 92, 225);
}

void tst_Overlays::shadowColourByProgram()
{
    QFETCH(QString, program);
    QFETCH(QColor, colour);
    writeLocalConfig(program, QStringLiteral("Korvel"));

    QPublicMsgDlg dialog;
    dialog.initDialog();
    auto *heading = dialog.findChild<QLabel *>(QStringLiteral("MsgTitleLab"));
    QVERIFY(heading);
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(heading->graphicsEffect());
    QVERIFY(shadow);
    // The shadow is fully opaque, with blur radius 1 and an offset of 4 pixels downward.
    QCOMPARE(shadow->color(), colour);
    QCOMPARE(shadow->color().alpha(), 255);
    QCOMPARE(shadow->blurRadius(), 1.0);
    QCOMPARE(shadow->offset(), QPointF(0, 4));
}

void tst_Overlays::missingStyleSheetKeepsBuiltInLook()
{
    // No qss file is written, so the dialog must keep its built-in look and an empty style sheet.
    writeLocalConfig(QStringLiteral("KorvelBrisa"), QStringLiteral("Korvel"));
    QPublicMsgDlg dialog;
    dialog.initDialog();

    QVERIFY(dialog.styleSheet().isEmpty());
    QCOMPARE(dialog.objectName(), QStringLiteral("QPublicMsgDlg"));
    QVERIFY(dialog.isWindow());
    QVERIFY(dialog.windowFlags().testFlag(Qt::Tool));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    // The dialog must never grow past 560 x 600.
    QCOMPARE(dialog.maximumSize(), QSize(560, 600));

    auto *heading = dialog.findChild<QLabel *>(QStringLiteral("MsgTitleLab"));
    auto *title = dialog.findChild<QLabel *>(QStringLiteral("titleLab"));
    auto *browser = dialog.findChild<QTextBrowser *>(QStringLiteral("contentBrowser"));
    auto *finish = dialog.findChild<QPushButton *>(QStringLiteral("finishBtn"));
    QVERIFY(heading && title && browser && finish);

    QCOMPARE(heading->text(), QStringLiteral("Notice"));
    QCOMPARE(heading->alignment(), Qt::AlignCenter);
    QCOMPARE(heading->font().family(), QStringLiteral("Microsoft YaHei"));
    QCOMPARE(heading->font().pointSize(), 34);
    // In Qt 5 weights, 75 is bold and 50 (for the browser below) is normal.
    QCOMPARE(heading->font().weight(), 75);
    QVERIFY(qobject_cast<QGraphicsDropShadowEffect *>(heading->graphicsEffect()));
    QCOMPARE(title->font().family(), QStringLiteral("Microsoft YaHei"));
    QCOMPARE(title->font().pointSize(), 16);
    QCOMPARE(title->font().weight(), 75);
    QCOMPARE(browser->font().family(), QStringLiteral("Microsoft YaHei"));
    QCOMPARE(browser->font().pointSize(), 14);
    QCOMPARE(browser->font().weight(), 50);
    QCOMPARE(finish->text(), QStringLiteral("I know"));
    // The scroll bar's sheet is matched including the tab characters as written, so a change in
    // whitespace breaks this check.
    QVERIFY(browser->verticalScrollBar()->styleSheet().contains(
        QStringLiteral("width:16px;\t\t\tmargin-left:10px;")));
}

void tst_Overlays::styleSheetFileApplied()
{
    // The skin folder name comes from the local configuration.
    writeLocalConfig(QStringLiteral("KorvelArden"), QStringLiteral("Plain"));
    // The folder name comes from the Skin/Path value just written, not from a fixed name.
    const QString qssFolder = skinFolder(QStringLiteral("Plain")) + QStringLiteral("/QssFile");
    QVERIFY(QDir().mkpath(qssFolder));
    // The sheet contains a non-ASCII byte, and a NUL followed by a red rule is written after it.
    // The dialog must decode the file as Latin-1 and stop at the NUL, so the red rule never
    // reaches the dialog.
    const QByteArray sheet = "QWidget#QPublicMsgDlg{background-color:rgb(10,20,30);}"
                             "/* caf\xe9 */";
    QFile file(qssFolder + QStringLiteral("/QPublicMsgDlg.qss"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sheet + QByteArray("\0QWidget{color:red;}", 20));
    file.close();

    QPublicMsgDlg dialog;
    dialog.initDialog();
    QCOMPARE(dialog.styleSheet(), QString::fromLatin1(sheet));
    QVERIFY(dialog.styleSheet().endsWith(QStringLiteral("caf\u00e9 */")));

    // The background of the translucent window comes from the style sheet.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A pixel near the corner must be the background colour from the sheet, showing that the
    // translucent window paints it.
    const QColor corner = dialog.grab().toImage().pixelColor(1, 1);
    QCOMPARE(corner, QColor(10, 20, 30));
}

void tst_Overlays::shippedSkinStylesDialog()
{
    // The build lays out the default skin in its program folder.
    QVERIFY(QDir::setCurrent(QStringLiteral(KORVEL_BIN_DIR)));
    QPublicMsgDlg dialog;
    dialog.initDialog();
    // KORVEL_BIN_DIR comes from the build. The shipped sheet found there must carry a rule for
    // finishBtn.
    QVERIFY(dialog.styleSheet().contains(QStringLiteral("QPushButton#finishBtn")));
    QVERIFY(QFile::exists(QStringLiteral("Skin/Korvel/TarnRetailClient/publicMsgClose.svg")));
}

void tst_Overlays::translatedTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(
        QStringLiteral(KORVEL_BIN_DIR "/Language/Language_zh/KorvelDialogs_zh.qm")));
    // The translator is installed only around construction and initDialog, where the texts are
    // set, and removed before the checks so later tests see untranslated texts.
    QCoreApplication::installTranslator(&translator);
    QPublicMsgDlg dialog;
    dialog.initDialog();
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("finishBtn"))->text(),
             QStringLiteral("我知道了"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("MsgTitleLab"))->text(),
             QStringLiteral("公告"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("公告"));
}

void tst_Overlays::maskWidget()
{
    QWidget owner;
    // The mask has an owner but is still a window, because of the Tool flag.
    QMaskWidget mask(&owner);
    QCOMPARE(mask.objectName(), QStringLiteral("QMaskWidget"));
    QCOMPARE(mask.windowTitle(), QStringLiteral("QMaskWidget"));
    QCOMPARE(mask.size(), QSize(400, 300));
    QCOMPARE(mask.styleSheet(), QStringLiteral("QWidget{background-color:rgba(0,0,0,50%);}"));
    QVERIFY(mask.isWindow());
    QVERIFY(mask.windowFlags().testFlag(Qt::Tool));
    QVERIFY(mask.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(mask.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(mask.isHidden());

    // Half-transparent black wherever it lies.
    mask.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mask));
    // The centre of the 400 x 300 mask.
    const QColor pixel = mask.grab().toImage().pixelColor(200, 150);
    QCOMPARE(pixel.red(), 0);
    QCOMPARE(pixel.green(), 0);
    QCOMPARE(pixel.blue(), 0);
    // 50% of 255 is 127.5, so an alpha of 128 is accepted with a tolerance of one for rounding.
    QVERIFY2(qAbs(pixel.alpha() - 128) <= 1, qPrintable(QString::number(pixel.alpha())));
}

void tst_Overlays::startLoadWithoutGif()
{
    QWidget owner;
    // The fresh folder has no configuration and no skin, so no gif is found. A movie object still
    // exists but yields no frame.
    StartLoadWidget loading(&owner);
    QCOMPARE(loading.objectName(), QStringLiteral("StartLoadWidget"));
    QCOMPARE(loading.size(), QSize(100, 100));
    QVERIFY(loading.isWindow());
    QVERIFY(loading.windowFlags().testFlag(Qt::Tool));
    QVERIFY(loading.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(loading.testAttribute(Qt::WA_TranslucentBackground));

    auto *label = loading.findChild<QLabel *>(QStringLiteral("labLoading"));
    QVERIFY(label && loading.movie());
    QVERIFY(label->text().isEmpty());

    // startLoading shows the widget even without an animation, and the label stays empty.
    loading.startLoading();
    QVERIFY(loading.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&loading));
    QVERIFY(loading.movie()->currentPixmap().isNull());
    QVERIFY(label->text().isEmpty());
    loading.stopLoading();
    QVERIFY(loading.isHidden());
}

// Without a compositing window manager (openbox, a bare X server) whatever a translucent
// window leaves unpainted shows black; the shipped skin paints the square in the page's white.
void tst_Overlays::startLoadShippedSkinPaintsItsSquare()
{
    QVERIFY(QDir::setCurrent(QStringLiteral(KORVEL_BIN_DIR)));
    QWidget owner;
    StartLoadWidget loading(&owner);
    // grab paints without showing the widget. The near corners (1,1) and (98,98) of the 100 x 100
    // square must be white.
    const QImage image = loading.grab().toImage();
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::white));
    QCOMPARE(image.pixelColor(98, 98), QColor(Qt::white));
}

void tst_Overlays::startLoadPlaysGif()
{
    writeLocalConfig(QStringLiteral("KorvelArden"), QStringLiteral("Korvel"));
    // The shipped gif is copied into the temporary skin named in the configuration, so the widget
    // finds it in the program folder.
    QVERIFY(QDir().mkpath(skinFolder(QStringLiteral("Korvel"))));
    QVERIFY(QFile::copy(
        QStringLiteral(KORVEL_SOURCE_DIR "/client/skin/Korvel/TarnRetailClient/startLoading.gif"),
        skinFolder(QStringLiteral("Korvel")) + QStringLiteral("/startLoading.gif")));

    QWidget owner;
    StartLoadWidget loading(&owner);
    auto *label = loading.findChild<QLabel *>(QStringLiteral("labLoading"));
    QVERIFY(label && loading.movie());
    QMovie *movie = loading.movie();
    QVERIFY(movie->isValid());
    QVERIFY(movie->frameCount() > 1);

    loading.startLoading();
    QVERIFY(loading.isVisible());
    QCOMPARE(movie->state(), QMovie::Running);
    QSignalSpy frames(movie, &QMovie::frameChanged);
    // Waits up to five seconds for at least one frame to confirm the animation actually advances.
    QVERIFY(frames.wait(5000));
    QVERIFY(!movie->currentPixmap().isNull());
    // The label shows the frame at its size in device-independent pixels.
    const QPixmap shown = label->pixmap(Qt::ReturnByValue);
    QVERIFY(!shown.isNull());
    // Dividing by the device pixel ratio means a 128 x 128 pixmap at ratio 2 passes as well as 64
    // x 64 at ratio 1.
    QCOMPARE(shown.size() / shown.devicePixelRatio(), QSize(64, 64));

    loading.stopLoading();
    QVERIFY(loading.isHidden());
    QCOMPARE(movie->state(), QMovie::NotRunning);
}

void tst_Overlays::startLoadAnimationForTheScreen_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("doubleInSkin");
    QTest::addColumn<QString>("played");
    // At 1x the plain file is chosen. At 1.25x and 2x the @2x file is chosen when the skin has
    // one, and the plain name when it does not.
    QTest::newRow("1x") << 1.0 << true << "startLoading.gif";
    QTest::newRow("1.25x") << 1.25 << true << "startLoading@2x.gif";
    QTest::newRow("2x") << 2.0 << true << "startLoading@2x.gif";
    QTest::newRow("2x, a skin without one") << 2.0 << false << "startLoading.gif";
}

// Beyond 1x the animation comes from the skin's @2x file, where it has one.
void tst_Overlays::startLoadAnimationForTheScreen()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, doubleInSkin);
    QFETCH(QString, played);
    QTemporaryDir skin;
    if (doubleInSkin)
        QVERIFY(
            QFile::copy(QStringLiteral(KORVEL_SOURCE_DIR
                                       "/client/skin/Korvel/TarnRetailClient/startLoading@2x.gif"),
                        skin.filePath(QStringLiteral("startLoading@2x.gif"))));
    // animationFile is static and takes a folder and a ratio. The plain gif is never copied, so
    // the fallback name is returned whether or not that file exists.
    QCOMPARE(StartLoadWidget::animationFile(skin.path(), ratio), skin.filePath(played));
}

QTEST_MAIN(tst_Overlays)
#include "tst_overlays.moc"
