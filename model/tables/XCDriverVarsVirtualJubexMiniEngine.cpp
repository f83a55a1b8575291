/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsVirtualJubexMiniEngine
 * table.
 */
#include "model/tables/XCDriverVarsVirtualJubexMiniEngine.h"

XCDriverVarsVirtualJubexMiniEngine::XCDriverVarsVirtualJubexMiniEngine() = default;

XCDriverVarsVirtualJubexMiniEngine::~XCDriverVarsVirtualJubexMiniEngine() = default;
