#include "model/values/XCVSValueInfoDISCRETE.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepDISCRETE(XCVSValueInfo& info, typename F::Arg v) {
    return xcvs_forms::lastStep<F>(info, v);
}

} // namespace

XCVSValueInfoDISCRETE::XCVSValueInfoDISCRETE(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                             int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoDISCRETE::~XCVSValueInfoDISCRETE() = default;

int32_t XCVSValueInfoDISCRETE::getAggregation() const {
    return 10;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoDISCRETE, stepDISCRETE)
