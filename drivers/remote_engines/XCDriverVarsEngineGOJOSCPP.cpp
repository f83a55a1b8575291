#include "drivers/remote_engines/XCDriverVarsEngineGOJOSCPP.h"

XCDriverVarsEngineGOJOSCPP::XCDriverVarsEngineGOJOSCPP() = default;

XCDriverVarsEngineGOJOSCPP::~XCDriverVarsEngineGOJOSCPP() = default;
