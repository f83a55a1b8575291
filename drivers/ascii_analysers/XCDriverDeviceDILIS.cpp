#include "drivers/ascii_analysers/XCDriverDeviceDILIS.h"

#include "drivers/ascii_analysers/XCDriverVarsDeviceDILIS.h"

namespace {

// Rows 1, 5, 7, 9 four quadrants; 6-9 distortion; 6 and 7 neutral current.
// No code gives rows 2 and 3.
const ZelBusVariant kDilisVariants[10] = {
    {L"DILIS-96", false, false, false},    {L"DILIS-96-4Q", true, false, false},
    {L"DILIS-96-B", false, false, false},  {L"DILIS-96-4Q-B", true, false, false},
    {L"DILIS-144", false, false, false},   {L"DILIS-144-4Q", true, false, false},
    {L"DILIS-144-QA", false, true, true},  {L"DILIS-144-4Q-QA", true, true, true},
    {L"DILIS-96-THD", false, true, false}, {L"DILIS-96-4Q-THD", true, true, false},
};
const ZelBusVariantCode kDilisCodes[6] = {{"DA", 0}, {"DB", 0}, {"DC", 1}, {"DD", 1}, {"DT", 8}, {"DU", 9}};
// The fourth character '9', 'A' or 'C' marks the quality variants.
const ZelBusVariantPrefix kDilisPrefixes[2] = {{"DF", 4, 6, "9AC"}, {"DG", 5, 7, "9AC"}};

// Card number (positions 3-6 of "TAR"), text, tariffs, alarm and analog
// outputs.
const ZelBusCard kDilisCards[8] = {
    {1100, L"RS485", 0, 0x0, 0x0},     {1200, L"PROFIBUS", 0, 0x0, 0x0},  {2100, L"E1-RS485", 1, 0x0, 0x0},
    {2200, L"E1-ALARMS", 1, 0x3, 0x0}, {2300, L"E1-ANALOG", 1, 0x0, 0x1}, {2400, L"E1-PULSE", 1, 0x0, 0x0},
    {2500, L"E1-LON", 1, 0x0, 0x0},    {3100, L"E3-RS485", 3, 0x0, 0x0},
};

const ZelBusAnalyserModel kDilisModel = {L"DILIS",       "DrvDILIS", kDilisVariants, 10, kDilisCodes, 6,
                                         kDilisPrefixes, 2,          kDilisCards,    8,  true,        2100,
                                         true,           1,          false};

} // namespace

XCDriverDeviceDILIS::XCDriverDeviceDILIS()
    : XCDriverDeviceZelBusAnalyser(new XCDriverVarsDeviceDILIS(), kDilisModel) {}

XCDriverDeviceDILIS::~XCDriverDeviceDILIS() {}
