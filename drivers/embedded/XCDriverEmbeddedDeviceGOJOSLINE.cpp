#include "drivers/embedded/XCDriverEmbeddedDeviceGOJOSLINE.h"

#include <memory>

#include "drivers/embedded/XCDriverVarsEmbeddedDeviceGOJOSLINE.h"
#include "drivers/framework/XCDriverConnectionRSLINE.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlNode.h"

namespace {

// The line of modules of a host box, loaded from the box's device element:
// the box from the element itself, the line from its "connectionLine"
// child, which must hold the line's "cadence".
class HostLine : public XCDriverConnectionRSLINE {
public:
    int loadConfig(const XmlNode* element) override {
        if (element == nullptr)
            return 0;
        if (!m_host) {
            m_host.reset(new XCDriverEmbeddedDeviceGOJOSLINE());
            if (!m_host->loadConfig(element))
                return 0;
            addChild(m_host.get());
        }
        const XmlNode* line = element->findNode(L"connectionLine");
        if (line == nullptr) {
            const XCWString name = m_host->getName();
            logMessage(LogEmerg, L"%ls: Does not exist xml tag to load config line connection!", name.data());
            return 0;
        }
        return XCDriverConnectionRSLINE::loadConfig(line);
    }
    // The box's device element: the box's keys, the line's in "connectionLine".
    int saveConfig(XmlNode* element) const override {
        if (element == nullptr || !m_host || !m_host->saveConfig(element))
            return 0;
        XmlNode* line = element->findNode(L"connectionLine");
        if (line == nullptr)
            line = element->addChild(L"connectionLine");
        return XCDriverConnectionRSLINE::saveConfig(line);
    }
    // The line stands for the box's element in the application.
    const wchar_t* getType() const override { return L"GOJOSLINEEMBEDDED"; }
    ~HostLine() override {
        if (m_host)
            removeChild(m_host.get());
    }

private:
    std::unique_ptr<XCDriverEmbeddedDeviceGOJOSLINE> m_host;
};

} // namespace

XCDriverEmbeddedDeviceGOJOSLINE::XCDriverEmbeddedDeviceGOJOSLINE()
    : XCDriverEmbeddedDevice(new XCDriverVarsEmbeddedDeviceGOJOSLINE()) {}

XCDriverEmbeddedDeviceGOJOSLINE::~XCDriverEmbeddedDeviceGOJOSLINE() = default;

XCDriver* XCDriverEmbeddedDeviceGOJOSLINE::createHostLine(int) {
    return new HostLine();
}

int XCDriverEmbeddedDeviceGOJOSLINE::pollStep(XCDriverConnection*) {
    setStatus(STATUS_OK);
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return 2;
}
