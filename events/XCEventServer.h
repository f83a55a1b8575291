#pragma once

#include <atomic>

#include "foundation/sys/XCInstancePointer.h"

// The event engine's server: it loads, starts and stops the application's
// event groups. No events are evaluated yet; it keeps its started state and,
// when it starts, publishes the number of events as R$SYS.NEVE.
class XCEventServer : public XCInstancePointer<XCEventServer> {
public:
    XCEventServer() : XCInstancePointer(this) {}
    virtual ~XCEventServer() = default;

    void load() {}
    void clearEvents() {}
    void start();
    // The number of configured events (no event groups are loaded yet).
    int eventCount() const { return 0; }
    void stop() { m_started = false; }
    bool isStarted() const { return m_started.load(); }

private:
    std::atomic<bool> m_started{false};
};
