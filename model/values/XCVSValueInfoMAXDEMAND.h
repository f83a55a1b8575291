#pragma once

#include "model/values/XCVSValueInfo.h"

// Aggregation kind 12. A maximum demand computed by the device; here the last
// reading of the period.
class XCVSValueInfoMAXDEMAND : public XCVSValueInfo {
public:
    XCVSValueInfoMAXDEMAND(int32_t typeCode, int32_t unitCode, int32_t unitsFactor, int32_t decimals,
                           const XCVSFlagSet& flags);
    ~XCVSValueInfoMAXDEMAND() override;

    int32_t getAggregation() const override;
    XCVSVALUEINFO_SAMPLE_OPERATIONS(, override)
};
