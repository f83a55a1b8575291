#include "engine/EngineEventTraffic.h"

#include "engine/XCTelvaroSetup.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlNode.h"

namespace {

XCString utf8Of(const XCWString& text) {
    XCString out;
    wideToUtf8(out, text);
    return out;
}

} // namespace

EngineEventTraffic::EngineEventTraffic(const XCTelvaroSetup& setup) : m_setup(setup) {}

EngineEventTraffic::~EngineEventTraffic() {
    withdrawInstance();
}

void EngineEventTraffic::loadListenerAddresses(const XmlNode* element) {
    std::vector<XCString> addresses;
    if (element != nullptr) {
        for (auto it = element->childrenBegin(); it != element->childrenEnd(); ++it) {
            if ((*it)->getName().equals(L"address") && !(*it)->getText().isEmpty())
                addresses.push_back(utf8Of((*it)->getText()));
        }
    }
    std::lock_guard<std::mutex> hold(m_mutex);
    m_addresses.swap(addresses);
}

int EngineEventTraffic::httpPort() const {
    return m_setup.getHttpPort();
}

std::vector<XCString> EngineEventTraffic::listenerAddresses() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_addresses;
}

bool EngineEventTraffic::hasDeviceListeners() const {
    return m_setup.hasDeviceListeners();
}

EventTrafficSettings::DeviceListener EngineEventTraffic::deviceListener() const {
    XCTelvaroSetup::EventListener listener;
    m_setup.getEventListener(listener);
    DeviceListener out;
    out.name = listener.name;
    out.id = listener.id;
    out.ip = utf8Of(listener.ip);
    out.socket = listener.socket;
    out.uri = utf8Of(listener.uri);
    out.user = utf8Of(listener.user);
    out.password = utf8Of(listener.password);
    out.flags = listener.flags;
    return out;
}
