/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDevicePANAD table.
 */
#include "model/tables/XCDriverVarsDevicePANAD.h"

XCDriverVarsDevicePANAD::XCDriverVarsDevicePANAD() = default;

XCDriverVarsDevicePANAD::~XCDriverVarsDevicePANAD() = default;
