#include "drivers/framework/XCDriverConnectionTCP.h"

#include "drivers/framework/XCDriverConnectionGTCP.h"

XCDriverConnectionTCP::XCDriverConnectionTCP() : XCDriverConnectionBaseLELUN(new XCDriverConnectionGTCP()) {}
