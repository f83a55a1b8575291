#include "drivers/panel_analysers/XCDriverVarsDeviceTUJEK.h"

XCDriverVarsDeviceTUJEK::XCDriverVarsDeviceTUJEK() = default;

XCDriverVarsDeviceTUJEK::~XCDriverVarsDeviceTUJEK() = default;
