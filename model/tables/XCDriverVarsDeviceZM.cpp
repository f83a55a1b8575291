/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceZM table.
 */
#include "model/tables/XCDriverVarsDeviceZM.h"

XCDriverVarsDeviceZM::XCDriverVarsDeviceZM() = default;

XCDriverVarsDeviceZM::~XCDriverVarsDeviceZM() = default;
