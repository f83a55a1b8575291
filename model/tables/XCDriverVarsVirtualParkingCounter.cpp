/*
 * Defaults the constructor and destructor here, outside the class body.
 */
#include "model/tables/XCDriverVarsVirtualParkingCounter.h"

XCDriverVarsVirtualParkingCounter::XCDriverVarsVirtualParkingCounter() = default;

XCDriverVarsVirtualParkingCounter::~XCDriverVarsVirtualParkingCounter() = default;
