#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Install {

// SHA-256 over pieces handed in, computed on a thread of its own, so that the thread that
// receives the data only queues each piece: the queue holds the QByteArray itself, which
// shares its data, so nothing is copied.
//
// The calls belong to the thread that made the object; the hashing runs on the worker, which
// also emits the signals (connect with the default connection to have them queued to the
// receiver's thread). The destructor stops the worker; what it had not hashed is dropped.
class Sha256Worker : public QObject
{
    Q_OBJECT

public:
    // Starts the worker thread.
    explicit Sha256Worker(QObject *parent = nullptr);
    ~Sha256Worker() override;

    // Queues the next piece; it is hashed after every piece queued before it.
    void addData(const QByteArray &piece);
    // Bytes handed in and not hashed yet.
    qint64 pendingBytes() const;
    // Asks for the digest of everything handed in so far; sgnResult brings it with the number
    // returned here, and the hash starts again for what is handed in after this call.
    int requestResult();
    // Forgets everything handed in, hashed or not; a result asked for before is not sent.
    void reset();

signals:
    // Every piece handed in so far has been hashed.
    void sgnCaughtUp();
    // The digest as 64 lower-case hex digits.
    void sgnResult(int request, const QString &hex);

private:
    struct Item
    {
        QByteArray piece;
        int request = 0; // a result is asked for when not 0
        quint64 generation = 0;
    };
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Item> m_queue;
    qint64 m_iPending = 0;
    quint64 m_iGeneration = 0; // counts the resets; the worker starts again on a new one
    int m_iLastRequest = 0;
    bool m_bStop = false;
    std::thread m_thread; // last: started when everything above is set up
};

} // namespace Install
