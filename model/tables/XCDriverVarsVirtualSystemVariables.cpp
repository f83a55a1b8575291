#include "model/tables/XCDriverVarsVirtualSystemVariables.h"

XCDriverVarsVirtualSystemVariables::XCDriverVarsVirtualSystemVariables() = default;

XCDriverVarsVirtualSystemVariables::~XCDriverVarsVirtualSystemVariables() = default;
