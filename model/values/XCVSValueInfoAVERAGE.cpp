#include "model/values/XCVSValueInfoAVERAGE.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepAVERAGE(XCVSValueInfo& info, typename F::Arg v) {
    static_cast<XCVSValueInfoAVERAGE&>(info).periodSum().add([&v](XCVSValue& sum) { F::add(sum, v); });
    return xcvs_forms::baseStep<F>(info, v);
}

} // namespace

XCVSValueInfoAVERAGE::XCVSValueInfoAVERAGE(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                           int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfoMean(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoAVERAGE::~XCVSValueInfoAVERAGE() = default;

int32_t XCVSValueInfoAVERAGE::getAggregation() const {
    return 3;
}

XCVSValue* XCVSValueInfoAVERAGE::createValue(int32_t) const {
    return createXCVSValue(XCVSValue::TypeDOUBLE);
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoAVERAGE, stepAVERAGE)
XCVS_DEFINE_MEAN_PERIOD_OPERATIONS(XCVSValueInfoAVERAGE)
