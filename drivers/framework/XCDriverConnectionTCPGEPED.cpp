#include "drivers/framework/XCDriverConnectionTCPGEPED.h"

#include "drivers/framework/XCDriverConnectionGTCP.h"

XCDriverConnectionTCPGEPED::XCDriverConnectionTCPGEPED()
    : XCDriverConnectionBaseLELUN(new XCDriverConnectionGTCP()) {}
