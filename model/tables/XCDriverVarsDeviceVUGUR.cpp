/*
 * Defines the defaulted constructor and destructor of the XCDriverVarsDeviceVUGUR table.
 */
#include "model/tables/XCDriverVarsDeviceVUGUR.h"

XCDriverVarsDeviceVUGUR::XCDriverVarsDeviceVUGUR() = default;

XCDriverVarsDeviceVUGUR::~XCDriverVarsDeviceVUGUR() = default;
