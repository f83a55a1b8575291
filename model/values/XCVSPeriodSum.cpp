#include "model/values/XCVSPeriodSum.h"

#include "model/values/XCVSValue.h"

XCVSPeriodSum::XCVSPeriodSum(XCVSValue& sum) : m_sum(sum), m_count(0) {}

void XCVSPeriodSum::read(double& sum, int32_t& count) const {
    std::lock_guard<std::mutex> guard(m_mutex);
    sum = m_sum.asDouble();
    count = m_count;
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
