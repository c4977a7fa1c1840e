#include <install/Sha256Worker.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTest>

using Install::Sha256Worker;

namespace {

QString expected(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QByteArray pattern(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 7) & 0xff);
    return data;
}

// What the worker's signals brought to this thread: the signals come from the worker thread
// and are queued here, as for any receiver.
class Received : public QObject
{
    Q_OBJECT

public:
    explicit Received(Sha256Worker *worker)
    {
        connect(worker, &Sha256Worker::sgnResult, this, [this](int request, const QString &hex) {
            results.append({request, hex});
        });
        connect(worker, &Sha256Worker::sgnCaughtUp, this, [this] { ++caughtUp; });
    }
    QList<QPair<int, QString>> results;
    int caughtUp = 0;
};

// The result of one request, waited for.
QString resultOf(Sha256Worker &worker)
{
    Received received(&worker);
    const int request = worker.requestResult();
    QElapsedTimer clock;
    clock.start();
    while (received.results.isEmpty() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (received.results.isEmpty())
        return QStringLiteral("no result");
    if (received.results.first().first != request)
        return QStringLiteral("another request's result");
    return received.results.first().second;
}

} // namespace

class tst_Sha256Worker : public QObject
{
    Q_OBJECT

private slots:
    void digestOfPieces_data();
    void digestOfPieces();
    void startsAgainAfterEachResult();
    void resetDropsWhatWasHandedIn();
    void pendingBytesRunDownAndCatchUpIsSignalled();
    void destroyedWithWorkQueued();
};

void tst_Sha256Worker::digestOfPieces_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("pieceSize");
    QTest::newRow("nothing") << QByteArray() << 1;
    QTest::newRow("one byte") << QByteArray("a") << 1;
    QTest::newRow("one piece") << pattern(100000) << 100000;
    QTest::newRow("byte by byte") << pattern(3000) << 1;
    QTest::newRow("uneven pieces") << pattern(1 << 20) << 65521;
    QTest::newRow("block boundary") << pattern(64 * 9 + 1) << 64;
}

void tst_Sha256Worker::digestOfPieces()
{
    QFETCH(QByteArray, data);
    QFETCH(int, pieceSize);
    Sha256Worker worker;
    for (int at = 0; at < data.size(); at += pieceSize)
        worker.addData(data.mid(at, pieceSize));
    QCOMPARE(resultOf(worker), expected(data));
    QCOMPARE(worker.pendingBytes(), 0);
}

void tst_Sha256Worker::startsAgainAfterEachResult()
{
    Sha256Worker worker;
    worker.addData("first");
    QCOMPARE(resultOf(worker), expected("first"));
    worker.addData("second");
    QCOMPARE(resultOf(worker), expected("second"));
    QCOMPARE(resultOf(worker), expected(QByteArray()));
}

void tst_Sha256Worker::resetDropsWhatWasHandedIn()
{
    Sha256Worker worker;
    Received received(&worker);
    for (int i = 0; i < 64; ++i)
        worker.addData(pattern(1 << 16));
    const int dropped = worker.requestResult();
    worker.reset();
    QCOMPARE(worker.pendingBytes(), 0);
    worker.addData("after");
    const int request = worker.requestResult();
    QTRY_VERIFY(!received.results.isEmpty() && received.results.last().first == request);
    // The request made before the reset may have been answered before it, never after.
    for (const auto &result : qAsConst(received.results))
        QVERIFY(result.first == request || result.first == dropped);
    QCOMPARE(received.results.last().second, expected("after"));
}

void tst_Sha256Worker::pendingBytesRunDownAndCatchUpIsSignalled()
{
    Sha256Worker worker;
    Received received(&worker);
    const QByteArray piece = pattern(1 << 20);
    for (int i = 0; i < 16; ++i)
        worker.addData(piece);
    QVERIFY(worker.pendingBytes() <= 16 * piece.size());
    // The queue may run empty between two pieces too, so the count is awaited first.
    QTRY_COMPARE(worker.pendingBytes(), 0);
    QTRY_VERIFY(received.caughtUp > 0);
}

void tst_Sha256Worker::destroyedWithWorkQueued()
{
    // Neither a hang nor a signal of a destroyed object.
    auto worker = std::make_unique<Sha256Worker>();
    Received received(worker.get());
    for (int i = 0; i < 256; ++i)
        worker->addData(pattern(1 << 16));
    worker->requestResult();
    worker.reset();
    QCoreApplication::processEvents();
    QVERIFY(received.results.size() <= 1);
}

QTEST_MAIN(tst_Sha256Worker)
#include "tst_sha256worker.moc"
