#include "drivers/embedded/XCDriverVarsEmbeddedDeviceJubexMini.h"

XCDriverVarsEmbeddedDeviceJubexMini::XCDriverVarsEmbeddedDeviceJubexMini() = default;

XCDriverVarsEmbeddedDeviceJubexMini::~XCDriverVarsEmbeddedDeviceJubexMini() = default;
