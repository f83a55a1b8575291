/*
 * Passes the variable table up to XCDriverFilePOF; destruction is the default.
 */
#include "drivers/framework/XCDriverFileEVE.h"

XCDriverFileEVE::XCDriverFileEVE(XCDriverVars* variables) : XCDriverFilePOF(variables) {}

XCDriverFileEVE::~XCDriverFileEVE() = default;
