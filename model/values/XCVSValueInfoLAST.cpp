#include "model/values/XCVSValueInfoLAST.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepLAST(XCVSValueInfo& info, typename F::Arg v) {
    return xcvs_forms::lastStep<F>(info, v);
}

} // namespace

XCVSValueInfoLAST::XCVSValueInfoLAST(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                     int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoLAST::~XCVSValueInfoLAST() = default;

int32_t XCVSValueInfoLAST::getAggregation() const {
    return 7;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoLAST, stepLAST)
