/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceMEKES table.
 */
#include "model/tables/XCDriverVarsDeviceMEKES.h"

XCDriverVarsDeviceMEKES::XCDriverVarsDeviceMEKES() = default;

XCDriverVarsDeviceMEKES::~XCDriverVarsDeviceMEKES() = default;
