/*
 * Passes the variable table up to XCDriverFilePOF; destruction is the default.
 */
#include "drivers/framework/XCDriverFileEVA.h"

XCDriverFileEVA::XCDriverFileEVA(XCDriverVars* variables) : XCDriverFilePOF(variables) {}

XCDriverFileEVA::~XCDriverFileEVA() = default;
