#pragma once

#include <cstdint>
#include <vector>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

// What the event traffic between servers and the device-event server need
// of the engine's set-up. The engine installs it; without it the own port
// is unknown (0), no address beyond a registration's own is allowed and no
// device listener is configured.
class EventTrafficSettings : public XCInstancePointer<EventTrafficSettings> {
public:
    // The device-event listener of the application's preferences.
    struct DeviceListener {
        XCWString name;
        XCWString id;
        XCString ip;
        int socket = 0;
        XCString uri;
        XCString user;
        XCString password;
        uint32_t flags = 0xFFFFFFFFu;
    };

    // The server's own HTTP port.
    virtual int httpPort() const = 0;
    // The addresses (besides the registering peer's own) that a listener
    // registration may name: peers behind address translation.
    virtual std::vector<XCString> listenerAddresses() const = 0;
    // The application has "preferences/deviceListeners".
    virtual bool hasDeviceListeners() const = 0;
    virtual DeviceListener deviceListener() const = 0;

protected:
    EventTrafficSettings() : XCInstancePointer<EventTrafficSettings>(this) {}
    virtual ~EventTrafficSettings() = default;
};
