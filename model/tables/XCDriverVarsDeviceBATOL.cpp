/*
 * Gives the BATOL table a compiler-generated constructor and destructor, defined here.
 */
#include "model/tables/XCDriverVarsDeviceBATOL.h"

XCDriverVarsDeviceBATOL::XCDriverVarsDeviceBATOL() = default;

XCDriverVarsDeviceBATOL::~XCDriverVarsDeviceBATOL() = default;
