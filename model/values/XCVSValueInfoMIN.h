#pragma once

#include "model/values/XCVSValueInfo.h"

// Aggregation kind 2. The smallest reading: the aggregate keeps the smallest
// reading of the period, the current value the smallest since it was last
// invalidated. An equal reading changes nothing.
class XCVSValueInfoMIN : public XCVSValueInfo {
public:
    XCVSValueInfoMIN(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                     const XCVSFlagSet& flags);
    ~XCVSValueInfoMIN() override;

    int32_t getAggregation() const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
};
