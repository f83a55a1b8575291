#include "drivers/remote_engines/XCDriverVarsEngineGOJOSLINE.h"

XCDriverVarsEngineGOJOSLINE::XCDriverVarsEngineGOJOSLINE() = default;

XCDriverVarsEngineGOJOSLINE::~XCDriverVarsEngineGOJOSLINE() = default;
