#include "drivers/framework/XCDriverConnectionUDP.h"

#include "drivers/framework/XCDriverConnectionGUDP.h"

XCDriverConnectionUDP::XCDriverConnectionUDP() : XCDriverConnectionBaseLELUN(new XCDriverConnectionGUDP()) {}
