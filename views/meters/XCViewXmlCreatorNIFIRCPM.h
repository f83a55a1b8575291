#pragma once

#include "views/meters/XCViewXmlCreatorNIFIR.h"

// The view of the NIFIRCPM panel process meter: the NIFIR page with a
// measures box of three columns (instantaneous, maximum, minimum) that keeps
// its header when empty, the energy and capacity counters, the pulse width
// of each alarm as the meter reports it, and a row of three reset buttons
// that are always written.
class XCViewXmlCreatorNIFIRCPM : public XCViewXmlCreatorNIFIR {
public:
    static const SRowData kCpmMeasureRows[];
    static const SRowData kEnergyRows[];
    static const SRowData kCapacityRows[];

    XCViewXmlCreatorNIFIRCPM(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    void buildBody(XmlNode* root, bool analog) override;

    // Built even without any measures row.
    XCDriverControl* buildMeasuresBox();
    XCDriverControl* buildDigitalInputsBox();
    XCDriverLayout* buildMeasuresHeader();
    // The energy counters (+) and (-), and the capacity counters: null
    // without a row.
    XCDriverControl* buildEnergyBox() { return buildCounterBox(kEnergyRows, 4, 181); }
    XCDriverControl* buildCapacityBox() { return buildCounterBox(kCapacityRows, 0, 38680); }
    XCDriverControl* buildCounterBox(const SRowData* rows, int group, int captionId);
    // The three columns of a value (index 0 or less) or the single column
    // of a numbered variable; null when no column exists.
    XCDriverLayout* buildMultiValueRow(const SRowData& row);

protected:
    bool admitsRow(const SRowData& row) const override;
    // The pulse width the meter reported, in tenths of a second.
    XCDriverControl* newPulseWidthCell(int n) override;
};
