/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsRSLineModulePUNUD table.
 */
#include "model/tables/XCDriverVarsRSLineModulePUNUD.h"

XCDriverVarsRSLineModulePUNUD::XCDriverVarsRSLineModulePUNUD() = default;

XCDriverVarsRSLineModulePUNUD::~XCDriverVarsRSLineModulePUNUD() = default;
