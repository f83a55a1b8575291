/*
 * Defines the defaulted constructor and destructor that derived charge-engine tables run.
 */
#include "model/tables/XCDriverVarsVirtualBaseChargeEngine.h"

XCDriverVarsVirtualBaseChargeEngine::XCDriverVarsVirtualBaseChargeEngine() = default;

XCDriverVarsVirtualBaseChargeEngine::~XCDriverVarsVirtualBaseChargeEngine() = default;
