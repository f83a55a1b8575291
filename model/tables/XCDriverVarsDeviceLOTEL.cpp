/*
 * Supplies XCDriverVarsDeviceLOTEL's defaulted constructor and destructor outside the class
 * header.
 */
#include "model/tables/XCDriverVarsDeviceLOTEL.h"

XCDriverVarsDeviceLOTEL::XCDriverVarsDeviceLOTEL() = default;

XCDriverVarsDeviceLOTEL::~XCDriverVarsDeviceLOTEL() = default;
