#pragma once

#include "drivers/containers/XCDriverContainer.h"
#include "drivers/framework/XCSetupCommParticipant.h"

// The container behind the type names "VUGURTCP" and "DENUNTCP": known to the factory,
// which creates nothing for them, so no object of it exists. Its type name
// and speeds stay abstract and it offers no line type.
class XCDriverContainerVUGURTCP : public XCDriverContainer, public XCSetupCommParticipant {
public:
    explicit XCDriverContainerVUGURTCP(XCDriverDevice* device);
    ~XCDriverContainerVUGURTCP() override;

    // Appends nothing; 0.
    static int getLineTypes(std::vector<XCWString>& out);

    // The line set-up: the devices under it on the container's connection.
    XCSetupCommParticipant::Kind getSetupKind() const override { return SetupVugur; }
    XCDriverConnection* getSetupLine() override { return getConnection(); }
};
