#include "drivers/containers/XCDriverContainerGUTILTCP.h"

#include "drivers/containers/XCDriverConnectionGUTILTCP.h"
#include "drivers/framework/XCDriverDevice.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

XCDriverContainerGUTILTCP::XCDriverContainerGUTILTCP(XCDriverDevice* analyser)
    : XCDriverContainer(analyser) {}

XCDriverContainerGUTILTCP::~XCDriverContainerGUTILTCP() {}

int XCDriverContainerGUTILTCP::loadConfig(const XmlNode* element) {
    if (element == nullptr)
        return 0;
    replaceConnection(new XCDriverConnectionGUTILTCP());
    if (connection->loadConfig(element) == 0)
        return 0;
    // The analyser reads a private copy of the element.
    XmlDocument copy;
    XmlNode* root = copy.createRoot(L"main");
    root->copyFrom(*element);
    if (device->loadConfig(root) == 0)
        return 0;
    connection->addChild(device.get());
    return 1;
}

bool XCDriverContainerGUTILTCP::isBaudRateSupported(int speedCode) const {
    return device->isBaudRateSupported(speedCode);
}

int XCDriverContainerGUTILTCP::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"ModbusTCP"));
    return 1;
}
