/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsTCPDeviceGEPEDEolico table.
 */
#include "model/tables/XCDriverVarsTCPDeviceGEPEDEolico.h"

XCDriverVarsTCPDeviceGEPEDEolico::XCDriverVarsTCPDeviceGEPEDEolico() = default;

XCDriverVarsTCPDeviceGEPEDEolico::~XCDriverVarsTCPDeviceGEPEDEolico() = default;
