#include <gtest/gtest.h>

#include <memory>

#include "drivers/panel_analysers/XCDriverDeviceBABA.h"

// The firmware rules of the BABA analyser at their boundaries: which
// numbers (and which series) bring each capability.

TEST(AnalyserCapabilities, BabaFirmwareRulesAtTheirBoundaries) {
    std::unique_ptr<XCDriverDevice> device(createDriverDeviceBABA());
    auto* d = static_cast<XCDriverDeviceBABA*>(device.get());
    const struct {
        AnalyserCapability capability;
        int version;
        bool fSeries;
        bool expected;
    } cases[] = {
        {AnalyserAlarmsL123, 405, false, false},
        {AnalyserAlarmsL123, 406, false, true},
        {AnalyserAlarmsL123, 100, true, true},
        {AnalyserExtendedMeasures, 499, false, false},
        {AnalyserExtendedMeasures, 500, false, true},
        {AnalyserExtendedMeasures, 100, true, true},
        {AnalyserDemandCurrentIII, 500, false, false},
        {AnalyserDemandCurrentIII, 501, false, true},
        {AnalyserDemandByPhase, 510, false, false},
        {AnalyserDemandByPhase, 511, false, true},
        {AnalyserNeutralCurrent, 510, false, false},
        {AnalyserNeutralCurrent, 511, false, true},
        {AnalyserInputVisualized, 610, false, false},
        {AnalyserInputVisualized, 611, false, true},
        {AnalyserInputVisualized, 100, true, true},
        // The slicing window needs the F series and a number above 103.
        {AnalyserSlicingWindow, 103, true, false},
        {AnalyserSlicingWindow, 104, true, true},
        {AnalyserSlicingWindow, 999, false, false},
        // Bits are not version rules: without the bit block they stay clear.
        {AnalyserMaxDemand, 999, true, false},
        {AnalyserReady, 999, true, false},
    };
    for (const auto& c : cases) {
        AnalyserCapabilities caps;
        d->findCapabilities(nullptr, c.version, c.fSeries, caps);
        EXPECT_EQ(c.expected, caps[c.capability])
            << "capability " << c.capability << " version " << c.version << (c.fSeries ? " F" : "");
    }
}
