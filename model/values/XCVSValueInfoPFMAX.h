#pragma once

#include "model/values/XCVSValueInfo.h"

// Aggregation kind 133. The power factor with the greatest mapped value (p
// for p >= 0, p + 2 below 0): the aggregate over the period, the current
// value since it was last invalidated. The reading itself is kept, never its
// mapped value.
class XCVSValueInfoPFMAX : public XCVSValueInfo {
public:
    XCVSValueInfoPFMAX(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                       const XCVSFlagSet& flags);
    ~XCVSValueInfoPFMAX() override;

    int32_t getAggregation() const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
};
