/*
 * Constructs and destroys the Bevux table with the compiler's default steps.
 */
#include "model/tables/XCDriverVarsDeviceBevux.h"

XCDriverVarsDeviceBevux::XCDriverVarsDeviceBevux() = default;

XCDriverVarsDeviceBevux::~XCDriverVarsDeviceBevux() = default;
