/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceTITO table.
 */
#include "model/tables/XCDriverVarsDeviceTITO.h"

XCDriverVarsDeviceTITO::XCDriverVarsDeviceTITO() = default;

XCDriverVarsDeviceTITO::~XCDriverVarsDeviceTITO() = default;
