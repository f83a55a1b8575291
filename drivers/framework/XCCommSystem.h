#pragma once

#include <atomic>

class XmlNode;

// The communication system: owns, starts, stops and ticks every driver.
//
// No drivers are built yet: loading keeps nothing, and start and stop only
// change the started state.
class XCCommSystem {
public:
    XCCommSystem();
    virtual ~XCCommSystem();
    XCCommSystem(const XCCommSystem&) = delete;
    XCCommSystem& operator=(const XCCommSystem&) = delete;

    static XCCommSystem* getInstance();

    void clear(bool all) {}
    void loadCommSystem(const XmlNode* node) {}
    void loadParking() {}
    void loadCalculatedVariables() {}
    void loadDiscriminators() {}
    void loadZones() {}
    void createEventsDriver() {}

    void start() { m_started = true; }
    void stop(bool stopLines) { m_started = false; }
    bool isStarted() const { return m_started.load(); }

private:
    std::atomic<bool> m_started;
};
