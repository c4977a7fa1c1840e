#include <Ostmark/json/JsonReader.h>

#include <QtTest>

using Common::JsonReader;

class tst_JsonReader : public QObject
{
    Q_OBJECT

private slots:
    // Texts of the JSON grammar give the document Qt gives.
    void readsAsQtDoes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("page call")
            << QByteArray("{\"method\":\"LocalConfig\",\"params\":{\"isRead\":false,\"videoPath\":"
                          "\"C:\\\\video\",\"talkType\":2}}");
        QTest::newRow("array of everything")
            << QByteArray("[0,-0,1.5e3,-2E-2,1e+2,true,false,null,\"\",{},[],[[{}]]]");
        QTest::newRow("escapes") << QByteArray(
            "{\"a\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\\ud800\"}");
        QTest::newRow("UTF-8") << QByteArray("{\"\xc3\xa9\":\"\xe4\xb8\xad\xf0\x9f\x98\x80\"}");
        QTest::newRow("white space") << QByteArray(" \t\r\n{ \"a\" :\n[ 1 ,\t2 ] }\n ");
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf{\"a\":1}");
        QTest::newRow("keys that differ in case") << QByteArray("{\"token\":1,\"Token\":2}");
        QTest::newRow("same key in sibling objects") << QByteArray("[{\"a\":1},{\"a\":2}]");
        QTest::newRow("same key at two depths") << QByteArray("{\"a\":{\"a\":{\"a\":1}}}");
        QTest::newRow("key with a zero") << QByteArray("{\"a\":1,\"a\\u0000\":2}");
        QTest::newRow("deep") << QByteArray(JsonReader::kMaxDepth, '[')
                + QByteArray(JsonReader::kMaxDepth, ']');
    }

    void readsAsQtDoes()
    {
        QFETCH(QByteArray, text);
        JsonReader::Error error;
        const QJsonDocument document = JsonReader::fromJson(text, &error);
        QVERIFY2(!error.isError(), qPrintable(error.errorString()));
        QCOMPARE(error.errorString(), QStringLiteral("no error occurred"));
        QCOMPARE(document, QJsonDocument::fromJson(text));
        QVERIFY(!document.isNull());
    }

    // A key repeated in one object is refused, however it is written: to Qt the keys are
    // the same once escapes and UTF-8 are decoded.
    void repeatedKeysAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("offset");
        QTest::newRow("plain") << QByteArray("{\"a\":1,\"a\":2}") << 7;
        QTest::newRow("objects as values") << QByteArray("{\"p\":{\"x\":1},\"p\":{\"y\":2}}") << 13;
        QTest::newRow("page call's method")
            << QByteArray("{\"method\":\"x\",\"params\":{},\"method\":\"y\"}") << 26;
        QTest::newRow("nested in an array") << QByteArray("[1,{\"b\":[],\"c\":0,\"b\":[]}]") << 17;
        QTest::newRow("escape alias") << QByteArray("{\"a\":1,\"\\u0061\":2}") << 7;
        QTest::newRow("solidus alias") << QByteArray("{\"a/b\":1,\"a\\/b\":2}") << 9;
        QTest::newRow("UTF-8 and escape") << QByteArray("{\"\xc3\xa9\":1,\"\\u00e9\":2}") << 8;
        QTest::newRow("pair and four bytes")
            << QByteArray("{\"\\ud83d\\ude00\":1,\"\xf0\x9f\x98\x80\":2}") << 18;
        QTest::newRow("empty key") << QByteArray("{\"\":1,\"\":2}") << 6;
        // Qt drops a byte-order mark that opens a string without escapes.
        QTest::newRow("after a byte-order mark")
            << QByteArray("{\"a\":1,\"\xef\xbb\xbf\x61\":2}") << 7;
        QTest::newRow("after a long value")
            << QByteArray("{\"k\":\"" + QByteArray(100000, 'x') + "\",\"k\":1}") << 100008;
    }

    void repeatedKeysAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, offset);
        JsonReader::Error error;
        QVERIFY(JsonReader::fromJson(text, &error).isNull());
        QVERIFY(error.isError());
        QVERIFY(error.repeatedKey);
        QCOMPARE(error.offset, offset);
        QCOMPARE(error.errorString(), QStringLiteral("repeated key"));
    }

    // Outside the grammar a text is refused, also where Qt's parser would let it pass; the
    // description is Qt's words for the fault.
    void grammarIsKept_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("error");
        const auto row
            = [](const char *name, const QByteArray &text, QJsonParseError::ParseError error) {
                  QTest::newRow(name) << text << int(error);
              };
        row("empty", "", QJsonParseError::IllegalValue);
        row("scalar document", "\"FullScreen\"", QJsonParseError::IllegalValue);
        row("not JSON", "method: FullScreen", QJsonParseError::IllegalValue);
        row("garbage after", "{} x", QJsonParseError::GarbageAtEnd);
        row("trailing comma in object", "{\"a\":1,}", QJsonParseError::MissingObject);
        row("trailing comma in array", "[1,]", QJsonParseError::MissingObject);
        row("two commas", "[1,,2]", QJsonParseError::IllegalValue);
        row("missing comma", "[true false]", QJsonParseError::MissingValueSeparator);
        row("missing colon", "{\"a\" 1}", QJsonParseError::MissingNameSeparator);
        row("key not a string", "{1:2}", QJsonParseError::UnterminatedObject);
        row("members without comma", "{\"a\":1 \"b\":2}", QJsonParseError::UnterminatedObject);
        row("leading zero", "[01]", QJsonParseError::MissingValueSeparator);
        row("bare dot", "[1.]", QJsonParseError::IllegalNumber);
        row("leading dot", "[.5]", QJsonParseError::IllegalValue);
        row("plus sign", "[+1]", QJsonParseError::IllegalValue);
        row("bare exponent", "[1e]", QJsonParseError::IllegalNumber);
        row("bare minus", "[-]", QJsonParseError::IllegalNumber);
        row("unknown escape", "[\"\\x\"]", QJsonParseError::IllegalEscapeSequence);
        row("short unicode escape", "[\"\\u00\"]", QJsonParseError::IllegalEscapeSequence);
        row("raw control character", "[\"a\tb\"]", QJsonParseError::IllegalValue);
        row("raw zero", QByteArray("[\"a\0b\"]", 7), QJsonParseError::IllegalValue);
        row("overlong UTF-8", "[\"\xc0\x80\"]", QJsonParseError::IllegalUTF8String);
        row("UTF-8 surrogate", "[\"\xed\xa0\x80\"]", QJsonParseError::IllegalUTF8String);
        row("beyond U+10FFFF", "[\"\xf4\x90\x80\x80\"]", QJsonParseError::IllegalUTF8String);
        row("cut UTF-8", "[\"\xe4\xb8\"]", QJsonParseError::IllegalUTF8String);
        row("misspelt literal", "[tru]", QJsonParseError::IllegalValue);
        row("unterminated string", "[\"abc", QJsonParseError::UnterminatedString);
        row("unterminated array", "[[]", QJsonParseError::UnterminatedArray);
        row("unterminated object", "{\"a\":{}", QJsonParseError::UnterminatedObject);
        row("ends in a number", "[123", QJsonParseError::TerminationByNumber);
        row("too deep", QByteArray(JsonReader::kMaxDepth + 1, '['), QJsonParseError::DeepNesting);
        row("number out of range", "[1e400]", QJsonParseError::IllegalNumber);
    }

    void grammarIsKept()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, error);
        JsonReader::Error readError;
        QVERIFY(JsonReader::fromJson(text, &readError).isNull());
        QVERIFY(!readError.repeatedKey);
        QCOMPARE(int(readError.error), error);
        QJsonParseError qtError;
        qtError.error = QJsonParseError::ParseError(error);
        QCOMPARE(readError.errorString(), qtError.errorString());
        QVERIFY(readError.offset >= 0 && readError.offset <= text.size());
    }

    // Every member of every object, with the exact text of its value.
    void visitorSeesEachMember()
    {
        const QByteArray text
            = "{\"a\":1,\"b\":{\"c\":\"x\\\"y\",\"d\":[1,{\"e\":null}]},\"f\" : true }";
        QStringList members;
        QVERIFY(JsonReader::check(text, nullptr, [&](const QString &key, int begin, int end) {
            members << key + QLatin1Char('=') + QString::fromUtf8(text.mid(begin, end - begin));
        }));
        QCOMPARE(members,
                 QStringList({"a=1", "c=\"x\\\"y\"", "e=null", "d=[1,{\"e\":null}]",
                              "b={\"c\":\"x\\\"y\",\"d\":[1,{\"e\":null}]}", "f=true"}));
    }
};

QTEST_GUILESS_MAIN(tst_JsonReader)
#include "tst_jsonreader.moc"
