/*
 * Adds nothing to the inherited embedded-device table; both special members are defaulted.
 */
#include "drivers/embedded/XCDriverVarsEmbeddedDeviceFOGOR.h"

XCDriverVarsEmbeddedDeviceFOGOR::XCDriverVarsEmbeddedDeviceFOGOR() = default;

XCDriverVarsEmbeddedDeviceFOGOR::~XCDriverVarsEmbeddedDeviceFOGOR() = default;
