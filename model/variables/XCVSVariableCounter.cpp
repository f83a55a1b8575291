#include "model/variables/XCVSVariableCounter.h"

#include <cfloat>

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
    if (x > m_lastReading) {
        const double delta = x - m_lastReading;
        const double accumulated = getValueStatus() != 0 ? getDouble() : 0.0;
        const double sum = accumulated + delta;
        XCVSVariable::setValueDouble(sum > m_maximum ? delta - (m_maximum - accumulated) : sum);
    } else if (x < m_lastReading) {
        XCVSVariable::setValueDouble(x);
    }
    m_lastReading = x;
    return true;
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
