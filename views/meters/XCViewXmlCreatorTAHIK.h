#pragma once

#include "views/meters/XCViewXmlCreatorMeter.h"

// The view of the TAHIK digital panel indicator. The indicator's models
// measure different things; the driver enables the variables of the model it
// identified, and the view shows a box only for the variables that bind: the
// measure with its peak and valley, the voltage, current and active power
// with their extremes, the energy, the counter and its flow. The reset button
// of the extremes stands under the boxes once one of them shows an extreme.
class XCViewXmlCreatorTAHIK : public XCViewXmlCreatorMeter {
public:
    // A box of a measured value with its maximum and minimum: the magnitude
    // of the mnemonics (62 for the measure: ME, PK, VL are magnitudes 62,
    // 63, 64), the caption text id and the limits.
    struct MagnitudeBox {
        int magnitude;
        int captionId;
        const wchar_t* limitCode;
        int limitFlags;
    };
    static const MagnitudeBox kMeasure;
    static const MagnitudeBox kVoltage;
    static const MagnitudeBox kCurrent;
    static const MagnitudeBox kPower;

    XCViewXmlCreatorTAHIK(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    void buildBody(XmlNode* root, bool analog) override;

    // The box of the value and its extremes: one bar with the extremes as
    // marks (ANALOG) or one row each (TEXT). Null when the value does not
    // bind. Sets hasMaxMin when an extreme is shown.
    XCDriverControl* buildMagnitudeBox(const MagnitudeBox& box, bool analog);
    // The measure box (ME with PK and VL).
    XCDriverControl* buildMeasureBox(bool analog) { return buildMagnitudeBox(kMeasure, analog); }
    XCDriverControl* buildEnergyBox();
    XCDriverControl* buildCounterBox();
    XCDriverControl* buildFlowBox(bool analog);

    // The device's variable of the box for i = 0 (the value), 1 (maximum),
    // 2 (minimum).
    XCWString boxVariable(const MagnitudeBox& box, int i) const;

    bool hasMaxMin = false;

private:
    // vertical[gap 50, horizontal[gap S0, label 50, gap S0, value 50, gap
    // S0] S1, gap 50]; takes both.
    XCDriverLayout* labelValueColumn(XCDriverControl* label, XCDriverControl* value);
    // The variable's own description, or the text id when it has none.
    void addDescription(XCDriverControl& widget, const XCWString& id, int fallbackId) const;
};
