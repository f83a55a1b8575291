#include "model/variables/XCVSVariableIncremental.h"

#include "model/values/XCVSValue.h"
#include "model/values/XCVSValueInfo.h"

XCVSVariableIncremental::XCVSVariableIncremental(const wchar_t* name, uint32_t code,
                                                 const wchar_t* description)
    : XCVSVariable(name, code, description), m_lastReading(kNoReading), m_baseReading(kNoReading),
      m_growth(0.0), m_showReading(false) {
    setReadsRunningTotal(true);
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
        m_growth = 0.0;
        info->currentValue().setDouble(m_showReading ? x : 0.0);
        return true;
    }
    double increment = 0.0;
    if (RunningTotal::increment(m_lastReading, x, m_rollovers, increment))
        m_growth += increment;
    increment = m_growth;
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
    m_growth = 0.0;
    if (XCVSValueInfo* info = getValueInfo())
        info->currentValue().setDouble(m_showReading ? m_baseReading : 0.0);
    return XCVSVariable::resetAggregate();
}

void XCVSVariableIncremental::addRollover(double maximum, double factor, bool append) {
    if (!append)
        m_rollovers.clear();
    m_rollovers.push_back(RunningTotalRollover{maximum, 1.0, factor});
}
