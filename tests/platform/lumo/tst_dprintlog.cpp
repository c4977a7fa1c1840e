#include <lumo/DLogExcerpt.h>
#include <lumo/DPrintLog.h>

#include <QtTest>

#include <thread>
#include <vector>

namespace {

struct Widget
{
    void method() { LUMO_LOG(4, "from %s %d", "method", 7); }
};

} // namespace

class tst_DPrintLog : public QObject
{
    Q_OBJECT

private slots:
    void shortFunctionName_data()
    {
        QTest::addColumn<QString>("pretty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("method") << "void CTopToolBar::onRPCCall(Web::CWebBaseMsg*)"
                                << "CTopToolBar::onRPCCall";
        QTest::newRow("namespaced virtual const")
            << "virtual bool Web::CWebMessageQueue::process(int) const"
            << "CWebMessageQueue::process";
        QTest::newRow("free function") << "int main(int, char**)"
                                       << "main";
        QTest::newRow("pointer return") << "QWidget* Factory::make()"
                                        << "Factory::make";
    }

    void shortFunctionName()
    {
        QFETCH(QString, pretty);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(lumo::DPrintLog::shortFunctionName(qPrintable(pretty))),
                 expected);
    }

    // One file, many threads, long records: every line is one whole record.
    // A received text in a record: whole while short, else its start, cut between
    // characters, and its size.
    void excerptOfAReceivedText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QByteArray>("excerpt");
        QTest::newRow("short") << QByteArray("abc") << 8 << QByteArray("abc");
        QTest::newRow("exactly the limit") << QByteArray("abcdefgh") << 8 << QByteArray("abcdefgh");
        QTest::newRow("cut") << QByteArray("abcdefghij") << 8
                             << QByteArray("abcdefgh... (10 bytes)");
        // "\xe4\xb8\xad" is one character of three bytes: it goes whole or not at all.
        QTest::newRow("inside a character")
            << QByteArray("abcdef\xe4\xb8\xadxyz") << 8 << QByteArray("abcdef... (12 bytes)");
        QTest::newRow("after a character") << QByteArray("abcde\xe4\xb8\xadxyz") << 8
                                           << QByteArray("abcde\xe4\xb8\xad... (11 bytes)");
        QTest::newRow("empty") << QByteArray() << 8 << QByteArray();
    }

    void excerptOfAReceivedText()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, maxBytes);
        QFETCH(QByteArray, excerpt);
        const std::string result
            = lumo::DLogExcerpt(text.constData(), size_t(text.size()), size_t(maxBytes));
        QCOMPARE(QByteArray::fromStdString(result), excerpt);
        QCOMPARE(lumo::DLogExcerpt(QByteArray(1 << 20, 'x').constData(), 1 << 20).size(),
                 lumo::kLogExcerptSize + std::string("... (1048576 bytes)").size());
    }

    void recordsFromThreadsNeverInterleave()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        QVERIFY(lumo::DPrintLog::instance()->SetFile("log/run"));
        Widget().method();

        constexpr int kThreads = 8;
        constexpr int kRecords = 2000;
        const std::string payload(1500, 'x'); // longer than the formatter's stack buffer
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, &payload] {
                for (int i = 0; i < kRecords; ++i)
                    LUMO_LOG(6, "T%d N%d %s line\nbreak END", t, i, payload.c_str());
            });
        }
        for (std::thread &t : threads)
            t.join();
        lumo::DPrintLog::instance()->Flush();

        // The records outgrow one file: read the rotated ones too.
        QByteArray all;
        const QDir logDir(dir.filePath("log"));
        const QStringList files = logDir.entryList({"run*"}, QDir::Files);
        QVERIFY(files.size() > 1);
        for (const QString &name : files) {
            QFile file(logDir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            all += file.readAll();
        }
        const QList<QByteArray> lines = all.split('\n');
        QRegularExpression shape(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\[E\\] \\[\\d+\\] "
                           "tst_dprintlog\\.cpp:\\d+ \\S+ T(\\d) N(\\d+) x{1500} line break END$"));
        int records = 0;
        QVector<int> seen(kThreads, 0);
        for (const QByteArray &line : lines) {
            if (line.isEmpty() || line.contains("[I]"))
                continue;
            const QRegularExpressionMatch m = shape.match(QString::fromUtf8(line));
            QVERIFY2(m.hasMatch(), line.left(200).constData());
            ++seen[m.captured(1).toInt()];
            ++records;
        }
        QCOMPARE(records, kThreads * kRecords);
        for (int count : seen)
            QCOMPARE(count, kRecords);
        QVERIFY(all.contains("[I] ["));
        QVERIFY(all.contains("Widget::method from method 7"));
    }

    // A record of the flow is in the file at once, without a flush from the program; details
    // wait for the next one.
    void flowRecordsReachTheFileAtOnce()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        QVERIFY(lumo::DPrintLog::instance()->SetFile("log/flow"));
        LUMO_LOG(3, "a detail");
        LUMO_LOG(4, "login complete");
        QFile file(dir.filePath(QStringLiteral("log/flow")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(written.contains("a detail"));
        QVERIFY(written.contains("login complete"));
    }

    // A long run beside the logs of earlier ones: its rotated files beyond the kept number go,
    // the folder keeps within its bound by losing the oldest logs, and yesterday's file of the
    // same name is set aside rather than appended to.
    void folderStaysWithinItsBounds()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        QVERIFY(QDir().mkpath(QStringLiteral("log")));
        const QDateTime now = QDateTime::currentDateTime();
        const auto write = [](const QString &path, const QByteArray &content,
                              const QDateTime &written) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
                && file.flush() && file.setFileTime(written, QFileDevice::FileModificationTime);
        };
        for (int i = 0; i < 3; ++i)
            QVERIFY(write(QStringLiteral("log/0%1-00-00").arg(i), QByteArray(100 << 10, 'o'),
                          now.addDays(-2).addSecs(-3600 * i)));
        const QDateTime yesterday = now.addDays(-1);
        QVERIFY(write(QStringLiteral("log/run"), "yesterday's run\n", yesterday));

        lumo::DLogFolder::Limits limits;
        limits.fileBytes = 64 << 10;
        limits.rotatedFiles = 2;
        limits.folderBytes = 256 << 10;
        lumo::DPrintLog::instance()->SetFileLimits(limits);
        QVERIFY(lumo::DPrintLog::instance()->SetFile("log/run"));
        lumo::DPrintLog::instance()->SetFileLimits(lumo::DLogFolder::Limits());
        const std::string payload(200, 'x');
        for (int i = 0; i < 5000; ++i)
            LUMO_LOG(6, "record %d %s", i, payload.c_str());
        lumo::DPrintLog::instance()->Flush();

        const QDir logDir(QStringLiteral("log"));
        qint64 total = 0;
        for (const QFileInfo &info : logDir.entryInfoList(QDir::Files))
            total += info.size();
        QVERIFY2(total <= qint64(limits.folderBytes), QByteArray::number(total).constData());
        const QString setAside = yesterday.date().toString(Qt::ISODate) + QStringLiteral("_run");
        QCOMPARE(logDir.entryList(QDir::Files, QDir::Name),
                 QStringList({setAside, "run", "run.1", "run.2"}));
        QFile old(logDir.filePath(setAside));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("yesterday's run\n"));
        QFile current(logDir.filePath(QStringLiteral("run")));
        QVERIFY(current.open(QIODevice::ReadOnly));
        const QByteArray text = current.readAll();
        QVERIFY(text.contains("record 4999"));
        QVERIFY(!text.contains("yesterday"));
        QVERIFY(current.size() <= qint64(limits.fileBytes));
    }
};

QTEST_GUILESS_MAIN(tst_DPrintLog)
#include "tst_dprintlog.moc"
