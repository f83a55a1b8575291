#include "model/values/XCVSValueInfoFIRST.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepFIRST(XCVSValueInfo& info, typename F::Arg v) {
    return xcvs_forms::firstStep<F>(info, v);
}

} // namespace

XCVSValueInfoFIRST::XCVSValueInfoFIRST(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                       int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoFIRST::~XCVSValueInfoFIRST() = default;

int32_t XCVSValueInfoFIRST::getAggregation() const {
    return 11;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoFIRST, stepFIRST)
