/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEmbeddedDeviceKAROL table.
 */
#include "model/tables/XCDriverVarsEmbeddedDeviceKAROL.h"

XCDriverVarsEmbeddedDeviceKAROL::XCDriverVarsEmbeddedDeviceKAROL() = default;

XCDriverVarsEmbeddedDeviceKAROL::~XCDriverVarsEmbeddedDeviceKAROL() = default;
