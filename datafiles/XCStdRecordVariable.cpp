/*
 * Defines the virtual destructor; the class itself is plain data.
 */
#include "datafiles/XCStdRecordVariable.h"

XCStdFile::XCStdRecordVariable::~XCStdRecordVariable() = default;
