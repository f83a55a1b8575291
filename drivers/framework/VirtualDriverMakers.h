#pragma once

#include <vector>

class XCDriver;
class XmlNode;

// The makers of the virtual drivers that compute from formulas. Those
// drivers sit above the driver framework, so the communication system's
// loaders reach them through these slots, which the formula layer fills at
// start-up (installVirtualDrivers). An empty slot makes no driver.
struct VirtualDriverMakers {
    // The one system-variables driver ("R$SYS").
    XCDriver* (*systemVariables)() = nullptr;
    // A discriminator from the root of its definition document; null when
    // the definition is refused.
    XCDriver* (*discriminator)(const XmlNode& root) = nullptr;
    // A calculated-variables group from its "variablesGroup" element; null
    // when the element is refused.
    XCDriver* (*calculatedVariablesGroup)(const XmlNode& element) = nullptr;
    // A zone from its "zone" element of "zones.xcfg"; null when the element
    // is refused.
    XCDriver* (*zone)(const XmlNode& element) = nullptr;
    // The event-variables drivers ("R$EVE"), one per loaded event of the
    // event engine, each attached to its event and configured; appended to
    // out in the order of the events.
    void (*eventsVariables)(std::vector<XCDriver*>& out) = nullptr;
};

VirtualDriverMakers& virtualDriverMakers();
