/*
 * Holds the out-of-line, defaulted constructor and destructor of the DIRALDP table.
 */
#include "model/tables/XCDriverVarsDeviceDIRALDP.h"

XCDriverVarsDeviceDIRALDP::XCDriverVarsDeviceDIRALDP() = default;

XCDriverVarsDeviceDIRALDP::~XCDriverVarsDeviceDIRALDP() = default;
