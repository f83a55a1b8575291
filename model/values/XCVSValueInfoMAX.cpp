#include "model/values/XCVSValueInfoMAX.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepMAX(XCVSValueInfo& info, typename F::Arg v) {
    return xcvs_forms::extremeStep<F, xcvs_forms::lessThan<F>>(info, v);
}

} // namespace

XCVSValueInfoMAX::XCVSValueInfoMAX(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                                   const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoMAX::~XCVSValueInfoMAX() = default;

int32_t XCVSValueInfoMAX::getAggregation() const {
    return 1;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoMAX, stepMAX)
