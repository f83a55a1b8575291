/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceZelLamp table.
 */
#include "model/tables/XCDriverVarsDeviceZelLamp.h"

XCDriverVarsDeviceZelLamp::XCDriverVarsDeviceZelLamp() = default;

XCDriverVarsDeviceZelLamp::~XCDriverVarsDeviceZelLamp() = default;
