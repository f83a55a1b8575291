/*
 * Constructs and destroys the DUFUR table with the compiler's default steps.
 */
#include "model/tables/XCDriverVarsDeviceDUFUR.h"

XCDriverVarsDeviceDUFUR::XCDriverVarsDeviceDUFUR() = default;

XCDriverVarsDeviceDUFUR::~XCDriverVarsDeviceDUFUR() = default;
