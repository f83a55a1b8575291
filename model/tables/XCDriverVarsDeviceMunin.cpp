/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceMunin table.
 */
#include "model/tables/XCDriverVarsDeviceMunin.h"

XCDriverVarsDeviceMunin::XCDriverVarsDeviceMunin() = default;

XCDriverVarsDeviceMunin::~XCDriverVarsDeviceMunin() = default;
