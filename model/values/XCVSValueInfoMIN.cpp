#include "model/values/XCVSValueInfoMIN.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepMIN(XCVSValueInfo& info, typename F::Arg v) {
    return xcvs_forms::extremeStep<F, xcvs_forms::greaterThan<F>>(info, v);
}

} // namespace

XCVSValueInfoMIN::XCVSValueInfoMIN(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                                   const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoMIN::~XCVSValueInfoMIN() = default;

int32_t XCVSValueInfoMIN::getAggregation() const {
    return 2;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoMIN, stepMIN)
