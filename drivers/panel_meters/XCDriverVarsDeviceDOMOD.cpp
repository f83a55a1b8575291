#include "drivers/panel_meters/XCDriverVarsDeviceDOMOD.h"

XCDriverVarsDeviceDOMOD::XCDriverVarsDeviceDOMOD() = default;

XCDriverVarsDeviceDOMOD::~XCDriverVarsDeviceDOMOD() = default;
