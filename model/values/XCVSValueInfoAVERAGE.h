#pragma once

#include "model/values/XCVSPeriodSum.h"
#include "model/values/XCVSValueInfo.h"

// Aggregation kind 3. The mean of the period's readings: the aggregate is a
// DOUBLE holding their sum, and the period value is the sum divided by the
// number of readings. The current value is the last reading.
// The sum and the count change together (XCVSPeriodSum).
class XCVSValueInfoAVERAGE : public XCVSValueInfo {
public:
    XCVSValueInfoAVERAGE(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                         const XCVSFlagSet& flags);
    ~XCVSValueInfoAVERAGE() override;

    int32_t getAggregation() const override;
    // A DOUBLE, whatever the code: the running sum.
    XCVSValue* createValue(int32_t typeCode) const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
    // Sum, count and the aggregate's status become 0. True.
    bool resetAggregate() override;
    XCVSVALUEINFO_PERIOD_OPERATIONS(, override)

    // The period's running sum (the aggregate) and number of readings.
    XCVSPeriodSum& periodSum() { return m_period; }
    const XCVSPeriodSum& periodSum() const { return m_period; }

private:
    // The mean of the period into q; false while the period has no reading.
    bool periodMean(double& q) const;

    XCVSPeriodSum m_period;
};
