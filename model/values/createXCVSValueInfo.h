#pragma once

#include <cstdint>

#include "model/values/XCVSFlagSet.h"

class XCVSValueInfo;

// A new value information of the class of an aggregation kind: 1 MAX, 2 MIN,
// 3 AVERAGE, 7 LAST, 8 DIFFERENTIAL, 9 SAMPLES, 10 DISCRETE, 11 FIRST,
// 12 MAXDEMAND, 132 PFAVERAGE, 133 PFMAX, 134 PFMIN; any other kind, 0
// included, gives the base class (kind "none"). The caller owns it.
XCVSValueInfo* createXCVSValueInfo(int32_t kind, int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                   int32_t decimals, const XCVSFlagSet& flags);
