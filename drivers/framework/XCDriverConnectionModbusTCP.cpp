#include "drivers/framework/XCDriverConnectionModbusTCP.h"

#include "drivers/framework/XCDriverConnectionGMBTCP.h"

XCDriverConnectionModbusTCP::XCDriverConnectionModbusTCP()
    : XCDriverConnectionBaseLELUN(new XCDriverConnectionGMBTCP()) {}
