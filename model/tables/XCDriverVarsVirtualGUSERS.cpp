#include "model/tables/XCDriverVarsVirtualGUSERS.h"

XCDriverVarsVirtualGUSERS::XCDriverVarsVirtualGUSERS() = default;

XCDriverVarsVirtualGUSERS::~XCDriverVarsVirtualGUSERS() = default;
