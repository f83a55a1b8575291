#include "drivers/remote_engines/XCDriverVarsEngineTVS.h"

XCDriverVarsEngineTVS::XCDriverVarsEngineTVS() = default;

XCDriverVarsEngineTVS::~XCDriverVarsEngineTVS() = default;
