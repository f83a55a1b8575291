/*
 * Defines the defaulted constructor and destructor of XCDriverVarsDeviceLUBUR in this unit.
 */
#include "model/tables/XCDriverVarsDeviceLUBUR.h"

XCDriverVarsDeviceLUBUR::XCDriverVarsDeviceLUBUR() = default;

XCDriverVarsDeviceLUBUR::~XCDriverVarsDeviceLUBUR() = default;
