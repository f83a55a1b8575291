#include "drivers/remote_engines/XCDriverVarsEngineKAROL.h"

XCDriverVarsEngineKAROL::XCDriverVarsEngineKAROL() = default;

XCDriverVarsEngineKAROL::~XCDriverVarsEngineKAROL() = default;
