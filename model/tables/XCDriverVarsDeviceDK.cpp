/*
 * Defaults the constructor and destructor out of line, adding no statements.
 */
#include "model/tables/XCDriverVarsDeviceDK.h"

XCDriverVarsDeviceDK::XCDriverVarsDeviceDK() = default;

XCDriverVarsDeviceDK::~XCDriverVarsDeviceDK() = default;
