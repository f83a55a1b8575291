#include "drivers/containers/XCDriverContainerGEPEDTCP.h"

#include "drivers/framework/XCDriverDevice.h"
#include "foundation/xml/XmlNode.h"

XCDriverContainerGEPEDTCP::XCDriverContainerGEPEDTCP(int variant, XCDriverDevice* model)
    : XCDriverContainer(model), variant(variant) {}

XCDriverContainerGEPEDTCP::~XCDriverContainerGEPEDTCP() {}

int XCDriverContainerGEPEDTCP::loadConfig(const XmlNode* element) {
    if (element == nullptr)
        return 0;
    XCWString type;
    element->getChildText(type, L"type", L"");
    if (!(type == XCWString(L"TCP")))
        return 0;
    return XCDriverContainer::loadConfig(element);
}

bool XCDriverContainerGEPEDTCP::isBaudRateSupported(int speedCode) const {
    return speedCode == 13 || speedCode == 14;
}

int XCDriverContainerGEPEDTCP::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"TCP"));
    return 1;
}
