#include "model/variables/XCVSVariableCounter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "model/values/RunningTotal.h"

XCVSVariableCounter::XCVSVariableCounter(const wchar_t* name, uint32_t code, const wchar_t* description)
    : XCVSVariable(name, code, description), m_lastReading(kNoReading), m_maximum(DBL_MAX) {
    setReadsRunningTotal(true);
}

XCVSVariableCounter::~XCVSVariableCounter() = default;

int32_t XCVSVariableCounter::getKind() const {
    return 9;
}

bool XCVSVariableCounter::setValueDouble(double x) {
    if (m_lastReading == kNoReading) {
        m_lastReading = x;
        return true;
    }
    // A falling reading from near the maximum wrapped, by the rule the
    // history readers follow; any other fall is a restart of what it reads,
    // which adds nothing: the value stays and the reading is the reference
    // (taking the reading as the value would make the value jump, and its
    // records count the jump as energy).
    RunningTotalRollover rollover;
    rollover.maximum = m_maximum < DBL_MAX ? m_maximum : 0.0;
    rollover.unit = unit();
    double delta = 0.0;
    if (x > m_lastReading ||
        (x < m_lastReading && RunningTotal::increment(m_lastReading, x, rollover, delta))) {
        if (x > m_lastReading)
            delta = x - m_lastReading;
        const double accumulated = getValueStatus() != 0 ? getDouble() : 0.0;
        const double sum = accumulated + delta;
        // Past the maximum the value begins again: the maximum and one unit
        // make 0, as a reader of its records counts it.
        XCVSVariable::setValueDouble(sum > m_maximum ? std::max(0.0, sum - m_maximum - rollover.unit) : sum);
    }
    m_lastReading = x;
    return true;
}

double XCVSVariableCounter::unit() const {
    return 1.0 / std::pow(10.0, getDecimals());
}

XCVS_DEFINE_DOUBLE_ROUTED_SETTERS(XCVSVariableCounter)

XCVS_DEFINE_DOUBLE_ROUTED_VARIANT_SETTERS(XCVSVariableCounter)

void XCVSVariableCounter::restart(double x) {
    XCVSVariable::setValueDouble(x);
    forgetReading();
}

void XCVSVariableCounter::resume(double x, double reading) {
    XCVSVariable::setValueDouble(x);
    m_lastReading = reading;
}
