/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsVirtualJUBEXEngine table.
 */
#include "model/tables/XCDriverVarsVirtualJUBEXEngine.h"

XCDriverVarsVirtualJUBEXEngine::XCDriverVarsVirtualJUBEXEngine() = default;

XCDriverVarsVirtualJUBEXEngine::~XCDriverVarsVirtualJUBEXEngine() = default;
