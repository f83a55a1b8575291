#pragma once

#include "model/values/XCVSValueInfo.h"

// Aggregation kind 10. A discrete state; here the last reading of the period.
class XCVSValueInfoDISCRETE : public XCVSValueInfo {
public:
    XCVSValueInfoDISCRETE(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                          const XCVSFlagSet& flags);
    ~XCVSValueInfoDISCRETE() override;

    int32_t getAggregation() const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
};
