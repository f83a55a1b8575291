/*
 * Passes the variable table up to XCDriverFile; destruction is the default.
 */
#include "drivers/framework/XCDriverFilePOF.h"

XCDriverFilePOF::XCDriverFilePOF(XCDriverVars* variables) : XCDriverFile(variables) {}

XCDriverFilePOF::~XCDriverFilePOF() = default;
