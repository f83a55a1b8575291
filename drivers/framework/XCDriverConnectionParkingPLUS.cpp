/*
 * Adds nothing to its base; construction and teardown are the inherited ones.
 */
#include "drivers/framework/XCDriverConnectionParkingPLUS.h"

XCDriverConnectionParkingPLUS::XCDriverConnectionParkingPLUS() {}

XCDriverConnectionParkingPLUS::~XCDriverConnectionParkingPLUS() {}
