/*
 * The constructor and destructor do no work of their own here.
 */
#include "model/tables/XCDriverVarsBARCODEREADER.h"

XCDriverVarsBARCODEREADER::XCDriverVarsBARCODEREADER() = default;

XCDriverVarsBARCODEREADER::~XCDriverVarsBARCODEREADER() = default;
