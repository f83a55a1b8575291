#pragma once

#include <vector>

#include "drivers/framework/XCDriverRegistry.h"

class XCDriver;

// Drivers a request copied from the communication system with a hold on
// each (XCCommSystem::holdParentDrivers, holdFieldDrivers); hands them back
// when it goes, so that a reload deletes none of them while the request
// reads them.
class XCHeldDrivers {
public:
    explicit XCHeldDrivers(std::vector<XCDriver*> drivers) : m_drivers(std::move(drivers)) {}
    ~XCHeldDrivers() {
        for (XCDriver* driver : m_drivers)
            releaseDriver(driver);
    }
    XCHeldDrivers(const XCHeldDrivers&) = delete;
    XCHeldDrivers& operator=(const XCHeldDrivers&) = delete;

    const std::vector<XCDriver*>& drivers() const { return m_drivers; }

private:
    std::vector<XCDriver*> m_drivers;
};
