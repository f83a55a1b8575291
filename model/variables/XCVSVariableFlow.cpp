#include "model/variables/XCVSVariableFlow.h"

#include "platform/XCClock.h"

namespace {

// Unix seconds of 2012-01-01 00:00:00 UTC.
const int64_t kFlowEpoch = 1325376000;

// Whole seconds from 2012-01-01 00:00:00 UTC to now.
int32_t flowSeconds() {
    const int64_t us = XCClock::wallUs();
    int64_t seconds = us / 1000000;
    if (us % 1000000 < 0)
        --seconds;
    return static_cast<int32_t>(seconds - kFlowEpoch);
}

} // namespace

XCVSVariableFlow::XCVSVariableFlow(const wchar_t* name, uint32_t code, const wchar_t* description)
    : XCVSVariable(name, code, description), m_timeBase(3600), m_window(30), m_counterMaximum(2147483647.0),
      m_rolloverThreshold(1932735282.3) {}

XCVSVariableFlow::~XCVSVariableFlow() = default;

int32_t XCVSVariableFlow::getKind() const {
    return 1;
}

bool XCVSVariableFlow::setValueDouble(double x) {
    if (x > m_counterMaximum)
        return false;
    const int32_t t = flowSeconds();
    if (m_readings.empty()) {
        m_readings.push_back(x);
        m_times.push_back(t);
        return true;
    }
    if (x < m_readings.back() && m_readings.back() < m_rolloverThreshold) {
        // The counter was reset, not rolled over: start over.
        invalidateValue();
        m_readings.push_back(x);
        m_times.push_back(t);
        return true;
    }
    if (m_times.back() == t)
        return true;
    if (t < m_times.back()) {
        // The wall clock was set back: the kept times no longer measure an
        // interval, and the window would never be reached while the list
        // grew. The window starts again; the value stays.
        m_readings.clear();
        m_times.clear();
        m_readings.push_back(x);
        m_times.push_back(t);
        return true;
    }
    m_readings.push_back(x);
    m_times.push_back(t);
    const int32_t dt = t - m_times.front();
    if (dt < m_window)
        return true;
    double rate = 0.0;
    if (dt != 0) {
        const double oldest = m_readings.front();
        const double delta = x >= oldest ? x - oldest : (m_counterMaximum - oldest) + 1.0 + x;
        rate = delta / dt * m_timeBase;
    }
    m_readings.pop_front();
    m_times.pop_front();
    return XCVSVariable::setValueDouble(rate);
}

XCVS_DEFINE_DOUBLE_ROUTED_SETTERS(XCVSVariableFlow)

bool XCVSVariableFlow::invalidateValue() {
    m_readings.clear();
    m_times.clear();
    return XCVSVariable::invalidateValue();
}

void XCVSVariableFlow::configure(int32_t timeBase, double counterMaximum, double rolloverThreshold,
                                 int32_t windowSeconds) {
    m_timeBase = timeBase;
    m_counterMaximum = counterMaximum;
    m_rolloverThreshold = rolloverThreshold;
    m_window = windowSeconds;
    invalidateValue();
}
