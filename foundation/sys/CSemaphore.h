#pragma once

#include "foundation/sys/CSyncObject.h"
#include "foundation/sys/PosixSemaphore.h"

// A counting semaphore: each lock takes one permit, each unlock gives one
// back. Releases are not held to the maximum count.
class CSemaphore : public CSyncObject {
public:
    // Starts with `initial` permits, at most `maximum` (and at least 0).
    // Throws CThreadResourceException when the semaphore cannot be created,
    // as for a negative maximum.
    CSemaphore(int32_t initial, int32_t maximum);
    ~CSemaphore() override;

    int lock(uint32_t timeoutMs) override;

    // Releases one permit; result 1.
    int unlock() override;

    // Releases count permits (none when count <= 0); result 1.
    int unlockCount(int32_t count) override;

    int32_t maximum() const;

private:
    int32_t m_maximum;
    PosixSemaphore m_sem;
};
