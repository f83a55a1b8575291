/*
 * Compiles the GEPED table's defaulted constructor and destructor in one place.
 */
#include "model/tables/XCDriverVarsDeviceGEPED.h"

XCDriverVarsDeviceGEPED::XCDriverVarsDeviceGEPED() = default;

XCDriverVarsDeviceGEPED::~XCDriverVarsDeviceGEPED() = default;
