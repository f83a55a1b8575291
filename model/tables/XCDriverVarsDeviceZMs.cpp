/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceZMs table.
 */
#include "model/tables/XCDriverVarsDeviceZMs.h"

XCDriverVarsDeviceZMs::XCDriverVarsDeviceZMs() = default;

XCDriverVarsDeviceZMs::~XCDriverVarsDeviceZMs() = default;
