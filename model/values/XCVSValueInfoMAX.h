#pragma once

#include "model/values/XCVSValueInfo.h"

// Aggregation kind 1. The greatest reading: the aggregate keeps the greatest
// reading of the period, the current value the greatest since it was last
// invalidated. An equal reading changes nothing.
class XCVSValueInfoMAX : public XCVSValueInfo {
public:
    XCVSValueInfoMAX(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                     const XCVSFlagSet& flags);
    ~XCVSValueInfoMAX() override;

    int32_t getAggregation() const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
};
