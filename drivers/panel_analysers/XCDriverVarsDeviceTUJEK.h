#pragma once

#include <cstdint>

#include "model/tables/XCDriverVarsDevice.h"

struct VariableInfo;

// The variable table of the driver types "TUJEK" and "REZI" (panel power
// analyser family, multi-circuit): the standard variables and 1,138
// variables, codes 0 to 1137. Each of the four current channels owns 216
// codes from 216 x (channel - 1): the instantaneous block (offsets 0 to 47),
// its maxima (+ 48) and minima (+ 96), the maximum demands (144 to 167), the
// channel energies (168 to 175) with their beginning (176) and end (184)
// readings, and the energies of its three single-phase sub-channels (192 to
// 215). The voltages shared by all channels, the voltage and current
// harmonics, the four digital outputs and the harmonics payloads follow.
// Stored variables carry the field type of their record field (-8 a double,
// -2 a 4-byte unsigned) and its id.
class XCDriverVarsDeviceTUJEK : public XCDriverVarsDevice {
public:
    // Codes and channel offsets the driver reaches by number.
    enum : uint32_t {
        kChannelSize = 216,
        kMaximaOffset = 48,
        kMinimaOffset = 96,
        kOffsetMaxDemand = 144,
        kOffsetEnergy = 168,
        kOffsetEnergyBegin = 176,
        kOffsetEnergyEnd = 184,
        kOffsetSubEnergy = 192,
        kCodeVI1 = 864, // the voltage block: + 10 its maxima, + 20 its minima
        kCodeARM1V1 = 894,
        kCodeARMC11A1 = 939, // + 45 per channel
        kCodeDO1 = 1119,
        kCodeDO4 = 1122,
        kCodeARMV1 = 1123,
        kCodeARMC1A1 = 1126,
        kLastCode = 1137
    };

    XCDriverVarsDeviceTUJEK();
    ~XCDriverVarsDeviceTUJEK() override;

    // The standard variables, then the analyser's list, its property flags
    // and the display formats of the value infos. False (nothing added)
    // when the base fails.
    bool createVariables() override;
    // False for a code the table does not hold. The digital outputs get the
    // two states "off" (0) and "on" (1); every other variable the range 0 to
    // DBL_MAX.
    bool getVariableInfoWithRange(uint32_t code, VariableInfo& info) override;

    // The code of a channel variable: channel 1 to 4, offset 0 to 215.
    static uint32_t channelCode(int channel, uint32_t offset) {
        return kChannelSize * static_cast<uint32_t>(channel - 1) + offset;
    }
};
