#include <Ostmark/network/HttpResponseParser.h>

#include <QtTest>

using Common::HttpResponseParser;

namespace {

struct Outcome
{
    bool ok = true;
    bool done = false;
    QByteArray body;
};

// Feeds the answer in pieces of the size given (0: all at once).
Outcome feedInPieces(HttpResponseParser &parser, const QByteArray &answer, int piece)
{
    Outcome outcome;
    const int step = piece > 0 ? piece : qMax(1, answer.size());
    for (int at = 0; at < answer.size() && outcome.ok; at += step)
        outcome.ok
            = parser.feed(answer.constData() + at, qMin(step, answer.size() - at), &outcome.body);
    outcome.done = parser.isDone();
    return outcome;
}

} // namespace

class tst_HttpResponseParser : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void malformed_data();
    void malformed();
    void answerEndedByTheClose();
    void cutShortByTheClose();
    void bytesAfterTheAnswerSpoilTheConnection();
    void boundsHold();
};

void tst_HttpResponseParser::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("keepAlive");

    QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")
                            << 200 << QByteArray("hello") << true;
    QTest::newRow("empty length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
                                  << 200 << QByteArray() << true;
    QTest::newRow("chunked") << QByteArray(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
        "5\r\nhello\r\n7;ext=1\r\n, world\r\n0\r\nX-Trailer: t\r\n\r\n")
                             << 200 << QByteArray("hello, world") << true;
    QTest::newRow("upper-case chunk size")
        << QByteArray("HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n"
                      "A\r\n0123456789\r\n0\r\n\r\n")
        << 200 << QByteArray("0123456789") << true;
    QTest::newRow("interim answers skipped")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: x\r\n\r\n"
                      "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok")
        << 201 << QByteArray("ok") << true;
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << 204
                                << QByteArray() << true;
    QTest::newRow("connection close")
        << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx") << 200
        << QByteArray("x") << false;
    QTest::newRow("1.0 without keep-alive")
        << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx") << 200 << QByteArray("x")
        << false;
    QTest::newRow("1.0 with keep-alive")
        << QByteArray("HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\nx")
        << 200 << QByteArray("x") << true;
    QTest::newRow("error status with body")
        << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope") << 404
        << QByteArray("nope") << true;
    QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 2\n\nhi")
                                     << 200 << QByteArray("hi") << true;
    QTest::newRow("status line without reason")
        << QByteArray("HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n") << 200 << QByteArray() << true;
    QTest::newRow("same length twice")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx") << 200
        << QByteArray("x") << true;
}

// Whatever pieces the answer comes in, the parser reads the same.
void tst_HttpResponseParser::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, keepAlive);
    for (int piece : {0, 1, 2, 3, 7, 16}) {
        HttpResponseParser parser;
        const Outcome outcome = feedInPieces(parser, answer, piece);
        QVERIFY2(outcome.ok, qPrintable(parser.errorText()));
        QVERIFY(outcome.done);
        QCOMPARE(parser.statusCode(), status);
        QCOMPARE(outcome.body, body);
        QCOMPARE(parser.keepAlive(), keepAlive);
    }
}

void tst_HttpResponseParser::malformed_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("not http") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n");
    QTest::newRow("http/2 status line") << QByteArray("HTTP/2 200\r\n\r\n");
    QTest::newRow("status not a number") << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n");
    QTest::newRow("status out of range") << QByteArray("HTTP/1.1 999 Odd\r\n\r\n");
    QTest::newRow("field without a name") << QByteArray("HTTP/1.1 200 OK\r\n: x\r\n\r\n");
    QTest::newRow("folded field") << QByteArray("HTTP/1.1 200 OK\r\nA: b\r\n c\r\n\r\n");
    QTest::newRow("space before colon")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length : 1\r\n\r\nx");
    QTest::newRow("length not a number")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\nx");
    QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n");
    QTest::newRow("huge length") << QByteArray(
        "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n");
    QTest::newRow("two lengths") << QByteArray(
        "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxy");
    QTest::newRow("length and chunked")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n");
    QTest::newRow("other transfer coding")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n");
    QTest::newRow("chunk without size")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\nx\r\n");
    QTest::newRow("chunk size not hex")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n");
    QTest::newRow("chunk longer than its size")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nxy\r\n0\r\n\r\n");
    QTest::newRow("giant chunk") << QByteArray(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n");
}

void tst_HttpResponseParser::malformed()
{
    QFETCH(QByteArray, answer);
    for (int piece : {0, 1}) {
        HttpResponseParser parser;
        const Outcome outcome = feedInPieces(parser, answer, piece);
        QVERIFY(!outcome.ok);
        QVERIFY(parser.isMalformed());
        QVERIFY(!parser.errorText().isEmpty());
        QVERIFY(!parser.keepAlive());
        // Nothing more is read once it is malformed.
        QByteArray body;
        QVERIFY(!parser.feed("x", 1, &body));
    }
}

void tst_HttpResponseParser::answerEndedByTheClose()
{
    HttpResponseParser parser;
    QByteArray body;
    QVERIFY(parser.feed("HTTP/1.1 200 OK\r\n\r\nuntil ", 25, &body));
    QVERIFY(parser.feed("the end", 7, &body));
    QVERIFY(!parser.isDone());
    QVERIFY(parser.finishAtClose());
    QCOMPARE(body, QByteArray("until the end"));
    QVERIFY(!parser.keepAlive());
}

void tst_HttpResponseParser::cutShortByTheClose()
{
    for (const QByteArray &answer :
         {QByteArray(""), QByteArray("HTTP/1.1 200 OK\r\nContent-Le"),
          QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"),
          QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel")}) {
        HttpResponseParser parser;
        QByteArray body;
        QVERIFY(parser.feed(answer.constData(), answer.size(), &body));
        QVERIFY2(!parser.finishAtClose(), answer.constData());
    }
}

void tst_HttpResponseParser::bytesAfterTheAnswerSpoilTheConnection()
{
    HttpResponseParser parser;
    QByteArray body;
    const QByteArray answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 200 OK\r\n");
    QVERIFY(parser.feed(answer.constData(), answer.size(), &body));
    QVERIFY(parser.isDone());
    QCOMPARE(body, QByteArray("ok"));
    QVERIFY(!parser.keepAlive());
}

// A service that never ends a line or its fields costs a bounded amount of memory.
void tst_HttpResponseParser::boundsHold()
{
    {
        HttpResponseParser parser;
        QByteArray body;
        const QByteArray endless(HttpResponseParser::kMaxLineBytes + 1, 'a');
        QVERIFY(!parser.feed(endless.constData(), endless.size(), &body));
    }
    {
        HttpResponseParser parser;
        QByteArray body;
        QVERIFY(parser.feed("HTTP/1.1 200 OK\r\n", 17, &body));
        const QByteArray field("X-Filler: " + QByteArray(1000, 'f') + "\r\n");
        bool ok = true;
        for (int i = 0; i < 100 && ok; ++i)
            ok = parser.feed(field.constData(), field.size(), &body);
        QVERIFY(!ok);
        QVERIFY(parser.errorText().contains(QString::number(HttpResponseParser::kMaxHeaderBytes)));
    }
}

QTEST_GUILESS_MAIN(tst_HttpResponseParser)
#include "tst_httpresponseparser.moc"
