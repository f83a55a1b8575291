#pragma once

#include "model/values/XCVSValueInfoMean.h"

// Aggregation kind 3. The mean of the period's readings: the aggregate is a
// DOUBLE holding their sum, and the period value is the sum divided by the
// number of readings. The current value is the last reading.
// The sum and the count change together (XCVSPeriodSum).
class XCVSValueInfoAVERAGE : public XCVSValueInfoMean {
public:
    XCVSValueInfoAVERAGE(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                         const XCVSFlagSet& flags);
    ~XCVSValueInfoAVERAGE() override;

    int32_t getAggregation() const override;
    // A DOUBLE, whatever the code: the running sum.
    XCVSValue* createValue(int32_t typeCode) const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
    XCVSVALUEINFO_PERIOD_OPERATIONS(, override)
};
