/*
 * Defaults the constructor and destructor here, outside the class body too.
 */
#include "model/tables/XCDriverVarsVirtualRemoteChargePoint.h"

XCDriverVarsVirtualRemoteChargePoint::XCDriverVarsVirtualRemoteChargePoint() = default;

XCDriverVarsVirtualRemoteChargePoint::~XCDriverVarsVirtualRemoteChargePoint() = default;
