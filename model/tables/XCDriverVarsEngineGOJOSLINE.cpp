/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEngineGOJOSLINE table.
 */
#include "model/tables/XCDriverVarsEngineGOJOSLINE.h"

XCDriverVarsEngineGOJOSLINE::XCDriverVarsEngineGOJOSLINE() = default;

XCDriverVarsEngineGOJOSLINE::~XCDriverVarsEngineGOJOSLINE() = default;
