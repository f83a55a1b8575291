/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsEngineTVS table.
 */
#include "model/tables/XCDriverVarsEngineTVS.h"

XCDriverVarsEngineTVS::XCDriverVarsEngineTVS() = default;

XCDriverVarsEngineTVS::~XCDriverVarsEngineTVS() = default;
