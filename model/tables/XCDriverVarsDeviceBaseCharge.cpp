/*
 * Defaults construction and the overriding destructor, so the HTTP base does everything.
 */
#include "model/tables/XCDriverVarsDeviceBaseCharge.h"

XCDriverVarsDeviceBaseCharge::XCDriverVarsDeviceBaseCharge() = default;

XCDriverVarsDeviceBaseCharge::~XCDriverVarsDeviceBaseCharge() = default;
