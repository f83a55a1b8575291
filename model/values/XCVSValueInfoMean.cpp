#include "model/values/XCVSValueInfoMean.h"

XCVSValueInfoMean::XCVSValueInfoMean(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                     int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags, XCVSValue::TypeDOUBLE),
      m_period(aggregateValue()) {
    XCVSValueInfoMean::resetAggregate();
}

XCVSValueInfoMean::~XCVSValueInfoMean() = default;

bool XCVSValueInfoMean::resetAggregate() {
    m_period.reset([this](XCVSValue& sum) {
        sum.setDouble(0.0);
        XCVSValueInfo::resetAggregate();
    });
    return true;
}

bool XCVSValueInfoMean::periodMean(double& q) const {
    return m_period.mean(q);
}
