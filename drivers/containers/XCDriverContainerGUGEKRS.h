#pragma once

#include "drivers/containers/XCDriverContainer.h"

// The container behind the type names "GUGEKRS": known to the factory,
// which creates nothing for them, so no object of it exists. Its type name
// and speeds stay abstract and it offers no line type.
class XCDriverContainerGUGEKRS : public XCDriverContainer {
public:
    explicit XCDriverContainerGUGEKRS(XCDriverDevice* device);
    ~XCDriverContainerGUGEKRS() override;

    // Appends nothing; 0.
    static int getLineTypes(std::vector<XCWString>& out);
};
