/*
 * Constructs and destroys the FIJUK table with the compiler's default steps.
 */
#include "model/tables/XCDriverVarsDeviceFIJUK.h"

XCDriverVarsDeviceFIJUK::XCDriverVarsDeviceFIJUK() = default;

XCDriverVarsDeviceFIJUK::~XCDriverVarsDeviceFIJUK() = default;
