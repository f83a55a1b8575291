#include "drivers/framework/XCDriverConnectionGUDP.h"

#include "drivers/lines/XCConnectionUDP.h"

XCDriverConnectionGUDP::XCDriverConnectionGUDP() : XCDriverConnectionGenericBase(new XCConnectionUDP()) {}
