#include "drivers/containers/XCDriverContainerGEPEDRS.h"

#include "drivers/framework/XCDriverDevice.h"
#include "foundation/xml/XmlNode.h"

XCDriverContainerGEPEDRS::XCDriverContainerGEPEDRS(int variant, XCDriverDevice* model)
    : XCDriverContainer(model), variant(variant) {}

XCDriverContainerGEPEDRS::~XCDriverContainerGEPEDRS() {}

int XCDriverContainerGEPEDRS::loadConfig(const XmlNode* element) {
    if (element == nullptr)
        return 0;
    XCWString type;
    element->getChildText(type, L"type", L"");
    if (!(type == XCWString(L"RS")))
        return 0;
    return XCDriverContainer::loadConfig(element);
}

bool XCDriverContainerGEPEDRS::isBaudRateSupported(int speedCode) const {
    return speedCode == 13 || speedCode == 14;
}

int XCDriverContainerGEPEDRS::getLineTypes(std::vector<XCWString>& out) {
    out.push_back(XCWString(L"RS"));
    return 1;
}
