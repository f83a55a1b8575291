#include "model/values/XCVSValueInfoPFAVERAGE.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepPFAVERAGE(XCVSValueInfo& info, typename F::Arg v) {
    XCVSValue& sum = info.aggregateValue();
    sum.addDouble(xcvs_forms::mappedPowerFactor(F::number(v)));
    static_cast<XCVSValueInfoPFAVERAGE&>(info).countSample();
    return xcvs_forms::baseStep<F>(info, v);
}

} // namespace

XCVSValueInfoPFAVERAGE::XCVSValueInfoPFAVERAGE(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                               int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags, XCVSValue::TypeDOUBLE), m_count(0) {
    XCVSValueInfoPFAVERAGE::resetAggregate();
}

XCVSValueInfoPFAVERAGE::~XCVSValueInfoPFAVERAGE() = default;

int32_t XCVSValueInfoPFAVERAGE::getAggregation() const {
    return 132;
}

XCVSValue* XCVSValueInfoPFAVERAGE::createValue(int32_t) const {
    return createXCVSValue(XCVSValue::TypeDOUBLE);
}

bool XCVSValueInfoPFAVERAGE::resetAggregate() {
    aggregateValue().setDouble(0.0);
    m_count = 0;
    return XCVSValueInfo::resetAggregate();
}

bool XCVSValueInfoPFAVERAGE::periodMean(double& q) const {
    const int32_t count = m_count.load();
    if (count <= 0)
        return false;
    const double sum = aggregateValue().asDouble();
    q = sum / count;
    if (!(q <= 1.0))
        q -= 2.0;
    return true;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoPFAVERAGE, stepPFAVERAGE)
XCVS_DEFINE_MEAN_PERIOD_OPERATIONS(XCVSValueInfoPFAVERAGE)
