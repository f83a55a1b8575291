#pragma once

#include "drivers/containers/XCDriverContainerEx.h"

// The container behind the type names "VUGURCONTAINER" and "DENUNCONTAINER": known to the factory,
// which creates nothing for them, so no object of it exists. Its type name
// and speeds stay abstract and it offers no line type.
class XCDriverContainerVUGUR : public XCDriverContainerEx {
public:
    explicit XCDriverContainerVUGUR(XCDriverDevice* device);
    ~XCDriverContainerVUGUR() override;

    // Appends nothing; 0.
    static int getLineTypes(std::vector<XCWString>& out);
};
