#include "drivers/io_modules/XCDriverVarsRSLineModulePUNUD.h"

XCDriverVarsRSLineModulePUNUD::XCDriverVarsRSLineModulePUNUD() = default;

XCDriverVarsRSLineModulePUNUD::~XCDriverVarsRSLineModulePUNUD() = default;
