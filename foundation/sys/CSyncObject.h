#pragma once

#include <cstdint>

// Base of the system's locks: a timed lock and an unlock.
class CSyncObject {
public:
    // Time-out meaning "wait without limit" (all ones, also written -1).
    static constexpr uint32_t WAIT_FOREVER = 0xFFFFFFFFu;

    CSyncObject() = default;
    virtual ~CSyncObject();
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;

    // Takes the object, waiting at most timeoutMs milliseconds. 1 when taken,
    // 0 otherwise (time-out or failure).
    virtual int lock(uint32_t timeoutMs) = 0;

    // Releases the object. 1 when released, 0 when it failed.
    virtual int unlock() = 0;

    // Releases count permits; here nothing is done and the result is 1.
    virtual int unlockCount(int32_t count);
};
