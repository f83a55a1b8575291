/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEngineGOJOS table.
 */
#include "model/tables/XCDriverVarsEngineGOJOS.h"

XCDriverVarsEngineGOJOS::XCDriverVarsEngineGOJOS() = default;

XCDriverVarsEngineGOJOS::~XCDriverVarsEngineGOJOS() = default;
