#include "model/values/XCVSValueInfoPFAVERAGE.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepPFAVERAGE(XCVSValueInfo& info, typename F::Arg v) {
    const double mapped = xcvs_forms::mappedPowerFactor(F::number(v));
    static_cast<XCVSValueInfoPFAVERAGE&>(info).periodSum().add(
        [mapped](XCVSValue& sum) { sum.addDouble(mapped); });
    return xcvs_forms::baseStep<F>(info, v);
}

} // namespace

XCVSValueInfoPFAVERAGE::XCVSValueInfoPFAVERAGE(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                               int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfoMean(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoPFAVERAGE::~XCVSValueInfoPFAVERAGE() = default;

int32_t XCVSValueInfoPFAVERAGE::getAggregation() const {
    return 132;
}

XCVSValue* XCVSValueInfoPFAVERAGE::createValue(int32_t) const {
    return createXCVSValue(XCVSValue::TypeDOUBLE);
}

bool XCVSValueInfoPFAVERAGE::periodMean(double& q) const {
    if (!XCVSValueInfoMean::periodMean(q))
        return false;
    if (!(q <= 1.0))
        q -= 2.0;
    return true;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoPFAVERAGE, stepPFAVERAGE)
XCVS_DEFINE_MEAN_PERIOD_OPERATIONS(XCVSValueInfoPFAVERAGE)
