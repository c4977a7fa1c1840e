#include <PluginManagement/PluginInfoManager.h>

#include <Ostmark/config/CStorePaths.h>
#include <lumo/DPrintLog.h>

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <vector>

// The catalogue "AppPlugin.json" in a program folder of each test's own.
class tst_PluginInfoManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_logDir;

    PluginInfoManager *catalogue() const { return PluginInfoManager::instance(); }

    static bool writeCatalogue(const QByteArray &content)
    {
        QFile file(PluginInfoManager::filePath());
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    static QByteArray readCatalogue()
    {
        QFile file(PluginInfoManager::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static PluginInfo_t record(const QString &name, const QString &version)
    {
        PluginInfo_t info;
        info.name = name;
        info.version = version;
        return info;
    }

    QString log() const
    {
        lumo::DPrintLog::instance()->Flush();
        QFile file(m_logDir.filePath(QStringLiteral("catalogue.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(lumo::DPrintLog::instance()->SetFile(
            qPrintable(m_logDir.filePath(QStringLiteral("catalogue.log")))));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        ConfigInfo::CStorePaths::setProgramFolder(m_dir->path());
        catalogue()->reset();
    }

    void cleanup() { ConfigInfo::CStorePaths::setProgramFolder(QString()); }

    void oneInstanceForAllThreads()
    {
        PluginInfoManager *fromThread = nullptr;
        std::unique_ptr<QThread> thread(
            QThread::create([&fromThread] { fromThread = PluginInfoManager::instance(); }));
        thread->start();
        QVERIFY(thread->wait(5000));
        QCOMPARE(fromThread, PluginInfoManager::instance());
    }

    void readsWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("versions");

        QTest::newRow("two packages")
            << QByteArray(R"({"plugins": [{"name": "Alboro", "version": "1.0.0"},
                                          {"name": "Corrin", "version": "2.1"}]})")
            << QStringList {"Alboro", "Corrin"} << QStringList {"1.0.0", "2.1"};
        QTest::newRow("the later of two with one name")
            << QByteArray(R"({"plugins": [{"name": "Alboro", "version": "1.0.0"},
                                          {"name": "Alboro", "version": "1.0.3"}]})")
            << QStringList {"Alboro"} << QStringList {"1.0.3"};
        QTest::newRow("no version: any offer differs")
            << QByteArray(R"({"plugins": [{"name": "Alboro"}]})") << QStringList {"Alboro"}
            << QStringList {""};
        QTest::newRow("no name: the empty name")
            << QByteArray(R"({"plugins": [{"version": "1.0"}]})") << QStringList {""}
            << QStringList {"1.0"};
        QTest::newRow("other keys ignored")
            << QByteArray(R"({"x": 1, "plugins": [{"name": "A", "version": "1", "size": 3}]})")
            << QStringList {"A"} << QStringList {"1"};
    }

    void readsWhatTheFileHolds()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, names);
        QFETCH(QStringList, versions);

        QVERIFY(writeCatalogue(content));
        QMap<QString, PluginInfo_t> infos;
        QCOMPARE(catalogue()->getPluginInfos(infos), 0);
        QCOMPARE(infos.keys(), names);
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(infos.value(names.at(i)).name, names.at(i));
            QCOMPARE(infos.value(names.at(i)).version, versions.at(i));
        }
    }

    // Read failures leave the caller's map alone, log once per attempt, and the next write
    // replaces the file whole with what is in memory.
    void unusableFilesCountAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("logged");

        QTest::newRow("not JSON") << QByteArray("{\"plugins\": [") << "Json error[";
        QTest::newRow("an array") << QByteArray(R"([{"name": "Alboro", "version": "1.0"}])")
                                  << R"(Json format error[[{"name": "Alboro", "version": "1.0"}]])";
        QTest::newRow("plugins not an array")
            << QByteArray(R"({"plugins": {"name": "Alboro"}})") << "Json format error[";
        QTest::newRow("element not an object")
            << QByteArray(R"({"plugins": ["Alboro"]})") << "Json format error[";
        QTest::newRow("version a number")
            << QByteArray(R"({"plugins": [{"name": "Alboro", "version": 1.0}]})")
            << "Json format error[";
        QTest::newRow("a repeated key")
            << QByteArray(R"({"plugins": [], "plugins": [{"name": "Alboro", "version": "1.0"}]})")
            << "Json error[repeated key]";
        QTest::newRow("name a number")
            << QByteArray(R"({"plugins": [{"name": 7, "version": "1.0"}]})")
            << "Json format error[";
    }

    void unusableFilesCountAsEmpty()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, logged);

        QVERIFY(writeCatalogue(content));
        const int before = log().count(logged);
        QMap<QString, PluginInfo_t> infos {{QStringLiteral("Kept"), record("Kept", "9")}};
        QCOMPARE(catalogue()->getPluginInfos(infos), -1);
        QCOMPARE(infos.keys(), QStringList {"Kept"});
        QCOMPARE(log().count(logged), before + 1);
        QCOMPARE(catalogue()->getPluginInfos(infos), -1); // read again, logged again
        QCOMPARE(log().count(logged), before + 2);

        QCOMPARE(catalogue()->updatePluginInfo(record("Corrin", "1.2")), 0);
        QCOMPARE(QJsonDocument::fromJson(readCatalogue()).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"plugins":[{"name":"Corrin","version":"1.2"}]})"));
    }

    void missingFileIsEmptyWithoutLog()
    {
        const QString before = log();
        QMap<QString, PluginInfo_t> infos;
        QCOMPARE(catalogue()->getPluginInfos(infos), -1);
        QVERIFY(infos.isEmpty());
        QCOMPARE(log(), before);
    }

    // An empty catalogue is read again at every call; one with records is not.
    void emptyCatalogueIsReadAgain()
    {
        QVERIFY(writeCatalogue("{}"));
        QMap<QString, PluginInfo_t> infos;
        QCOMPARE(catalogue()->getPluginInfos(infos), 0);
        QVERIFY(infos.isEmpty());

        QVERIFY(writeCatalogue(R"({"plugins": [{"name": "Alboro", "version": "1"}]})"));
        QCOMPARE(catalogue()->getPluginInfos(infos), 0);
        QCOMPARE(infos.value("Alboro").version, QStringLiteral("1"));

        QVERIFY(writeCatalogue(R"({"plugins": [{"name": "Alboro", "version": "2"}]})"));
        QCOMPARE(catalogue()->getPluginInfos(infos), 0);
        QCOMPARE(infos.value("Alboro").version, QStringLiteral("1"));
    }

    // Only name and version, in name order, indented by four spaces, no byte-order mark.
    void writesNameAndVersionOnly()
    {
        PluginInfo_t fostra = record("Fostra", "2.0");
        fostra.lowestVersion = QStringLiteral("1.0");
        fostra.pcPackageFileName = QStringLiteral("http://store/Fostra.zip");
        fostra.forceUpdate = 1;
        QCOMPARE(catalogue()->updatePluginInfo(fostra), 0);
        QCOMPARE(catalogue()->updatePluginInfo(record("Alboro", "1.0")), 0);
        QCOMPARE(catalogue()->updatePluginInfo(record("Alboro", "1.1")), 0);

        QCOMPARE(readCatalogue(),
                 QByteArray("{\n"
                            "    \"plugins\": [\n"
                            "        {\n"
                            "            \"name\": \"Alboro\",\n"
                            "            \"version\": \"1.1\"\n"
                            "        },\n"
                            "        {\n"
                            "            \"name\": \"Fostra\",\n"
                            "            \"version\": \"2.0\"\n"
                            "        }\n"
                            "    ]\n"
                            "}\n"));
        // Memory keeps the whole record.
        QMap<QString, PluginInfo_t> infos;
        QCOMPARE(catalogue()->getPluginInfos(infos), 0);
        QCOMPARE(infos.value("Fostra"), fostra);
    }

    // The file is replaced, never written over: a reader holding the old file keeps it
    // whole, and no temporary file stays behind.
    void writeReplacesTheFileWhole()
    {
        QCOMPARE(catalogue()->updatePluginInfo(record("Alboro", "1.0")), 0);
        QFile old(PluginInfoManager::filePath());
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray before = readCatalogue();
        QCOMPARE(catalogue()->updatePluginInfo(record("Brenvik", "3.0")), 0);
        QCOMPARE(old.readAll(), before);
        QVERIFY(readCatalogue().contains("Brenvik"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList {"AppPlugin.json"});
    }

    // The install threads record packages while others are read: every record lands in the
    // file, none is torn.
    void recordsFromSeveralThreads()
    {
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back(QThread::create([t] {
                for (int i = 0; i < 10; ++i)
                    PluginInfoManager::instance()->updatePluginInfo(
                        record(QStringLiteral("P%1-%2").arg(t).arg(i), QStringLiteral("1")));
            }));
        }
        for (auto &thread : threads)
            thread->start();
        QMap<QString, PluginInfo_t> seen;
        while (std::any_of(threads.begin(), threads.end(), [](auto &t) { return t->isRunning(); }))
            catalogue()->getPluginInfos(seen);
        for (auto &thread : threads)
            QVERIFY(thread->wait(20000));

        catalogue()->reset();
        QMap<QString, PluginInfo_t> infos;
        QCOMPARE(catalogue()->getPluginInfos(infos), 0);
        QCOMPARE(infos.size(), 40);
    }

    void unwritableFileKeepsMemory()
    {
        // A folder where the file should be: it cannot be written.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("AppPlugin.json")));
        QCOMPARE(catalogue()->updatePluginInfo(record("Alboro", "1.0")), -1);
        QMap<QString, PluginInfo_t> infos;
        QCOMPARE(catalogue()->getPluginInfos(infos), 0);
        QCOMPARE(infos.value("Alboro").version, QStringLiteral("1.0"));

        QVERIFY(QDir(m_dir->path()).rmdir(QStringLiteral("AppPlugin.json")));
        QCOMPARE(catalogue()->updatePluginInfo(record("Corrin", "1.0")), 0);
        QVERIFY(readCatalogue().contains("Alboro"));
        QVERIFY(readCatalogue().contains("Corrin"));
    }
};

QTEST_GUILESS_MAIN(tst_PluginInfoManager)
#include "tst_plugininfomanager.moc"
