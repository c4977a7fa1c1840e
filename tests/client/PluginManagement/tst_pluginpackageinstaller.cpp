#include <PluginManagement/PluginPackageInstaller.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry below the folder with its content.
QMap<QString, QByteArray> contents(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(QDir(folder).relativeFilePath(path),
                       it.fileInfo().isDir() ? QByteArray("<dir>") : readFile(path));
    }
    return entries;
}

} // namespace

// Installing an unpacked package into a program folder: all or nothing, never writing over a
// file in place.
class tst_PluginPackageInstaller : public QObject
{
    Q_OBJECT

    QTemporaryDir m_package;
    QTemporaryDir m_program;

private slots:
    void init()
    {
        QDir(m_package.path()).removeRecursively();
        QDir(m_program.path()).removeRecursively();
        QDir().mkpath(m_package.path());
        QDir().mkpath(m_program.path());
    }

    void installsEveryFileOfTheTopFolder()
    {
        QVERIFY(writeFile(m_package.filePath("libCorrin.so"), "new library"));
        QVERIFY(writeFile(m_package.filePath("Corrin.dat"), "new data"));
        QVERIFY(writeFile(m_package.filePath("docs/readme.txt"), "not installed"));
        QVERIFY(writeFile(m_program.filePath("libCorrin.so"), "old library"));
        QVERIFY(writeFile(m_program.filePath("Korvel"), "the client"));

        // A reader of the old library keeps what it opened: the file is replaced, not
        // written over.
        QFile loaded(m_program.filePath("libCorrin.so"));
        QVERIFY(loaded.open(QIODevice::ReadOnly));

        const PluginPackageInstaller::Result result
            = PluginPackageInstaller(m_package.path(), m_program.path()).install();
        QVERIFY2(result.ok(), qPrintable(result.errorString));
        QCOMPARE(result.installedFiles, (QStringList {"Corrin.dat", "libCorrin.so"}));
        const QMap<QString, QByteArray> expected {
            {"Corrin.dat", "new data"}, {"Korvel", "the client"}, {"libCorrin.so", "new library"}};
        QCOMPARE(contents(m_program.path()), expected);
        QCOMPARE(loaded.readAll(), QByteArray("old library"));
    }

    // One file cannot take its place: the files before it go back, byte for byte, and no
    // temporary file stays.
    void failureLeavesTheFolderAsItWas_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<int>("error");

        // "b.so" is swapped in before "c.so" fails.
        QTest::newRow("a folder where a file goes")
            << "c.so/keep.txt" << int(PluginPackageInstaller::Error::TargetNotAFile);
        QTest::newRow("no room beside the target")
            << ".c.so.korvel-new/keep.txt" << int(PluginPackageInstaller::Error::CopyFailed);
    }

    void failureLeavesTheFolderAsItWas()
    {
        QFETCH(QString, blocker);
        QFETCH(int, error);

        QVERIFY(writeFile(m_package.filePath("b.so"), "new b"));
        QVERIFY(writeFile(m_package.filePath("c.so"), "new c"));
        QVERIFY(writeFile(m_program.filePath("b.so"), "old b"));
        QVERIFY(writeFile(m_program.filePath("Back-up-b.so"), "older b"));
        QVERIFY(writeFile(m_program.filePath(blocker), "in the way"));
        const QMap<QString, QByteArray> before = contents(m_program.path());

        const PluginPackageInstaller::Result result
            = PluginPackageInstaller(m_package.path(), m_program.path()).install();
        QVERIFY(!result.ok());
        QCOMPARE(int(result.error), error);
        QVERIFY(!result.errorString.isEmpty());
        QVERIFY(result.installedFiles.isEmpty());
        QCOMPARE(contents(m_program.path()), before);
    }

    void missingPackageFolder()
    {
        const PluginPackageInstaller::Result result
            = PluginPackageInstaller(m_package.filePath("gone"), m_program.path()).install();
        QCOMPARE(result.error, PluginPackageInstaller::Error::NoPackageFolder);
    }
};

QTEST_GUILESS_MAIN(tst_PluginPackageInstaller)
#include "tst_pluginpackageinstaller.moc"
