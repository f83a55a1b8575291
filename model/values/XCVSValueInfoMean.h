#pragma once

#include "model/values/XCVSPeriodSum.h"
#include "model/values/XCVSValueInfo.h"

// The base of the mean kinds (AVERAGE, PFAVERAGE): the aggregate is a
// DOUBLE holding the running sum of the period's readings, which changes
// together with their count (XCVSPeriodSum).
class XCVSValueInfoMean : public XCVSValueInfo {
public:
    // Sum, count and the aggregate's status become 0. True.
    bool resetAggregate() override;

    // The period's running sum (the aggregate) and number of readings.
    XCVSPeriodSum& periodSum() { return m_period; }

protected:
    // A DOUBLE aggregate, reset.
    XCVSValueInfoMean(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                      const XCVSFlagSet& flags);
    ~XCVSValueInfoMean() override;

    // The sum divided by the number of readings into q; false while the
    // period has no reading.
    bool periodMean(double& q) const;

private:
    XCVSPeriodSum m_period;
};
