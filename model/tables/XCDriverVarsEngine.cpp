/*
 * Defines the defaulted constructor and destructor that derived engine tables run.
 */
#include "model/tables/XCDriverVarsEngine.h"

XCDriverVarsEngine::XCDriverVarsEngine() = default;

XCDriverVarsEngine::~XCDriverVarsEngine() = default;
