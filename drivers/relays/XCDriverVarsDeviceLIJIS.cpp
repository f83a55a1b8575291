#include "drivers/relays/XCDriverVarsDeviceLIJIS.h"

XCDriverVarsDeviceLIJIS::XCDriverVarsDeviceLIJIS() = default;

XCDriverVarsDeviceLIJIS::~XCDriverVarsDeviceLIJIS() = default;
