#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The view of the REDOX compact panel analyser: TEXT, a tab of the
// instantaneous, maximum and minimum measure pages (with alarm lamps and
// digital inputs and outputs), the energy page per tariff, the cost, CO2 and
// time page with its two resets and the voltage and current harmonics;
// ANALOG, a column of bar and bar-pair boxes with the energy and cost pages
// in a tab.
class XCViewXmlCreatorREDOX : public XCXmlCreatorView {
public:
    XCViewXmlCreatorREDOX(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorREDOX() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

private:
    void writeModelPrelude(XmlNode* root) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    XCDriverLayout* buildMeasurePage(int page);
    XCDriverLayout* buildEnergyPage();

    // Green, red and grey, filled by createXml.
    SStatusImage statusImages[3];
};
