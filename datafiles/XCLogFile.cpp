#include "datafiles/XCLogFile.h"

XCLogFile::XCLogFile(bool rejectEqualDates) : XCEvaFile(rejectEqualDates, 2013) {}

XCLogFile::~XCLogFile() = default;
