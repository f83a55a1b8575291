#pragma once

#include <atomic>
#include <cstdint>

class XCVSValue;

// The running sum of a period's readings, kept in a value (the aggregate of
// a mean kind), and the number of readings. They change together: a
// reading adds to both, a reset clears both, and a reading of them gets
// both, each as one step under the sum's own lock, so that a reset between
// the two halves of a reading never leaves a sum without its count.
// Readings come from the poll thread, resets and means from store ticks and
// readers. The lock is one byte held for a few instructions: the poll
// thread takes it for every variable of every answer, mostly under the
// driver's own lock already, where a full mutex cost more than the reading
// itself; a rare reader meeting it held yields until it is free.
class XCVSPeriodSum {
public:
    explicit XCVSPeriodSum(XCVSValue& sum);
    XCVSPeriodSum(const XCVSPeriodSum&) = delete;
    XCVSPeriodSum& operator=(const XCVSPeriodSum&) = delete;

    // One more reading: addToSum(sum) adds it to the sum, and the count
    // grows.
    template <typename Add> void add(Add addToSum) {
        Hold hold(m_held);
        addToSum(m_sum);
        ++m_count;
    }

    // A new period: clear(sum) clears the sum, and the count becomes 0.
    template <typename Clear> void reset(Clear clear) {
        Hold hold(m_held);
        clear(m_sum);
        m_count = 0;
    }

    // The sum and the number of readings.
    void read(double& sum, int32_t& count) const;

    // The sum divided by the number of readings into q; false while the
    // period has no reading.
    bool mean(double& q) const;

private:
    // Holds the byte lock for a scope.
    class Hold {
    public:
        explicit Hold(std::atomic<bool>& held) : m_held(held) {
            while (m_held.exchange(true, std::memory_order_acquire))
                waitFree();
        }
        ~Hold() { m_held.store(false, std::memory_order_release); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        void waitFree();
        std::atomic<bool>& m_held;
    };

    mutable std::atomic<bool> m_held{false};
    XCVSValue& m_sum;
    int32_t m_count;
};
