#include "model/values/XCVSValueInfoPFMIN.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepPFMIN(XCVSValueInfo& info, typename F::Arg v) {
    return xcvs_forms::powerFactorExtremeStep<F, xcvs_forms::mappedGreater>(info, v);
}

} // namespace

XCVSValueInfoPFMIN::XCVSValueInfoPFMIN(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                       int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoPFMIN::~XCVSValueInfoPFMIN() = default;

int32_t XCVSValueInfoPFMIN::getAggregation() const {
    return 134;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoPFMIN, stepPFMIN)
