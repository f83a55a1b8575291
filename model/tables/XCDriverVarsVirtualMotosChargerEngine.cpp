/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsVirtualMotosChargerEngine
 * table.
 */
#include "model/tables/XCDriverVarsVirtualMotosChargerEngine.h"

XCDriverVarsVirtualMotosChargerEngine::XCDriverVarsVirtualMotosChargerEngine() = default;

XCDriverVarsVirtualMotosChargerEngine::~XCDriverVarsVirtualMotosChargerEngine() = default;
