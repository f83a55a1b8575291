/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEmbeddedDeviceGOJOSCPP
 * table.
 */
#include "model/tables/XCDriverVarsEmbeddedDeviceGOJOSCPP.h"

XCDriverVarsEmbeddedDeviceGOJOSCPP::XCDriverVarsEmbeddedDeviceGOJOSCPP() = default;

XCDriverVarsEmbeddedDeviceGOJOSCPP::~XCDriverVarsEmbeddedDeviceGOJOSCPP() = default;
