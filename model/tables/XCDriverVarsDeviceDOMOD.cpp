/*
 * Leaves setup and teardown of the DOMOD table to the compiler.
 */
#include "model/tables/XCDriverVarsDeviceDOMOD.h"

XCDriverVarsDeviceDOMOD::XCDriverVarsDeviceDOMOD() = default;

XCDriverVarsDeviceDOMOD::~XCDriverVarsDeviceDOMOD() = default;
