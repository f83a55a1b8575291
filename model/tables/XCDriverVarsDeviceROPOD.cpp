/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceROPOD table.
 */
#include "model/tables/XCDriverVarsDeviceROPOD.h"

XCDriverVarsDeviceROPOD::XCDriverVarsDeviceROPOD() = default;

XCDriverVarsDeviceROPOD::~XCDriverVarsDeviceROPOD() = default;
