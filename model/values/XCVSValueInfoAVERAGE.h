#pragma once

#include <mutex>

#include "model/values/XCVSValueInfo.h"

// Aggregation kind 3. The mean of the period's readings: the aggregate is a
// DOUBLE holding their sum, and the period value is the sum divided by the
// number of readings. The current value is the last reading.
//
// The sum and the count change together: a reading adds to both, a reset
// clears both, and a mean reads both, each as one step under the period's
// own lock, so a reset between the two halves of a reading never leaves a
// sum without its count.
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

    // One more reading of the period: add(sum) adds it to the running sum
    // and the count grows, in one step.
    template <typename Add> void addToPeriod(Add add) {
        std::lock_guard<std::mutex> guard(m_periodMutex);
        add(aggregateValue());
        ++m_count;
    }

    // The period's sum and number of readings, read in one step.
    void readPeriod(double& sum, int32_t& count) const;

private:
    // The mean of the period into q; false while the period has no reading.
    bool periodMean(double& q) const;

    // Held for every change and reading of the sum with the count: readings
    // come from the poll thread, resets and means from store ticks and
    // readers.
    mutable std::mutex m_periodMutex;
    int32_t m_count;
};
