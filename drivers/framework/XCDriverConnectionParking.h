#pragma once

#include "drivers/framework/XCDriverConnection.h"

// The line class of the parking lines: no operation of its own. No
// configured type creates it ("COM_PARKING" makes no driver).
class XCDriverConnectionParking : public XCDriverConnection {
public:
    XCDriverConnectionParking() {}
    ~XCDriverConnectionParking() override {}
};
