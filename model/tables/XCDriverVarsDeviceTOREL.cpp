/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceTOREL table.
 */
#include "model/tables/XCDriverVarsDeviceTOREL.h"

XCDriverVarsDeviceTOREL::XCDriverVarsDeviceTOREL() = default;

XCDriverVarsDeviceTOREL::~XCDriverVarsDeviceTOREL() = default;
