#pragma once

#include <cstdint>
#include <mutex>

class XCVSValue;

// The running sum of a period's readings, kept in a value (the aggregate of
// a mean kind), and the number of readings. They change together: a
// reading adds to both, a reset clears both, and a reading of them gets
// both, each as one step under the sum's own lock, so that a reset between
// the two halves of a reading never leaves a sum without its count.
// Readings come from the poll thread, resets and means from store ticks and
// readers.
class XCVSPeriodSum {
public:
    explicit XCVSPeriodSum(XCVSValue& sum);
    XCVSPeriodSum(const XCVSPeriodSum&) = delete;
    XCVSPeriodSum& operator=(const XCVSPeriodSum&) = delete;

    // One more reading: addToSum(sum) adds it to the sum, and the count
    // grows.
    template <typename Add> void add(Add addToSum) {
        std::lock_guard<std::mutex> guard(m_mutex);
        addToSum(m_sum);
        ++m_count;
    }

    // A new period: clear(sum) clears the sum, and the count becomes 0.
    template <typename Clear> void reset(Clear clear) {
        std::lock_guard<std::mutex> guard(m_mutex);
        clear(m_sum);
        m_count = 0;
    }

    // The sum and the number of readings.
    void read(double& sum, int32_t& count) const;

    // The sum divided by the number of readings into q; false while the
    // period has no reading.
    bool mean(double& q) const;

private:
    mutable std::mutex m_mutex;
    XCVSValue& m_sum;
    int32_t m_count;
};
