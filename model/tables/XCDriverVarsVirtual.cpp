/*
 * Defines the defaulted constructor and destructor that derived virtual tables run.
 */
#include "model/tables/XCDriverVarsVirtual.h"

XCDriverVarsVirtual::XCDriverVarsVirtual() = default;

XCDriverVarsVirtual::~XCDriverVarsVirtual() = default;
