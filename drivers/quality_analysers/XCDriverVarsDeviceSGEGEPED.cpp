/*
 * Gives the constructor and destructor default bodies; everything else is inherited.
 */
#include "drivers/quality_analysers/XCDriverVarsDeviceSGEGEPED.h"

XCDriverVarsDeviceSGEGEPED::XCDriverVarsDeviceSGEGEPED() = default;

XCDriverVarsDeviceSGEGEPED::~XCDriverVarsDeviceSGEGEPED() = default;
