/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceSAKAS table.
 */
#include "model/tables/XCDriverVarsDeviceSAKAS.h"

XCDriverVarsDeviceSAKAS::XCDriverVarsDeviceSAKAS() = default;

XCDriverVarsDeviceSAKAS::~XCDriverVarsDeviceSAKAS() = default;
