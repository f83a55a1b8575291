#include "drivers/lines/XCDriverConnectionTCPGEPED.h"

#include "drivers/lines/XCDriverConnectionGTCP.h"

XCDriverConnectionTCPGEPED::XCDriverConnectionTCPGEPED() : XCDriverConnectionBaseLELUN(new XCDriverConnectionGTCP()) {}
