/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsVirtualCalculatedVariables
 * table.
 */
#include "model/tables/XCDriverVarsVirtualCalculatedVariables.h"

XCDriverVarsVirtualCalculatedVariables::XCDriverVarsVirtualCalculatedVariables() = default;

XCDriverVarsVirtualCalculatedVariables::~XCDriverVarsVirtualCalculatedVariables() = default;
