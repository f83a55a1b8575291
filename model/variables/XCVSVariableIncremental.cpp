#include "model/variables/XCVSVariableIncremental.h"

#include <cfloat>

#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"

XCVSVariableIncremental::XCVSVariableIncremental(const wchar_t* name, uint32_t code,
                                                 const wchar_t* description)
    : XCVSVariable(name, code, description), m_lastReading(kNoReading), m_baseReading(kNoReading),
      m_showReading(false) {
    setReadsRunningTotal(true);
    addRollover(DBL_MAX, 0.98, true);
}

XCVSVariableIncremental::~XCVSVariableIncremental() = default;

int32_t XCVSVariableIncremental::getKind() const {
    return 11;
}

bool XCVSVariableIncremental::setValueDouble(double x) {
    XCVSValueInfo* info = getValueInfo();
    if (!info)
        return false;
    if (m_lastReading == kNoReading || m_baseReading == kNoReading) {
        m_lastReading = x;
        m_baseReading = x;
        info->currentValue().setDouble(m_showReading ? x : 0.0);
        return true;
    }
    double increment = x;
    if (x >= m_baseReading) {
        increment = x - m_baseReading;
    } else {
        for (size_t i = 0; i < m_rolloverMaxima.size(); ++i) {
            const double maximum = m_rolloverMaxima[i];
            if (m_baseReading < maximum && m_lastReading >= maximum * m_rolloverFactors[i]) {
                increment = (maximum - m_baseReading) + 1.0 + x;
                break;
            }
        }
    }
    info->currentValue().setDouble(m_showReading ? x : increment);
    info->aggregateValue().setDouble(increment);
    m_lastReading = x;
    return true;
}

XCVS_DEFINE_DOUBLE_ROUTED_SETTERS(XCVSVariableIncremental)

XCVS_DEFINE_DOUBLE_ROUTED_VARIANT_SETTERS(XCVSVariableIncremental)

bool XCVSVariableIncremental::invalidateValue() {
    m_lastReading = kNoReading;
    m_baseReading = kNoReading;
    return XCVSVariable::invalidateValue();
}

bool XCVSVariableIncremental::resetAggregate() {
    m_baseReading = m_lastReading;
    if (XCVSValueInfo* info = getValueInfo())
        info->currentValue().setDouble(m_showReading ? m_baseReading : 0.0);
    return XCVSVariable::resetAggregate();
}

void XCVSVariableIncremental::addRollover(double maximum, double factor, bool append) {
    if (!append) {
        m_rolloverMaxima.clear();
        m_rolloverFactors.clear();
    }
    m_rolloverMaxima.push_back(maximum);
    m_rolloverFactors.push_back(factor);
}
