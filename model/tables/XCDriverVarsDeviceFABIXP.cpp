/*
 * Gives the FABIXP table a compiler-generated constructor and destructor, defined here.
 */
#include "model/tables/XCDriverVarsDeviceFABIXP.h"

XCDriverVarsDeviceFABIXP::XCDriverVarsDeviceFABIXP() = default;

XCDriverVarsDeviceFABIXP::~XCDriverVarsDeviceFABIXP() = default;
