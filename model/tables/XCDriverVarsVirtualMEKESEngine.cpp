/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsVirtualMEKESEngine table.
 */
#include "model/tables/XCDriverVarsVirtualMEKESEngine.h"

XCDriverVarsVirtualMEKESEngine::XCDriverVarsVirtualMEKESEngine() = default;

XCDriverVarsVirtualMEKESEngine::~XCDriverVarsVirtualMEKESEngine() = default;
