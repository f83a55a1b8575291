#include "drivers/ascii_analysers/XCDriverDeviceMOROD.h"

#include "drivers/ascii_analysers/XCDriverVarsDeviceMOROD.h"

namespace {

// Row 0 plain, 1 four quadrants, 2 with distortion, 3 with neutral current.
const ZelBusVariant kMorodVariants[4] = {
    {L"MA", false, false, false},
    {L"MQ", true, false, false},
    {L"MH", true, true, false},
    {L"MN", true, true, true},
};
const ZelBusVariantCode kMorodCodes[4] = {{"MA", 0}, {"MQ", 1}, {"MH", 2}, {"MN", 3}};

// The card kind is the character at position 6 of the "TAR" answer.
const ZelBusCard kMorodCards[3] = {
    {'1', L"ALARMS", 3, 0x3, 0x0},
    {'2', L"ALARM-ANALOG", 3, 0x2, 0x1},
    {'3', L"ANALOGS", 3, 0x0, 0x3},
};

const ZelBusAnalyserModel kMorodModel = {
    L"MOROD",    "DrvMOROD", kMorodVariants, 4, kMorodCodes, 4, nullptr, 0,
    kMorodCards, 3,          false,          0, false,       2, true};

} // namespace

XCDriverDeviceMOROD::XCDriverDeviceMOROD()
    : XCDriverDeviceZelBusAnalyser(new XCDriverVarsDeviceMOROD(), kMorodModel) {}

XCDriverDeviceMOROD::~XCDriverDeviceMOROD() {}
