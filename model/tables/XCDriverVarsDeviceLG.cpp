/*
 * Holds the defaulted constructor and destructor of XCDriverVarsDeviceLG, out of line.
 */
#include "model/tables/XCDriverVarsDeviceLG.h"

XCDriverVarsDeviceLG::XCDriverVarsDeviceLG() = default;

XCDriverVarsDeviceLG::~XCDriverVarsDeviceLG() = default;
