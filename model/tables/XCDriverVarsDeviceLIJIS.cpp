/*
 * Defines how XCDriverVarsDeviceLIJIS is constructed and destroyed, both by default.
 */
#include "model/tables/XCDriverVarsDeviceLIJIS.h"

XCDriverVarsDeviceLIJIS::XCDriverVarsDeviceLIJIS() = default;

XCDriverVarsDeviceLIJIS::~XCDriverVarsDeviceLIJIS() = default;
