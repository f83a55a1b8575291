#pragma once

#include <atomic>

#include "foundation/sys/XCInstancePointer.h"

class XmlNode;

// The communication system: owns, starts, stops and ticks every driver.
//
// No drivers are built yet: loading keeps nothing, and start and stop only
// change the started state.
class XCCommSystem : public XCInstancePointer<XCCommSystem> {
public:
    XCCommSystem() : XCInstancePointer(this) {}
    virtual ~XCCommSystem() = default;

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
    std::atomic<bool> m_started{false};
};
