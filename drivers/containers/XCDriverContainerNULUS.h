#pragma once

#include "drivers/containers/XCDriverContainerEx.h"

// The container behind the type names "LIDUXCONTAINER" and "NULUSCONTAINER": known to the factory,
// which creates nothing for them, so no object of it exists. Its type name
// and speeds stay abstract and it offers no line type.
class XCDriverContainerNULUS : public XCDriverContainerEx {
public:
    explicit XCDriverContainerNULUS(XCDriverDevice* device);
    ~XCDriverContainerNULUS() override;

    // Appends nothing; 0.
    static int getLineTypes(std::vector<XCWString>& out);
};
