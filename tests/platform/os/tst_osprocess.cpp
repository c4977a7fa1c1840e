#include <os/OsProcess.h>
#include <support/OtherUser.h>

#include <QtTest>

#include <signal.h>
#include <unistd.h>

namespace {

char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const int at = line.lastIndexOf(')') + 2;
    return at > 1 && at < line.size() ? line.at(at) : 0;
}

} // namespace

class tst_OsProcess : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A copy of sleep under a chosen name: its executable file name is that name.
    QString sleeper(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        if (!QFile::exists(path))
            QFile::copy(QStringLiteral("/bin/sleep"), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void listsItself()
    {
        const qint64 self = os::OsProcess::currentPid();
        const QString myName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        bool found = false;
        for (const os::ProcessEntry &entry : os::OsProcess::list()) {
            if (entry.pid == self) {
                QCOMPARE(entry.exeName, myName);
                QCOMPARE(entry.exePath, QCoreApplication::applicationFilePath());
                QCOMPARE(entry.parentPid, qint64(::getppid()));
                QVERIFY(entry.ownedByCurrentUser);
                found = true;
            }
        }
        QVERIFY(found);
        QCOMPARE(os::OsProcess::currentExecutablePath(), QCoreApplication::applicationFilePath());
    }

    void endsExactlyTheNamedOnes()
    {
        QVERIFY(m_dir.isValid());
        const QString victimName = QStringLiteral("korvel-victim");
        // Longer than the kernel's 15-character process name, so a prefix compare would hit.
        const QString longerName = QStringLiteral("korvel-victim-helper");
        QProcess a, b, longer;
        a.start(sleeper(victimName), {QStringLiteral("60")});
        b.start(sleeper(victimName), {QStringLiteral("60")});
        longer.start(sleeper(longerName), {QStringLiteral("60")});
        QVERIFY(a.waitForStarted() && b.waitForStarted() && longer.waitForStarted());

        QCOMPARE(os::OsProcess::terminateByName(victimName), 2);
        QVERIFY(a.waitForFinished(5000));
        QVERIFY(b.waitForFinished(5000));
        QCOMPARE(longer.state(), QProcess::Running);
        QVERIFY(!longer.waitForFinished(200));

        QVERIFY(os::OsProcess::terminate(longer.processId()));
        QVERIFY(longer.waitForFinished(5000));
    }

    // Another user's process of the same name is neither ours nor ended, even for root.
    void neverEndsAnotherUsersProcess()
    {
        const QString reason = korveltest::OtherUser::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QTemporaryDir shared; // readable by the other user
        QVERIFY(QFile::setPermissions(shared.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ReadOther | QFile::ExeOther));
        const QString name = QStringLiteral("korvel-shared-sleeper");
        const QString program = shared.filePath(name);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        QVERIFY(QFile::setPermissions(
            program, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        QProcess theirs;
        theirs.start(korveltest::OtherUser::program(),
                     korveltest::OtherUser::arguments(program, {QStringLiteral("60")}));
        QVERIFY(theirs.waitForStarted());
        // setpriv replaces itself with the program: wait until the process runs it.
        os::ProcessEntry seen;
        QTRY_VERIFY([&] {
            for (const os::ProcessEntry &entry : os::OsProcess::list()) {
                if (entry.pid == theirs.processId() && entry.exeName == name) {
                    seen = entry;
                    return true;
                }
            }
            return false;
        }());
        QVERIFY(!seen.ownedByCurrentUser);

        QCOMPARE(os::OsProcess::terminateByName(name), 0);
        QVERIFY(!theirs.waitForFinished(200));
        QCOMPARE(theirs.state(), QProcess::Running);
        theirs.kill();
        theirs.waitForFinished();
    }

    // Only the program of the given folder matches, not one of the same name elsewhere, also
    // when the folder is named through a link.
    void runsFromTheGivenFolderOnly()
    {
        QTemporaryDir here, elsewhere;
        const QString name = QStringLiteral("korvel-folder-sleeper");
        QProcess mine, other;
        for (auto [dir, process] : {std::pair(&here, &mine), std::pair(&elsewhere, &other)}) {
            const QString program = dir->filePath(name);
            QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
            QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
            process->start(program, {QStringLiteral("60")});
            QVERIFY(process->waitForStarted());
        }
        const QString link = m_dir.filePath(QStringLiteral("here-link"));
        QVERIFY(QFile::link(here.path(), link));

        QList<qint64> matched, matchedThroughLink;
        for (const os::ProcessEntry &entry : os::OsProcess::list()) {
            if (os::OsProcess::runsFrom(entry, here.path()))
                matched << entry.pid;
            if (os::OsProcess::runsFrom(entry, link))
                matchedThroughLink << entry.pid;
        }
        QCOMPARE(matched, QList<qint64>({mine.processId()}));
        QCOMPARE(matchedThroughLink, matched);
        QVERIFY(!os::OsProcess::runsFrom(os::ProcessEntry(), here.path()));
        mine.kill();
        other.kill();
        mine.waitForFinished();
        other.waitForFinished();
    }

    void neverEndsTheCaller()
    {
        const QString myName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QCOMPARE(os::OsProcess::terminateByName(myName), 0);
        QCOMPARE(os::OsProcess::terminateByName(QString()), 0);
    }

    // The updater ends only processes of its own installation: this user's, with their
    // executable in its folder; a namesake elsewhere, or another user's, stays.
    void endsOnlyOneInstallationsProcesses()
    {
        QTemporaryDir installed;
        QTemporaryDir elsewhere;
        QVERIFY(installed.isValid() && elsewhere.isValid());
        const QString name = QStringLiteral("korvel-helper");
        auto copy = [&name](const QTemporaryDir &dir) {
            const QString path = dir.filePath(name);
            QFile::copy(QStringLiteral("/bin/sleep"), path);
            QFile::setPermissions(
                path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            return path;
        };
        QProcess own, namesake, foreign;
        own.start(copy(installed), {QStringLiteral("60")});
        namesake.start(copy(elsewhere), {QStringLiteral("60")});
        QVERIFY(own.waitForStarted() && namesake.waitForStarted());
        const bool withOtherUser = korveltest::OtherUser::unavailableReason().isEmpty();
        if (withOtherUser) {
            // The same executable, run by another user.
            QFile::setPermissions(installed.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                      | QFile::ReadOther | QFile::ExeOther);
            foreign.start(
                korveltest::OtherUser::program(),
                korveltest::OtherUser::arguments(installed.filePath(name), {QStringLiteral("60")}));
            QVERIFY(foreign.waitForStarted());
            // setpriv replaces itself with the program.
            QTRY_VERIFY([&] {
                for (const os::ProcessEntry &entry : os::OsProcess::list()) {
                    if (entry.pid == foreign.processId() && entry.exeName == name)
                        return true;
                }
                return false;
            }());
            QVERIFY(!os::OsProcess::isOwnProcessIn(foreign.processId(), installed.path()));
        }

        QVERIFY(os::OsProcess::isOwnProcessIn(own.processId(), installed.path()));
        QVERIFY(!os::OsProcess::isOwnProcessIn(namesake.processId(), installed.path()));
        QVERIFY(!os::OsProcess::isOwnProcessIn(
            os::OsProcess::currentPid(),
            QFileInfo(QCoreApplication::applicationFilePath()).absolutePath()));

        QCOMPARE(os::OsProcess::terminateOwnByNameIn(name, installed.path()), 1);
        QVERIFY(own.waitForFinished(5000));
        QVERIFY(!namesake.waitForFinished(200));
        if (withOtherUser) {
            QCOMPARE(foreign.state(), QProcess::Running);
            foreign.kill();
            QVERIFY(foreign.waitForFinished(5000));
        }
        QVERIFY(!os::OsProcess::terminateOwnIn(namesake.processId(), installed.path()));
        QVERIFY(os::OsProcess::terminateOwnIn(namesake.processId(), elsewhere.path()));
        QVERIFY(namesake.waitForFinished(5000));
        QVERIFY(!os::OsProcess::isOwnProcessIn(-1, installed.path()));
    }

    // A process of the installation goes with the processes it started, wherever those lie.
    void endsAProcessWithItsChildren()
    {
        QTemporaryDir installed;
        const QString client = installed.filePath(QStringLiteral("korvel-client"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sh"), client));
        QVERIFY(QFile::setPermissions(client, QFile::ReadOwner | QFile::ExeOwner));
        QProcess parent;
        parent.start(client, {QStringLiteral("-c"), QStringLiteral("sleep 600 & wait")});
        QVERIFY(parent.waitForStarted());
        qint64 child = 0;
        QTRY_VERIFY([&] {
            for (const os::ProcessEntry &entry : os::OsProcess::list()) {
                if (entry.parentPid == parent.processId())
                    child = entry.pid;
            }
            return child > 0;
        }());
        QVERIFY(!os::OsProcess::isOwnProcessIn(child, installed.path())); // /bin/sleep's

        QVERIFY(!os::OsProcess::terminateOwnTreeIn(parent.processId(), m_dir.path()));
        QVERIFY(os::OsProcess::terminateOwnTreeIn(parent.processId(), installed.path()));
        QVERIFY(parent.waitForFinished(5000));
        // Gone, or a zombie for whoever reaps orphans here.
        QTRY_VERIFY(::kill(pid_t(child), 0) != 0 || processState(child) == 'Z');
    }

    void executableFileName()
    {
#ifdef Q_OS_WIN
        QCOMPARE(os::OsProcess::executableFileName(QStringLiteral("Update")),
                 QStringLiteral("Update.exe"));
#else
        QCOMPARE(os::OsProcess::executableFileName(QStringLiteral("Update")),
                 QStringLiteral("Update"));
#endif
    }
};

QTEST_GUILESS_MAIN(tst_OsProcess)
#include "tst_osprocess.moc"
