/*
 * Supplies the defaulted constructor and destructor of XCDriverVarsDeviceJATE, out of line.
 */
#include "model/tables/XCDriverVarsDeviceJATE.h"

XCDriverVarsDeviceJATE::XCDriverVarsDeviceJATE() = default;

XCDriverVarsDeviceJATE::~XCDriverVarsDeviceJATE() = default;
