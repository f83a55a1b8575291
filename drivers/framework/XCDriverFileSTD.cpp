/*
 * Passes the variable table up to XCDriverFile; destruction is the default.
 */
#include "drivers/framework/XCDriverFileSTD.h"

XCDriverFileSTD::XCDriverFileSTD(XCDriverVars* variables) : XCDriverFile(variables) {}

XCDriverFileSTD::~XCDriverFileSTD() = default;
