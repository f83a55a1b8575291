#include "drivers/remote_engines/XCDriverVarsEngineXmlGateway.h"

XCDriverVarsEngineXmlGateway::XCDriverVarsEngineXmlGateway() = default;

XCDriverVarsEngineXmlGateway::~XCDriverVarsEngineXmlGateway() = default;
