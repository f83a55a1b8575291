/*
 * Defines the defaulted constructor and destructor that derived embedded-device tables run.
 */
#include "model/tables/XCDriverVarsEmbeddedDevice.h"

XCDriverVarsEmbeddedDevice::XCDriverVarsEmbeddedDevice() = default;

XCDriverVarsEmbeddedDevice::~XCDriverVarsEmbeddedDevice() = default;
