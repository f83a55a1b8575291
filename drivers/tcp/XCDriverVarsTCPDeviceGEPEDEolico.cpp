#include "drivers/tcp/XCDriverVarsTCPDeviceGEPEDEolico.h"

XCDriverVarsTCPDeviceGEPEDEolico::XCDriverVarsTCPDeviceGEPEDEolico() = default;

XCDriverVarsTCPDeviceGEPEDEolico::~XCDriverVarsTCPDeviceGEPEDEolico() = default;
