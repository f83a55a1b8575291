#pragma once

#include <mutex>

// The engine's busy flag: while the engine is reloaded the HTTP dispatcher
// answers every request with 503 instead of letting it reach half-loaded
// objects. (The editing lock of the editor clients is not kept yet.)
class XCEngineLock {
public:
    XCEngineLock();
    virtual ~XCEngineLock();
    XCEngineLock(const XCEngineLock&) = delete;
    XCEngineLock& operator=(const XCEngineLock&) = delete;

    static XCEngineLock* getInstance();

    bool isBusy() const;
    // Sets the flag when the lock's mutex is taken within timeoutMs
    // milliseconds; false, with the flag unchanged, when it is not.
    bool setBusy(bool busy, int timeoutMs);

private:
    mutable std::timed_mutex m_mutex;
    bool m_busy;
};
