#include "foundation/sys/CSyncLock.h"

#include "foundation/sys/CSyncObject.h"

CSyncLock::CSyncLock(CSyncObject* object) : m_object(object), m_held(false) {}

CSyncLock::~CSyncLock() {
    if (m_held)
        unlock();
}

int CSyncLock::lock(uint32_t timeoutMs) {
    if (m_held)
        return 1;
    if (!m_object || m_object->lock(timeoutMs) != 1)
        return 0;
    m_held = true;
    return 1;
}

void CSyncLock::unlock() {
    if (m_held && m_object->unlock() == 1)
        m_held = false;
}
