#include "drivers/lines/XCDriverConnectionTCP.h"

#include "drivers/lines/XCDriverConnectionGTCP.h"

XCDriverConnectionTCP::XCDriverConnectionTCP() : XCDriverConnectionBaseLELUN(new XCDriverConnectionGTCP()) {}
