#include "drivers/panel_analysers/XCDriverVarsDeviceFIJUK.h"

XCDriverVarsDeviceFIJUK::XCDriverVarsDeviceFIJUK() = default;

XCDriverVarsDeviceFIJUK::~XCDriverVarsDeviceFIJUK() = default;
