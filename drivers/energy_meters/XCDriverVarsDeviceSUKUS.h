#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the driver types "RITAL", "BINAN", "JIHUK", "FUZA" and "LUPUD" (energy
// meter family), one variant number per type: 0 to 4 in that order. It holds the standard variables
// of its base; the model's own variables come with its driver.
class XCDriverVarsDeviceSUKUS : public XCDriverVarsDevice {
public:
    explicit XCDriverVarsDeviceSUKUS(int32_t variant);
    ~XCDriverVarsDeviceSUKUS() override;

    int32_t getVariant() const { return m_variant; }

private:
    int32_t m_variant;
};
