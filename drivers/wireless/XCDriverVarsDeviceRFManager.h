#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

#include "foundation/text/XCStringT.h"

// The variable table of the radio sensor manager "RF-MANAGER": the standard
// variables, then four per configured sensor, added as the configuration is
// loaded: "<sensor>.RSSI", ".BAT", ".TEMP" and ".HUM". A sensor variable's
// code holds 6 in bits 24 to 31, the sensor's position in bits 8 to 23 and
// its kind (0 to 3, in that order) in bits 0 to 7; it is stored as a 4-byte
// TVF field whose id is the kind plus 1.
class XCDriverVarsDeviceRFManager : public XCDriverVarsDevice {
public:
    enum Kind : uint32_t { kRssi = 0, kBattery = 1, kTemperature = 2, kHumidity = 3, kKinds = 4 };
    static const uint32_t kSensorTag = 6;
    static const int32_t kFieldType = -7;

    XCDriverVarsDeviceRFManager();
    ~XCDriverVarsDeviceRFManager() override;

    static uint32_t sensorCode(uint32_t position, uint32_t kind) {
        return (kSensorTag << 24) | ((position & 0xFFFFu) << 8) | (kind & 0xFFu);
    }
    static bool isSensorCode(uint32_t code) { return (code >> 24) == kSensorTag; }
    static uint32_t positionOf(uint32_t code) { return (code >> 8) & 0xFFFFu; }
    static uint32_t kindOf(uint32_t code) { return code & 0xFFu; }

    // The four variables of the sensor at the position; false when one of
    // them could not be added (a name or code already taken).
    bool addSensorVariables(uint32_t position, const XCWString& sensorName);
    // No enumeration; 0 to the largest double (from minus it when the
    // variable may be forced), a free range.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;
};
