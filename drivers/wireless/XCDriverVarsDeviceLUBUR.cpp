/*
 * Defines only defaulted construction and destruction; the table's behaviour is inherited.
 */
#include "drivers/wireless/XCDriverVarsDeviceLUBUR.h"

XCDriverVarsDeviceLUBUR::XCDriverVarsDeviceLUBUR() = default;

XCDriverVarsDeviceLUBUR::~XCDriverVarsDeviceLUBUR() = default;
