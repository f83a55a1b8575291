/*
 * Defaults construction and the overriding destructor; the device table base does everything.
 */
#include "model/tables/XCDriverVarsDeviceBaseHttp.h"

XCDriverVarsDeviceBaseHttp::XCDriverVarsDeviceBaseHttp() = default;

XCDriverVarsDeviceBaseHttp::~XCDriverVarsDeviceBaseHttp() = default;
