/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceMUTA table.
 */
#include "model/tables/XCDriverVarsDeviceMUTA.h"

XCDriverVarsDeviceMUTA::XCDriverVarsDeviceMUTA() = default;

XCDriverVarsDeviceMUTA::~XCDriverVarsDeviceMUTA() = default;
