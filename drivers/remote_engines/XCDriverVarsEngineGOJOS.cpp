#include "drivers/remote_engines/XCDriverVarsEngineGOJOS.h"

XCDriverVarsEngineGOJOS::XCDriverVarsEngineGOJOS() = default;

XCDriverVarsEngineGOJOS::~XCDriverVarsEngineGOJOS() = default;
