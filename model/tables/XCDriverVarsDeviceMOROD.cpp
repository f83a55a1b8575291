/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceMOROD table.
 */
#include "model/tables/XCDriverVarsDeviceMOROD.h"

XCDriverVarsDeviceMOROD::XCDriverVarsDeviceMOROD() = default;

XCDriverVarsDeviceMOROD::~XCDriverVarsDeviceMOROD() = default;
