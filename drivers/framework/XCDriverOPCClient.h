#pragma once

#include "drivers/framework/XCDriverDevice.h"

// An OPC client device (type "OPCCLIENT"). Only its type is known: the
// factories create no driver for it, and the class leaves the type token and
// the identification to a subclass.
class XCDriverOPCClient : public XCDriverDevice {
public:
    // A plain table of the standard variables.
    XCDriverOPCClient();
    ~XCDriverOPCClient() override;
};
