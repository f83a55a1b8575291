/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceZB table.
 */
#include "model/tables/XCDriverVarsDeviceZB.h"

XCDriverVarsDeviceZB::XCDriverVarsDeviceZB() = default;

XCDriverVarsDeviceZB::~XCDriverVarsDeviceZB() = default;
