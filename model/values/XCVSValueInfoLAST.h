#pragma once

#include "model/values/XCVSValueInfo.h"

// Aggregation kind 7. The last reading of the period.
class XCVSValueInfoLAST : public XCVSValueInfo {
public:
    XCVSValueInfoLAST(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                      const XCVSFlagSet& flags);
    ~XCVSValueInfoLAST() override;

    int32_t getAggregation() const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
};
