#pragma once

#include "model/values/XCVSValueInfoMean.h"

// Aggregation kind 132. The mean power factor of the period: the aggregate
// is a DOUBLE holding the sum of the mapped readings (p for p >= 0, p + 2
// below 0), and the period value is their mean mapped back (a mean above 1
// less 2). The current value is the last reading, unmapped. The sum and the
// count change together (XCVSPeriodSum).
class XCVSValueInfoPFAVERAGE : public XCVSValueInfoMean {
public:
    XCVSValueInfoPFAVERAGE(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                           const XCVSFlagSet& flags);
    ~XCVSValueInfoPFAVERAGE() override;

    int32_t getAggregation() const override;
    // A DOUBLE, whatever the code: the running sum.
    XCVSValue* createValue(int32_t typeCode) const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
    XCVSVALUEINFO_PERIOD_OPERATIONS(, override)

private:
    // The mean of the period, mapped back, into q; false while the period
    // has no reading.
    bool periodMean(double& q) const;
};
