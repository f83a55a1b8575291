/*
 * Default construction and destruction of XCDriverVarsDeviceJUBEX, defined outside the class
 * header.
 */
#include "model/tables/XCDriverVarsDeviceJUBEX.h"

XCDriverVarsDeviceJUBEX::XCDriverVarsDeviceJUBEX() = default;

XCDriverVarsDeviceJUBEX::~XCDriverVarsDeviceJUBEX() = default;
