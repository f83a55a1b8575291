#pragma once

#include <mutex>
#include <vector>

#include "events/EventTrafficSettings.h"

class XCTelvaroSetup;
class XmlNode;

// The engine's set-up as the event traffic and the device-event server see
// it: the own HTTP port, the device-event listener of the preferences, and
// the addresses listener registrations may name besides their own
// ("preferences/listenerAddresses/address", read with the preferences).
class EngineEventTraffic : public EventTrafficSettings {
public:
    explicit EngineEventTraffic(const XCTelvaroSetup& setup);
    ~EngineEventTraffic() override;

    // Reads the allowed addresses of the element (null: none).
    void loadListenerAddresses(const XmlNode* element);

    int httpPort() const override;
    std::vector<XCString> listenerAddresses() const override;
    bool hasDeviceListeners() const override;
    DeviceListener deviceListener() const override;

private:
    const XCTelvaroSetup& m_setup;
    mutable std::mutex m_mutex;
    std::vector<XCString> m_addresses;
};
