#pragma once

#include <cstdint>

class CSyncObject;

// Scoped hold of a lock. Construction does not lock; `lock` takes the object
// with a time-out, and the destructor releases it when it is still held. The
// record neither owns nor deletes the object. One record holds at most one
// permit, and it never releases a permit it does not hold.
class CSyncLock {
public:
    explicit CSyncLock(CSyncObject* object);
    ~CSyncLock();
    CSyncLock(const CSyncLock&) = delete;
    CSyncLock& operator=(const CSyncLock&) = delete;

    // Takes the object within timeoutMs milliseconds (all ones, or -1:
    // without limit). 1 when held (also when it was held already), 0
    // otherwise.
    int lock(uint32_t timeoutMs);

    // Releases the object when held.
    void unlock();

private:
    CSyncObject* m_object;
    bool m_held;
};
