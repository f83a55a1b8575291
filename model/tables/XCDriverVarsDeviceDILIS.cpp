/*
 * Defaults the DILIS table's constructor and destructor without statements of its own.
 */
#include "model/tables/XCDriverVarsDeviceDILIS.h"

XCDriverVarsDeviceDILIS::XCDriverVarsDeviceDILIS() = default;

XCDriverVarsDeviceDILIS::~XCDriverVarsDeviceDILIS() = default;
