#include "drivers/panel_meters/XCDriverVarsDeviceVUGUR.h"

XCDriverVarsDeviceVUGUR::XCDriverVarsDeviceVUGUR() = default;

XCDriverVarsDeviceVUGUR::~XCDriverVarsDeviceVUGUR() = default;
