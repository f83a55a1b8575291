#pragma once

#include "views/meters/XCViewXmlCreatorFABIX.h"

// The view of the FABIX P power indicator. TEXT: a tab of three sheets
// (instantaneous, maximum, minimum values) of the voltage, current, power and
// measurement boxes, the first sheet also with the energy, status, alarm and
// second-status boxes. ANALOG: rows of bar boxes, one per quantity, of fixed
// heights, then the same shared boxes. Both end with the reset row (the
// extremes, the active and the reactive energy counters).
class XCViewXmlCreatorFABIXP : public XCViewXmlCreatorFABIX {
public:
    // A value of the value boxes: its stem (with "I", "MX" or "MN" after
    // it), caption text id and limit flags (the stem is the limit code).
    struct SValueEntry {
        const wchar_t* stem;
        int captionId;
        int limitFlags;
    };
    // A bar box of the ANALOG page: magnitude of its mnemonics, caption text
    // id and limits.
    struct SBarEntry {
        int magnitude;
        int captionId;
        const wchar_t* limitCode;
        int limitFlags;
        bool threePhaseTotal;
    };
    static const SBarEntry kBars[13];

    XCViewXmlCreatorFABIXP(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    void buildBody(XmlNode* root, bool analog) override;
    void buildTextPage(XmlNode* root);
    void buildAnalogPage(XmlNode* root);

    // The value boxes of kind k (0 instantaneous, 1 maximum, 2 minimum);
    // built also without rows.
    XCDriverControl* buildVoltageBox(int k);
    XCDriverControl* buildCurrentBox(int k);
    XCDriverControl* buildPowerBox(int k);
    XCDriverControl* buildMeasurementBox(int k);
    XCDriverControl* buildEnergyBox();
    XCDriverControl* buildStatusBox();
    XCDriverControl* buildStatus2Box();
    XCDriverControl* buildAlarmsBox();
    XCDriverLayout* buildResetRow();
    XCDriverLayout* buildTextSheet(int k);

private:
    // A box of the entries' value rows of kind k, each with its limits.
    XCDriverControl* buildValuesBox(int captionId, const SValueEntry* entries, int count, int k);
    // The row of a value entry of kind k; null when it does not bind.
    XCDriverLayout* buildEntryRow(const SValueEntry& entry, const wchar_t* suffix);
    // A box of the variables' rows, each labelled by the variable's
    // description (with its unit when withUnit).
    XCDriverControl* buildDescribedBox(int captionId, const wchar_t* const* names, int count, bool withUnit);
    // The analog output mode: the text of its value 0 to 3.
    XCDriverControl* newOutputModeWidget(const XCWString& id) const;
};
