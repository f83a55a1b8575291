/*
 * Defines only defaulted construction and destruction; the table's behaviour is inherited.
 */
#include "drivers/wireless/XCDriverVarsDeviceDK.h"

XCDriverVarsDeviceDK::XCDriverVarsDeviceDK() = default;

XCDriverVarsDeviceDK::~XCDriverVarsDeviceDK() = default;
