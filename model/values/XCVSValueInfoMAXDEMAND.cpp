#include "model/values/XCVSValueInfoMAXDEMAND.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepMAXDEMAND(XCVSValueInfo& info, typename F::Arg v) {
    return xcvs_forms::lastStep<F>(info, v);
}

} // namespace

XCVSValueInfoMAXDEMAND::XCVSValueInfoMAXDEMAND(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                               int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoMAXDEMAND::~XCVSValueInfoMAXDEMAND() = default;

int32_t XCVSValueInfoMAXDEMAND::getAggregation() const {
    return 12;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoMAXDEMAND, stepMAXDEMAND)
