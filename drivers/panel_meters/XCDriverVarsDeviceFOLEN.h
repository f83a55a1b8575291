#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

// The variable table of the temperature and humidity sensor "FOLEN": the
// standard variables, then each quantity (temperature in °C and °F,
// relative humidity, dew point in °C and °F, absolute humidity) as the
// period's average (codes 0 to 5), maximum (+6) and minimum (+12), stored
// as 8-byte TVF fields.
class XCDriverVarsDeviceFOLEN : public XCDriverVarsDevice {
public:
    enum : uint32_t {
        kTemperatureC = 0,
        kTemperatureF = 1,
        kHumidity = 2,
        kDewPointC = 3,
        kDewPointF = 4,
        kAbsoluteHumidity = 5,
        kMaximum = 6,
        kMinimum = 12,
        kCount = 18
    };
    // The TVF field type of the stored values.
    static const int32_t kFieldType = -8;

    XCDriverVarsDeviceFOLEN();
    ~XCDriverVarsDeviceFOLEN() override;

    bool createVariables() override;
    // The device's own variables carry no enumeration texts.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
