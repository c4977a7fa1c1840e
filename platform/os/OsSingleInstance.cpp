#include "OsSingleInstance.h"

#include "OsUser.h"

#include <QSharedMemory>

namespace os {

OsSingleInstance::OsSingleInstance(const QString &key)
    : m_memory(std::make_unique<QSharedMemory>(userKey(key)))
{ }

QString OsSingleInstance::userKey(const QString &key)
{
    return key + QLatin1Char('-') + OsUser::currentUserId();
}

OsSingleInstance::~OsSingleInstance() = default;

bool OsSingleInstance::create(int size)
{
#ifndef Q_OS_WIN
    // System V segments outlive their creator. Attaching and detaching removes a segment
    // that no live process holds any more; a live holder keeps it.
    if (m_memory->attach())
        m_memory->detach();
#endif
    return m_memory->create(size, QSharedMemory::ReadWrite);
}

bool OsSingleInstance::isHeld() const
{
    return m_memory->isAttached();
}

void OsSingleInstance::release()
{
    if (m_memory->isAttached())
        m_memory->detach();
}

QString OsSingleInstance::errorString() const
{
    return m_memory->errorString();
}

} // namespace os
