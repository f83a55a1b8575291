/*
 * Reads the sum and count together under the byte lock, and divides them only after releasing it.
 */
#include "model/values/XCVSPeriodSum.h"

#include "model/values/XCVSValue.h"

#include <thread>

XCVSPeriodSum::XCVSPeriodSum(XCVSValue& sum) : m_sum(sum), m_count(0) {}

void XCVSPeriodSum::read(double& sum, int32_t& count) const {
    Hold hold(m_held);
    sum = m_sum.asDouble();
    count = m_count;
}

void XCVSPeriodSum::Hold::waitFree() {
    // The relaxed load only watches; the exchange in Hold's constructor still takes the lock.
    while (m_held.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

bool XCVSPeriodSum::mean(double& q) const {
    double sum = 0.0;
    int32_t count = 0;
    read(sum, count);
    if (count <= 0)
        return false;
    q = sum / count;
    return true;
}
