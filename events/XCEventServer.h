#pragma once

#include <atomic>

#include "foundation/sys/XCInstancePointer.h"

// The event engine's server: it loads, starts and stops the application's
// event groups. No events are evaluated yet; it keeps its started state.
class XCEventServer : public XCInstancePointer<XCEventServer> {
public:
    XCEventServer() : XCInstancePointer(this) {}
    virtual ~XCEventServer() = default;

    void load() {}
    void clearEvents() {}
    void start() { m_started = true; }
    void stop() { m_started = false; }
    bool isStarted() const { return m_started.load(); }

private:
    std::atomic<bool> m_started{false};
};
