/*
 * Contains the defaulted constructor and destructor definitions of XCDriverVarsDeviceJM.
 */
#include "model/tables/XCDriverVarsDeviceJM.h"

XCDriverVarsDeviceJM::XCDriverVarsDeviceJM() = default;

XCDriverVarsDeviceJM::~XCDriverVarsDeviceJM() = default;
