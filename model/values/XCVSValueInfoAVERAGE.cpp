#include "model/values/XCVSValueInfoAVERAGE.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepAVERAGE(XCVSValueInfo& info, typename F::Arg v) {
    XCVSValue& sum = info.aggregateValue();
    F::add(sum, v);
    static_cast<XCVSValueInfoAVERAGE&>(info).countSample();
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
    aggregateValue().setDouble(0.0);
    m_count = 0;
    return XCVSValueInfo::resetAggregate();
}

bool XCVSValueInfoAVERAGE::periodMean(double& q) const {
    const int32_t count = m_count.load();
    if (count <= 0)
        return false;
    const double sum = aggregateValue().asDouble();
    q = sum / count;
    return true;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoAVERAGE, stepAVERAGE)
XCVS_DEFINE_MEAN_PERIOD_OPERATIONS(XCVSValueInfoAVERAGE)
