/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsVirtualMEKESEngineOmbu
 * table.
 */
#include "model/tables/XCDriverVarsVirtualMEKESEngineOmbu.h"

XCDriverVarsVirtualMEKESEngineOmbu::XCDriverVarsVirtualMEKESEngineOmbu() = default;

XCDriverVarsVirtualMEKESEngineOmbu::~XCDriverVarsVirtualMEKESEngineOmbu() = default;
