/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEmbeddedDeviceJubexMini
 * table.
 */
#include "model/tables/XCDriverVarsEmbeddedDeviceJubexMini.h"

XCDriverVarsEmbeddedDeviceJubexMini::XCDriverVarsEmbeddedDeviceJubexMini() = default;

XCDriverVarsEmbeddedDeviceJubexMini::~XCDriverVarsEmbeddedDeviceJubexMini() = default;
