/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEmbeddedDeviceKAROLV table.
 */
#include "model/tables/XCDriverVarsEmbeddedDeviceKAROLV.h"

XCDriverVarsEmbeddedDeviceKAROLV::XCDriverVarsEmbeddedDeviceKAROLV() = default;

XCDriverVarsEmbeddedDeviceKAROLV::~XCDriverVarsEmbeddedDeviceKAROLV() = default;
