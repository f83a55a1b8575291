/*
 * Defines only the constructor and destructor; creating the variables is inherited.
 */
#include "drivers/charge_points/XCDriverVarsDeviceCHADEMODBL.h"

XCDriverVarsDeviceCHADEMODBL::XCDriverVarsDeviceCHADEMODBL() = default;

XCDriverVarsDeviceCHADEMODBL::~XCDriverVarsDeviceCHADEMODBL() = default;
