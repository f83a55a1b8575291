#include "model/values/XCVSValueInfoPFMAX.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepPFMAX(XCVSValueInfo& info, typename F::Arg v) {
    return xcvs_forms::powerFactorExtremeStep<F, xcvs_forms::mappedLess>(info, v);
}

} // namespace

XCVSValueInfoPFMAX::XCVSValueInfoPFMAX(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                       int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoPFMAX::~XCVSValueInfoPFMAX() = default;

int32_t XCVSValueInfoPFMAX::getAggregation() const {
    return 133;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoPFMAX, stepPFMAX)
