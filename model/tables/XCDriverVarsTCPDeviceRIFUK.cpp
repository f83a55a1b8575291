/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsTCPDeviceRIFUK table.
 */
#include "model/tables/XCDriverVarsTCPDeviceRIFUK.h"

XCDriverVarsTCPDeviceRIFUK::XCDriverVarsTCPDeviceRIFUK() = default;

XCDriverVarsTCPDeviceRIFUK::~XCDriverVarsTCPDeviceRIFUK() = default;
