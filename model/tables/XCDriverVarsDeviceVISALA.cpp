/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceVISALA table.
 */
#include "model/tables/XCDriverVarsDeviceVISALA.h"

XCDriverVarsDeviceVISALA::XCDriverVarsDeviceVISALA() = default;

XCDriverVarsDeviceVISALA::~XCDriverVarsDeviceVISALA() = default;
