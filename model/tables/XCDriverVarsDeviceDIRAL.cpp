/*
 * Lets the compiler generate construction and destruction of the DIRAL table.
 */
#include "model/tables/XCDriverVarsDeviceDIRAL.h"

XCDriverVarsDeviceDIRAL::XCDriverVarsDeviceDIRAL() = default;

XCDriverVarsDeviceDIRAL::~XCDriverVarsDeviceDIRAL() = default;
