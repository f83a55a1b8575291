/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEmbeddedDeviceFOGOR table.
 */
#include "model/tables/XCDriverVarsEmbeddedDeviceFOGOR.h"

XCDriverVarsEmbeddedDeviceFOGOR::XCDriverVarsEmbeddedDeviceFOGOR() = default;

XCDriverVarsEmbeddedDeviceFOGOR::~XCDriverVarsEmbeddedDeviceFOGOR() = default;
