/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsVirtualMobileTV table.
 */
#include "model/tables/XCDriverVarsVirtualMobileTV.h"

XCDriverVarsVirtualMobileTV::XCDriverVarsVirtualMobileTV() = default;

XCDriverVarsVirtualMobileTV::~XCDriverVarsVirtualMobileTV() = default;
