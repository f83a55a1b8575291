#pragma once

#include "foundation/sys/CSyncObject.h"
#include "foundation/sys/PosixSemaphore.h"

#include <mutex>

// A one-permit lock. Not recursive: a thread that locks a mutex it already
// holds waits like any other thread, until its time-out. No owner is kept.
class CMutex : public CSyncObject {
public:
    // Throws CThreadResourceException when the lock cannot be created.
    CMutex();
    ~CMutex() override;

    int lock(uint32_t timeoutMs) override;

    // Releases the mutex. A release while the mutex is free is refused
    // (result 0), so a stray release can never let two holders in. The
    // check and the release are one step for concurrent releases.
    int unlock() override;

private:
    PosixSemaphore m_sem;
    std::mutex m_release;
};
