/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEmbeddedDeviceGOJOS table.
 */
#include "model/tables/XCDriverVarsEmbeddedDeviceGOJOS.h"

XCDriverVarsEmbeddedDeviceGOJOS::XCDriverVarsEmbeddedDeviceGOJOS() = default;

XCDriverVarsEmbeddedDeviceGOJOS::~XCDriverVarsEmbeddedDeviceGOJOS() = default;
