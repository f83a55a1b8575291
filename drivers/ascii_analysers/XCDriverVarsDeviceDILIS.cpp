#include "drivers/ascii_analysers/XCDriverVarsDeviceDILIS.h"

XCDriverVarsDeviceDILIS::XCDriverVarsDeviceDILIS() = default;

XCDriverVarsDeviceDILIS::~XCDriverVarsDeviceDILIS() = default;
