/*
 * Creates its channel on construction and reports a converter request done without touching
 * arguments.
 */
#include "drivers/framework/XCDriverConnectionRS.h"

namespace {
const int kRsLineChannel = 3;
}

XCDriverConnectionRS::XCDriverConnectionRS() {
    createLine(kRsLineChannel);
}

int XCDriverConnectionRS::requestConverter(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return 0;
}
