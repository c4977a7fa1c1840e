#include <os/OsSingleInstance.h>
#include <support/OtherUser.h>

#include <QtTest>

#include <signal.h>

class tst_OsSingleInstance : public QObject
{
    Q_OBJECT

    QString m_key;

    // The holder runs as this user, or as the second local user.
    bool startHolder(QProcess &holder, QByteArray *answer, bool asOtherUser = false)
    {
        const QString program = QStringLiteral(KORVEL_TEST_BIN_DIR "/instance_holder");
        if (asOtherUser)
            holder.start(korveltest::OtherUser::program(),
                         korveltest::OtherUser::arguments(program, {m_key}));
        else
            holder.start(program, {m_key});
        if (!holder.waitForStarted(10000))
            return false;
        if (!holder.waitForReadyRead(10000))
            return false;
        *answer = holder.readLine().trimmed();
        return true;
    }

private slots:
    void init()
    {
        m_key = QStringLiteral("KorvelTest-%1-%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QRandomGenerator::global()->generate());
    }

    void liveHolderRefusesTheNext()
    {
        QProcess holder;
        QByteArray answer;
        QVERIFY(startHolder(holder, &answer));
        QCOMPARE(answer, QByteArray("held"));

        os::OsSingleInstance second(m_key);
        QVERIFY(!second.create());
        QVERIFY(!second.isHeld());

        holder.kill();
        holder.waitForFinished();
        os::OsSingleInstance cleanup(m_key); // leaves no segment behind
        QVERIFY(cleanup.create());
    }

    void killedHolderDoesNotBlockTheNext()
    {
        QProcess holder;
        QByteArray answer;
        QVERIFY(startHolder(holder, &answer));
        QCOMPARE(answer, QByteArray("held"));
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(10000));

        os::OsSingleInstance next(m_key);
        QVERIFY2(next.create(), qPrintable(next.errorString()));
        QVERIFY(next.isHeld());

        // And now this process is the live holder.
        QProcess third;
        QVERIFY(startHolder(third, &answer));
        QCOMPARE(answer, QByteArray("refused"));
        third.waitForFinished();
    }

    // Each user has an instance of their own: a live holder of another user blocks nobody
    // here, and ours does not block theirs.
    void otherUsersHoldTheirOwn()
    {
        const QString reason = korveltest::OtherUser::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QProcess theirs;
        QByteArray answer;
        QVERIFY(startHolder(theirs, &answer, true));
        QCOMPARE(answer, QByteArray("held"));

        os::OsSingleInstance mine(m_key);
        QVERIFY2(mine.create(), qPrintable(mine.errorString()));

        QProcess theirSecond;
        QVERIFY(startHolder(theirSecond, &answer, true));
        QCOMPARE(answer, QByteArray("refused"));
        theirSecond.waitForFinished();
        theirs.kill();
        theirs.waitForFinished();

        // The other way round: ours first, then theirs.
        QProcess theirNext;
        QVERIFY(startHolder(theirNext, &answer, true));
        QCOMPARE(answer, QByteArray("held"));
        theirNext.kill();
        theirNext.waitForFinished();
    }

    void releaseLetsTheNextIn()
    {
        os::OsSingleInstance first(m_key);
        QVERIFY(first.create());
        first.release();
        os::OsSingleInstance second(m_key);
        QVERIFY(second.create());
    }
};

QTEST_GUILESS_MAIN(tst_OsSingleInstance)
#include "tst_ossingleinstance.moc"
