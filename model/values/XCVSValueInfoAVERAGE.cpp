#include "model/values/XCVSValueInfoAVERAGE.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepAVERAGE(XCVSValueInfo& info, typename F::Arg v) {
    static_cast<XCVSValueInfoAVERAGE&>(info).addToPeriod([&v](XCVSValue& sum) { F::add(sum, v); });
    return xcvs_forms::baseStep<F>(info, v);
}

} // namespace

XCVSValueInfoAVERAGE::XCVSValueInfoAVERAGE(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                           int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags, XCVSValue::TypeDOUBLE), m_count(0) {
    XCVSValueInfoAVERAGE::resetAggregate();
}

XCVSValueInfoAVERAGE::~XCVSValueInfoAVERAGE() = default;

int32_t XCVSValueInfoAVERAGE::getAggregation() const {
    return 3;
}

XCVSValue* XCVSValueInfoAVERAGE::createValue(int32_t) const {
    return createXCVSValue(XCVSValue::TypeDOUBLE);
}

bool XCVSValueInfoAVERAGE::resetAggregate() {
    std::lock_guard<std::mutex> guard(m_periodMutex);
    aggregateValue().setDouble(0.0);
    m_count = 0;
    return XCVSValueInfo::resetAggregate();
}

void XCVSValueInfoAVERAGE::readPeriod(double& sum, int32_t& count) const {
    std::lock_guard<std::mutex> guard(m_periodMutex);
    sum = aggregateValue().asDouble();
    count = m_count;
}

bool XCVSValueInfoAVERAGE::periodMean(double& q) const {
    double sum = 0.0;
    int32_t count = 0;
    readPeriod(sum, count);
    if (count <= 0)
        return false;
    q = sum / count;
    return true;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoAVERAGE, stepAVERAGE)
XCVS_DEFINE_MEAN_PERIOD_OPERATIONS(XCVSValueInfoAVERAGE)
