/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEmbeddedDeviceGOJOSLINE
 * table.
 */
#include "model/tables/XCDriverVarsEmbeddedDeviceGOJOSLINE.h"

XCDriverVarsEmbeddedDeviceGOJOSLINE::XCDriverVarsEmbeddedDeviceGOJOSLINE() = default;

XCDriverVarsEmbeddedDeviceGOJOSLINE::~XCDriverVarsEmbeddedDeviceGOJOSLINE() = default;
