/*
 * Out-of-line definitions of the defaulted constructor and destructor of XCDriverVarsDeviceKODAX.
 */
#include "model/tables/XCDriverVarsDeviceKODAX.h"

XCDriverVarsDeviceKODAX::XCDriverVarsDeviceKODAX() = default;

XCDriverVarsDeviceKODAX::~XCDriverVarsDeviceKODAX() = default;
