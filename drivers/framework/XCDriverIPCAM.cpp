/*
 * Allocates a fresh variable table and hands it to the driver base.
 */
#include "drivers/framework/XCDriverIPCAM.h"

XCDriverIPCAM::XCDriverIPCAM() : XCDriver(new XCDriverVars(), KIND_ORDINARY) {}

XCDriverIPCAM::~XCDriverIPCAM() = default;
