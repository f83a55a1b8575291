#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The view of the BATOL compact analyser: TEXT, a tab of the measure pages
// (consumed and generated powers and demand side by side), the energy page
// per tariff and the cost page; ANALOG, bar-pair boxes of consumed and
// generated values with the energy and cost pages in a tab.
class XCViewXmlCreatorBATOL : public XCXmlCreatorView {
public:
    XCViewXmlCreatorBATOL(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorBATOL() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

private:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    XCDriverLayout* buildMeasurePage(int page);
    XCDriverLayout* buildEnergyPage();
    XCDriverLayout* buildCostPage();
    // The T1 and T2 values of a cost code; null without T1.
    XCDriverLayout* buildCostRow(const wchar_t* code);
};
