#include "Sha256Worker.h"

#include "Sha256.h"

namespace Install {

Sha256Worker::Sha256Worker(QObject *parent)
    : QObject(parent)
    , m_thread([this] { run(); })
{ }

Sha256Worker::~Sha256Worker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
        m_queue.clear();
    }
    m_wake.notify_one();
    m_thread.join();
}

void Sha256Worker::addData(const QByteArray &piece)
{
    if (piece.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({piece, 0, m_iGeneration});
        m_iPending += piece.size();
    }
    m_wake.notify_one();
}

qint64 Sha256Worker::pendingBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_iPending;
}

int Sha256Worker::requestResult()
{
    int request = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        request = m_iLastRequest = m_iLastRequest % 1000000 + 1;
        m_queue.push_back({QByteArray(), request, m_iGeneration});
    }
    m_wake.notify_one();
    return request;
}

void Sha256Worker::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    m_iPending = 0;
    ++m_iGeneration;
}

void Sha256Worker::run()
{
    Sha256 hash;
    quint64 generation = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
        if (m_bStop)
            return;
        const Item item = std::move(m_queue.front());
        m_queue.pop_front();
        if (item.generation != generation) {
            // Everything of the earlier generation was dropped by reset().
            hash.reset();
            generation = item.generation;
        }
        lock.unlock();
        QString hex;
        if (item.request == 0)
            hash.addData(item.piece);
        else
            hex = hash.hexResult();
        lock.lock();
        if (item.generation != m_iGeneration)
            continue; // reset meanwhile: neither counted nor reported
        m_iPending -= item.piece.size();
        const bool caughtUp = m_queue.empty();
        // Emitted without the lock: a direct receiver may call back.
        lock.unlock();
        if (item.request != 0)
            emit sgnResult(item.request, hex);
        else if (caughtUp)
            emit sgnCaughtUp();
        lock.lock();
    }
}

} // namespace Install
