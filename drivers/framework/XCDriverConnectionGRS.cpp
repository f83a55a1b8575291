#include "drivers/framework/XCDriverConnectionGRS.h"

#include "drivers/lines/XCConnectionRS.h"

XCDriverConnectionGRS::XCDriverConnectionGRS() : XCDriverConnectionGenericBase(new XCConnectionRS()) {}
