/*
 * Defaults the constructor and destructor here, outside the class body.
 */
#include "model/tables/XCDriverVarsVirtualZone.h"

XCDriverVarsVirtualZone::XCDriverVarsVirtualZone() = default;

XCDriverVarsVirtualZone::~XCDriverVarsVirtualZone() = default;
