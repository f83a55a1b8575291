#pragma once

#include "model/values/XCVSValueInfo.h"

// Aggregation kind 9. Kept as samples by the data-file records; here the last
// reading of the period.
class XCVSValueInfoSAMPLES : public XCVSValueInfo {
public:
    XCVSValueInfoSAMPLES(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                         const XCVSFlagSet& flags);
    ~XCVSValueInfoSAMPLES() override;

    int32_t getAggregation() const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
};
