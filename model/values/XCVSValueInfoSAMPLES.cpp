#include "model/values/XCVSValueInfoSAMPLES.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepSAMPLES(XCVSValueInfo& info, typename F::Arg v) {
    return xcvs_forms::lastStep<F>(info, v);
}

} // namespace

XCVSValueInfoSAMPLES::XCVSValueInfoSAMPLES(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                           int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoSAMPLES::~XCVSValueInfoSAMPLES() = default;

int32_t XCVSValueInfoSAMPLES::getAggregation() const {
    return 9;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoSAMPLES, stepSAMPLES)
