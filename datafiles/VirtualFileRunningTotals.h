#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCVirtualFile;

// The running-total rule (model/values/RunningTotal.h) over VIRTUAL files,
// whose records hold a value per identifier or the no-value mark.

// The value of the identifier in the file's current record; NaN for the
// no-value mark (a record that does not hold it).
double virtualFileReading(const XCVirtualFile& file, int32_t identifier);

// For each identifier, the last reading before record `first` of the open
// file that holds a value, from the records before it and then from the
// files of up to `months` months before, whose paths `monthPath(back)`
// gives (back 1 is the month before; empty for none); NaN where none. The
// file may be left at another record.
std::vector<double> virtualFileReadingsBefore(XCVirtualFile& file, int first,
                                              const std::vector<int32_t>& identifiers, int months,
                                              const std::function<XCWString(int back)>& monthPath);
