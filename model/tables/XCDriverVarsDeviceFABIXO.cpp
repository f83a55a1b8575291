/*
 * Compiles the FABIXO table's defaulted constructor and destructor out of line.
 */
#include "model/tables/XCDriverVarsDeviceFABIXO.h"

XCDriverVarsDeviceFABIXO::XCDriverVarsDeviceFABIXO() = default;

XCDriverVarsDeviceFABIXO::~XCDriverVarsDeviceFABIXO() = default;
