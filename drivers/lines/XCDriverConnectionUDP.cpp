#include "drivers/lines/XCDriverConnectionUDP.h"

#include "drivers/lines/XCDriverConnectionGUDP.h"

XCDriverConnectionUDP::XCDriverConnectionUDP() : XCDriverConnectionBaseLELUN(new XCDriverConnectionGUDP()) {}
