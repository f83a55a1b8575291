#pragma once

#include <mutex>

#include "foundation/sys/XCInstancePointer.h"

// The engine's busy flag: while the engine is reloaded the HTTP dispatcher
// answers every request with 503 instead of letting it reach half-loaded
// objects. (The editing lock of the editor clients is not kept yet.)
class XCEngineLock : public XCInstancePointer<XCEngineLock> {
public:
    XCEngineLock() : XCInstancePointer(this) {}
    virtual ~XCEngineLock() = default;

    bool isBusy() const;
    // Sets the flag when the lock's mutex is taken within timeoutMs
    // milliseconds; false, with the flag unchanged, when it is not.
    bool setBusy(bool busy, int timeoutMs);

private:
    mutable std::timed_mutex m_mutex;
    bool m_busy = false;
};
