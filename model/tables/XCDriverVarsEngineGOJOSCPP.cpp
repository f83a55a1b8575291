/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEngineGOJOSCPP table.
 */
#include "model/tables/XCDriverVarsEngineGOJOSCPP.h"

XCDriverVarsEngineGOJOSCPP::XCDriverVarsEngineGOJOSCPP() = default;

XCDriverVarsEngineGOJOSCPP::~XCDriverVarsEngineGOJOSCPP() = default;
