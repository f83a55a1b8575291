/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceSGEGEPED table.
 */
#include "model/tables/XCDriverVarsDeviceSGEGEPED.h"

XCDriverVarsDeviceSGEGEPED::XCDriverVarsDeviceSGEGEPED() = default;

XCDriverVarsDeviceSGEGEPED::~XCDriverVarsDeviceSGEGEPED() = default;
