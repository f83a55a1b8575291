/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceNALAS table.
 */
#include "model/tables/XCDriverVarsDeviceNALAS.h"

XCDriverVarsDeviceNALAS::XCDriverVarsDeviceNALAS() = default;

XCDriverVarsDeviceNALAS::~XCDriverVarsDeviceNALAS() = default;
