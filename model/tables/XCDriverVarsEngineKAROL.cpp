/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEngineKAROL table.
 */
#include "model/tables/XCDriverVarsEngineKAROL.h"

XCDriverVarsEngineKAROL::XCDriverVarsEngineKAROL() = default;

XCDriverVarsEngineKAROL::~XCDriverVarsEngineKAROL() = default;
