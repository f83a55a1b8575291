/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceTUMUD table.
 */
#include "model/tables/XCDriverVarsDeviceTUMUD.h"

XCDriverVarsDeviceTUMUD::XCDriverVarsDeviceTUMUD() = default;

XCDriverVarsDeviceTUMUD::~XCDriverVarsDeviceTUMUD() = default;
