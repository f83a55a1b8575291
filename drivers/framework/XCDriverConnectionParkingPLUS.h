#pragma once

#include "drivers/framework/XCDriverConnectionLELUNPLUS.h"

// The converter line of the parking product's HTTP-configured converters: a
// "COM_LELUNPLUS" line in every respect; it names the parking family's
// lines.
class XCDriverConnectionParkingPLUS : public XCDriverConnectionLELUNPLUS {
public:
    XCDriverConnectionParkingPLUS();
    ~XCDriverConnectionParkingPLUS() override;
};
