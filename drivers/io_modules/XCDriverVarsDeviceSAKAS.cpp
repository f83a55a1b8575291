#include "drivers/io_modules/XCDriverVarsDeviceSAKAS.h"

XCDriverVarsDeviceSAKAS::XCDriverVarsDeviceSAKAS() = default;

XCDriverVarsDeviceSAKAS::~XCDriverVarsDeviceSAKAS() = default;
