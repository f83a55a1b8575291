/*
 * Compiles the CHADEMODBL table's defaulted constructor and destructor in one place.
 */
#include "model/tables/XCDriverVarsDeviceCHADEMODBL.h"

XCDriverVarsDeviceCHADEMODBL::XCDriverVarsDeviceCHADEMODBL() = default;

XCDriverVarsDeviceCHADEMODBL::~XCDriverVarsDeviceCHADEMODBL() = default;
