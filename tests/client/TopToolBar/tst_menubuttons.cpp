#include <TopToolBar/QButtonInMenu.h>
#include <TopToolBar/QMenuButton.h>
#include <TopToolBar/QMoreMenuBtns.h>

#include <QListWidget>
#include <QtTest>

namespace {

QStringList ids(const QMoreMenuBtns &list)
{
    QStringList result;
    for (const QButtonInMenu *entry : list.entries())
        result << entry->menuId();
    return result;
}

QButtonInMenu *entry(const QMoreMenuBtns &list, const QString &id)
{
    for (QButtonInMenu *e : list.entries()) {
        if (e->menuId() == id)
            return e;
    }
    return nullptr;
}

QPushButton *closeButtonOf(QWidget *button)
{
    return button->findChild<QPushButton *>(QStringLiteral("closeBtn"));
}

// Moves the pointer, so that the window system reports the moves and the enter and leave
// events as it would for the user's mouse.
void hover(QWidget *widget, const QPoint &pos)
{
    QCursor::setPos(widget->mapToGlobal(pos));
}

} // namespace

class tst_MenuButtons : public QObject
{
    Q_OBJECT

private slots:
    void menuButtonReportsItsPath()
    {
        QMenuButton button(nullptr, QStringLiteral("Passenger flow"));
        button.setMenuPath(QStringLiteral("/passengerFlow/#/client/flowReport"));
        button.resize(130, 40);
        QCOMPARE(button.objectName(), QStringLiteral("QMenuButton"));
        QCOMPARE(button.text(), QStringLiteral("Passenger flow"));
        QCOMPARE(button.property("selected").toBool(), false);

        QSignalSpy clicked(&button, &QMenuButton::sgnMenuBtnClicked);
        QSignalSpy closed(&button, &QMenuButton::sgnCloseBtnClicked);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 20));
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toString(),
                 QStringLiteral("/passengerFlow/#/client/flowReport"));
        closeButtonOf(&button)->click();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().toString(),
                 QStringLiteral("/passengerFlow/#/client/flowReport"));
        QCOMPARE(clicked.count(), 1);

        button.select(true);
        QVERIFY(button.isSelected());
        QCOMPARE(button.property("selected").toBool(), true);
    }

    // A press dragged off the button before release is not a click.
    void releaseOutsideIsNoClick()
    {
        QMenuButton button(nullptr, QStringLiteral("Alarms"));
        button.resize(130, 40);
        QSignalSpy clicked(&button, &QMenuButton::sgnMenuBtnClicked);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(30, 20));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 20));
        QCOMPARE(clicked.count(), 0);
    }

    void closeButtonShowsOnHoverOnlyWhenClosable_data()
    {
        QTest::addColumn<bool>("inList");
        QTest::addColumn<bool>("closable");
        QTest::newRow("bar button") << false << true;
        QTest::newRow("bar button, not closable") << false << false;
        QTest::newRow("list entry") << true << true;
        QTest::newRow("close-all entry") << true << false;
    }

    void closeButtonShowsOnHoverOnlyWhenClosable()
    {
        QFETCH(bool, inList);
        QFETCH(bool, closable);
        QWidget window;
        window.resize(300, 100);
        QPushButton *button = nullptr;
        if (inList) {
            auto *e = new QButtonInMenu(&window, QStringLiteral("Video wall"));
            if (!closable)
                e->clearClosable();
            button = e;
        } else {
            auto *b = new QMenuButton(&window, QStringLiteral("Video wall"));
            b->setClosable(closable);
            button = b;
        }
        button->setGeometry(20, 20, 130, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton *close = closeButtonOf(button);
        QVERIFY(close);
        QCOMPARE(close->size(), QSize(12, 12));
        QCOMPARE(close->pos(), QPoint(130 - (inList ? 14 : 18), (40 - 12) / 2));

        hover(button, QPoint(40, 20));
        QTRY_VERIFY(button->underMouse());
        QCOMPARE(close->isVisible(), closable);
        hover(&window, QPoint(280, 90));
        QTRY_VERIFY(!button->underMouse());
        QVERIFY(!close->isVisible());
    }

    void listHeightFollowsRows_data()
    {
        QTest::addColumn<int>("modules");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        QTest::newRow("empty") << 0 << 0 << 0;
        QTest::newRow("one module") << 1 << 2 << 52;
        QTest::newRow("two modules") << 2 << 3 << 78;
        QTest::newRow("three modules") << 3 << 4 << 104;
        QTest::newRow("five modules") << 5 << 6 << 104;
    }

    void listHeightFollowsRows()
    {
        QFETCH(int, modules);
        QFETCH(int, rows);
        QFETCH(int, height);
        QMoreMenuBtns list;
        for (int i = 0; i < modules; ++i)
            list.add(QString(QChar('A' + i)), QStringLiteral("/m%1").arg(i));
        QCOMPARE(list.count(), rows);
        auto *view = list.findChild<QListWidget *>(QStringLiteral("listWidget"));
        // The rows' height; a frame from the skin comes on top.
        QCOMPARE(view->height() - (rows ? 2 * view->frameWidth() : 0), height);
        QVERIFY(view->width() >= 98); // wider when a name needs it
        QCOMPARE(list.size(), view->size().expandedTo(QSize(1, 1)));
    }

    // Names that do not fit widen the list, to a limit; the rest of a name ends in "...".
    void longNamesWidenTheList()
    {
        QMoreMenuBtns list;
        list.add(QStringLiteral("Cash register video"), QStringLiteral("/a"));
        auto *view = list.findChild<QListWidget *>(QStringLiteral("listWidget"));
        const int width = view->width();
        QVERIFY(width > 98);
        QVERIFY(width <= 220);
        for (const QButtonInMenu *e : list.entries())
            QCOMPARE(e->width(), width - 2 * view->frameWidth());
        list.add(QString(200, QLatin1Char('x')), QStringLiteral("/b"));
        QCOMPARE(view->width(), 220);
    }

    // The newest module is on top; the close-all entry stays last and cannot be closed.
    void newestOnTopCloseAllLast()
    {
        QMoreMenuBtns list;
        list.add(QStringLiteral("A"), QStringLiteral("/a"));
        list.add(QStringLiteral("B"), QStringLiteral("/b"));
        list.add(QStringLiteral("C"), QStringLiteral("/c"));
        QCOMPARE(ids(list), QStringList({"/c", "/b", "/a", "closeAll"}));
        QButtonInMenu *closeAll = entry(list, QStringLiteral("closeAll"));
        QCOMPARE(closeAll->text(), QMoreMenuBtns::closeAllText());
        QVERIFY(!closeAll->isClosable());
        QVERIFY(list.contains(QStringLiteral("/b")));

        list.remove(QStringLiteral("/b"));
        QCOMPARE(ids(list), QStringList({"/c", "/a", "closeAll"}));
        list.remove(QStringLiteral("closeAll")); // not a module: stays
        list.remove(QStringLiteral("/unknown"));
        QCOMPARE(ids(list), QStringList({"/c", "/a", "closeAll"}));
        list.clear();
        QCOMPARE(list.count(), 0);
        list.add(QStringLiteral("D"), QStringLiteral("/d"));
        QCOMPARE(ids(list), QStringList({"/d", "closeAll"}));
    }

    // Choosing an entry hides the list; closing one leaves it open and shrinks it.
    void chooseHidesCloseShrinks()
    {
        QMoreMenuBtns list;
        list.setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        for (const char *id : {"/a", "/b", "/c"})
            list.add(QString::fromLatin1(id).toUpper(), QString::fromLatin1(id));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy chosen(&list, &QMoreMenuBtns::sgnMenuBtnClicked);
        QSignalSpy closed(&list, &QMoreMenuBtns::sgnCloseBtnClicked);

        closeButtonOf(entry(list, QStringLiteral("/b")))->click();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.first().first().toString(), QStringLiteral("/b"));
        QVERIFY(list.isVisible());
        QCOMPARE(ids(list), QStringList({"/c", "/a", "closeAll"}));
        QCOMPARE(list.findChild<QListWidget *>(QStringLiteral("listWidget"))->height(), 78);

        QButtonInMenu *a = entry(list, QStringLiteral("/a"));
        QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("/a"));
        QVERIFY(!list.isVisible());
        QCOMPARE(ids(list), QStringList({"/c", "closeAll"}));
        QCOMPARE(closed.count(), 1);
    }

    void closeAllReportsEveryModuleOnce()
    {
        QMoreMenuBtns list;
        for (const char *id : {"/a", "/b", "/c"})
            list.add(QStringLiteral("M"), QString::fromLatin1(id));
        QSignalSpy closed(&list, &QMoreMenuBtns::sgnCloseBtnClicked);
        QSignalSpy closedAll(&list, &QMoreMenuBtns::sgnCloseAllClicked);
        QStringList order;
        connect(&list, &QMoreMenuBtns::sgnCloseBtnClicked, this,
                [&order](const QString &id) { order << id; });
        connect(&list, &QMoreMenuBtns::sgnCloseAllClicked, this,
                [&order] { order << QStringLiteral("all"); });

        QTest::mouseClick(entry(list, QStringLiteral("closeAll")), Qt::LeftButton, {},
                          QPoint(20, 10));
        QCOMPARE(order, QStringList({"/c", "/b", "/a", "all"}));
        QCOMPARE(closedAll.count(), 1);
        QCOMPARE(list.count(), 0);
    }
};

QTEST_MAIN(tst_MenuButtons)
#include "tst_menubuttons.moc"
