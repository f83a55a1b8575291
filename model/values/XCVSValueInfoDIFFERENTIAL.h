#pragma once

#include "model/values/XCVSValueInfo.h"

// Aggregation kind 8. Stored as a difference by the data-file records; here
// the last reading of the period.
class XCVSValueInfoDIFFERENTIAL : public XCVSValueInfo {
public:
    XCVSValueInfoDIFFERENTIAL(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                              const XCVSFlagSet& flags);
    ~XCVSValueInfoDIFFERENTIAL() override;

    int32_t getAggregation() const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
};
