/*
 * Holds the out-of-line, defaulted constructor and destructor of the FOLEN table.
 */
#include "model/tables/XCDriverVarsDeviceFOLEN.h"

XCDriverVarsDeviceFOLEN::XCDriverVarsDeviceFOLEN() = default;

XCDriverVarsDeviceFOLEN::~XCDriverVarsDeviceFOLEN() = default;
