/*
 * Defaults construction and destruction of the FABIXH table, adding no statements.
 */
#include "model/tables/XCDriverVarsDeviceFABIXH.h"

XCDriverVarsDeviceFABIXH::XCDriverVarsDeviceFABIXH() = default;

XCDriverVarsDeviceFABIXH::~XCDriverVarsDeviceFABIXH() = default;
