#include "drivers/containers/XCDriverContainerSUKUSTCP.h"

#include <cwchar>

#include "drivers/containers/XCDriverConnectionSUKUSTCP.h"
#include "drivers/framework/XCDriverDevice.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

XCDriverContainerSUKUSTCP::XCDriverContainerSUKUSTCP(XCDriverDevice* meter) : XCDriverContainer(meter) {}

XCDriverContainerSUKUSTCP::~XCDriverContainerSUKUSTCP() {}

const wchar_t* XCDriverContainerSUKUSTCP::getType() const {
    const wchar_t* meter = device->getType();
    if (meter != nullptr && std::wcscmp(meter, L"RITAL") == 0)
        return L"RITALTCP";
    if (meter != nullptr && std::wcscmp(meter, L"BINAN") == 0)
        return L"BINANTCP";
    return L"JIHUKTCP";
}

int XCDriverContainerSUKUSTCP::loadConfig(const XmlNode* element) {
    if (element == nullptr)
        return 0;
    replaceConnection(new XCDriverConnectionSUKUSTCP());
    if (connection->loadConfig(element) == 0)
        return 0;
    // The meter reads a private copy of the element.
    XmlDocument copy;
    XmlNode* root = copy.createRoot(L"main");
    root->copyFrom(*element);
    if (device->loadConfig(root) == 0)
        return 0;
    connection->addChild(device.get());
    return 1;
}

bool XCDriverContainerSUKUSTCP::isBaudRateSupported(int speedCode) const {
    return device->isBaudRateSupported(speedCode);
}

int XCDriverContainerSUKUSTCP::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"ModbusTCP"));
    return 1;
}
