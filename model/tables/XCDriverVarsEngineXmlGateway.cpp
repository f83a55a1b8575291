/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEngineXmlGateway table.
 */
#include "model/tables/XCDriverVarsEngineXmlGateway.h"

XCDriverVarsEngineXmlGateway::XCDriverVarsEngineXmlGateway() = default;

XCDriverVarsEngineXmlGateway::~XCDriverVarsEngineXmlGateway() = default;
