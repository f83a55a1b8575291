#pragma once

#include "model/values/XCVSValueInfo.h"

// Aggregation kind 11. The first reading: the aggregate keeps the first
// reading of the period, the current value the first since it was last
// invalidated.
class XCVSValueInfoFIRST : public XCVSValueInfo {
public:
    XCVSValueInfoFIRST(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                       const XCVSFlagSet& flags);
    ~XCVSValueInfoFIRST() override;

    int32_t getAggregation() const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
};
