#pragma once

#include "views/filters/XCViewXmlCreatorFilter.h"

class XCDriverLayout;

// The view of the MAMON active harmonic filter, always TEXT: a status line
// above a tab of four pages: a summary of both sides (N and L) with the
// filter's messages, the current harmonics, the powers and the settings.
class XCViewXmlCreatorMAMON : public XCViewXmlCreatorFilter {
public:
    XCViewXmlCreatorMAMON(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorMAMON() override;

    // Null only for the summary page, when a message variable is missing.
    XCDriverLayout* buildSummaryPage();
    XCDriverLayout* buildHarmonicsPage();
    XCDriverLayout* buildPowersPage();
    XCDriverLayout* buildSettingsPage();

private:
    void buildPages(XmlNode* root) override;
};
