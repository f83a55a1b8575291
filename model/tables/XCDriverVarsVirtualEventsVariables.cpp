#include "model/tables/XCDriverVarsVirtualEventsVariables.h"

XCDriverVarsVirtualEventsVariables::XCDriverVarsVirtualEventsVariables() = default;

XCDriverVarsVirtualEventsVariables::~XCDriverVarsVirtualEventsVariables() = default;
