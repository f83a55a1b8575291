#pragma once

#include <atomic>

// The event engine's server: it loads, starts and stops the application's
// event groups. No events are evaluated yet; it keeps its started state.
class XCEventServer {
public:
    XCEventServer();
    virtual ~XCEventServer();
    XCEventServer(const XCEventServer&) = delete;
    XCEventServer& operator=(const XCEventServer&) = delete;

    static XCEventServer* getInstance();

    void load() {}
    void clearEvents() {}
    void start() { m_started = true; }
    void stop() { m_started = false; }
    bool isStarted() const { return m_started.load(); }

private:
    std::atomic<bool> m_started;
};
