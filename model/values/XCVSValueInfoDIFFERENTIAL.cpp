#include "model/values/XCVSValueInfoDIFFERENTIAL.h"

#include "model/values/XCVSSampleForms.h"

namespace {

template <typename F> bool stepDIFFERENTIAL(XCVSValueInfo& info, typename F::Arg v) {
    return xcvs_forms::lastStep<F>(info, v);
}

} // namespace

XCVSValueInfoDIFFERENTIAL::XCVSValueInfoDIFFERENTIAL(int32_t typeCode, int32_t unitCode, int32_t unitsFactor,
                                                     int32_t decimals, const XCVSFlagSet& flags)
    : XCVSValueInfo(typeCode, unitCode, unitsFactor, decimals, flags) {}

XCVSValueInfoDIFFERENTIAL::~XCVSValueInfoDIFFERENTIAL() = default;

int32_t XCVSValueInfoDIFFERENTIAL::getAggregation() const {
    return 8;
}

XCVS_DEFINE_SAMPLE_OPERATIONS(XCVSValueInfoDIFFERENTIAL, stepDIFFERENTIAL)
