/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceTUJEK table.
 */
#include "model/tables/XCDriverVarsDeviceTUJEK.h"

XCDriverVarsDeviceTUJEK::XCDriverVarsDeviceTUJEK() = default;

XCDriverVarsDeviceTUJEK::~XCDriverVarsDeviceTUJEK() = default;
