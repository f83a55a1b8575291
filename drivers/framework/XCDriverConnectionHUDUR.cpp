#include "drivers/framework/XCDriverConnectionHUDUR.h"

XCDriverConnectionHUDUR::XCDriverConnectionHUDUR() {}

XCDriverConnectionHUDUR::~XCDriverConnectionHUDUR() {}

void XCDriverConnectionHUDUR::execute(XCDeviceTransaction*, bool) {}
