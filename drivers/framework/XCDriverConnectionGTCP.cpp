#include "drivers/framework/XCDriverConnectionGTCP.h"

#include "drivers/lines/XCConnectionTCP.h"

XCDriverConnectionGTCP::XCDriverConnectionGTCP() : XCDriverConnectionGenericBase(new XCConnectionTCP()) {}
