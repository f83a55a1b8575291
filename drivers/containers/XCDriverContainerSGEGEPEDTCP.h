#pragma once

#include "drivers/containers/XCDriverContainer.h"

// The container behind the type names "BUHEKTCP": known to the factory,
// which creates nothing for them, so no object of it exists. Its type name
// and speeds stay abstract and it offers no line type.
class XCDriverContainerSGEGEPEDTCP : public XCDriverContainer {
public:
    explicit XCDriverContainerSGEGEPEDTCP(XCDriverDevice* device);
    ~XCDriverContainerSGEGEPEDTCP() override;

    // Appends nothing; 0.
    static int getLineTypes(std::vector<XCWString>& out);
};
