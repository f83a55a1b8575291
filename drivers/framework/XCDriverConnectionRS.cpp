#include "drivers/framework/XCDriverConnectionRS.h"

namespace {
const int kChannelRs = 3;
}

XCDriverConnectionRS::XCDriverConnectionRS() { createLine(kChannelRs); }

int XCDriverConnectionRS::requestConverter(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) { return 0; }
