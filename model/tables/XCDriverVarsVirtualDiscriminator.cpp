#include "model/tables/XCDriverVarsVirtualDiscriminator.h"

XCDriverVarsVirtualDiscriminator::XCDriverVarsVirtualDiscriminator() = default;

XCDriverVarsVirtualDiscriminator::~XCDriverVarsVirtualDiscriminator() = default;
