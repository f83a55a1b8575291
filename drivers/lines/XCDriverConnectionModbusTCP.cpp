#include "drivers/lines/XCDriverConnectionModbusTCP.h"

#include "drivers/lines/XCDriverConnectionGMBTCP.h"

XCDriverConnectionModbusTCP::XCDriverConnectionModbusTCP() : XCDriverConnectionBaseLELUN(new XCDriverConnectionGMBTCP()) {}
