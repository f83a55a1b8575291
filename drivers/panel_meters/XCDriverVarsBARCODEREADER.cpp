/*
 * Defaults the constructor and destructor; XCDriverVars supplies the whole table.
 */
#include "drivers/panel_meters/XCDriverVarsBARCODEREADER.h"

XCDriverVarsBARCODEREADER::XCDriverVarsBARCODEREADER() = default;

XCDriverVarsBARCODEREADER::~XCDriverVarsBARCODEREADER() = default;
