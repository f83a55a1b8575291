#pragma once

#include "views/filters/XCViewXmlCreatorFilter.h"

class XCDriverLayout;

// The view of the JOFOR active multifunction filter (also behind its TCP
// container), always TEXT: a status line above a tab of a summary (the
// three-phase tables of both sides, the filter's state and its messages),
// the measurements (supply, temperatures and the quantities of both sides)
// and the odd harmonics 3 to 25 of both sides.
class XCViewXmlCreatorJOFOR : public XCViewXmlCreatorFilter {
public:
    XCViewXmlCreatorJOFOR(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorJOFOR() override;

    XCDriverLayout* buildSummaryPage();
    XCDriverLayout* buildMeasurementsPage();
    XCDriverLayout* buildHarmonicsPage();
    // Null when a variable the box needs is missing.
    XCDriverControl* buildPhaseTableBox(int captionId, bool nSide);
    XCDriverControl* buildStateBox(int captionId);
    XCDriverControl* buildMessagesBox();
    XCDriverControl* buildSupplyBox();

private:
    void buildPages(XmlNode* root) override;
    // [25, 153 25, 154 25, 155 25, FF] in the header font.
    XCDriverLayout* buildPhaseHeaderRow() const;
    // [FF, caption 25, the three values or gaps of 25, FF]; the caption gets
    // the unit of the first variable when it exists.
    XCDriverLayout* buildPhaseRow(const XCWString& caption, const XCWString (&ids)[3]);
    // [FF, label 50, FF, value 50, FF]; null when the variable is missing.
    XCDriverLayout* buildSingleRow(const XCWString& caption, const XCWString& code, bool withUnit);
};
