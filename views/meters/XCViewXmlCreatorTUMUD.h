#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The TUMUD three-phase power analyser: a TEXT form of three sheets
// (instantaneous, maximum, minimum) and an ANALOG page of phase bars, the
// maximum demand (the three-phase bar, else the phases) and the energy
// totals with three decimals.
class XCViewXmlCreatorTUMUD : public XCXmlCreatorView {
public:
    XCViewXmlCreatorTUMUD(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorTUMUD() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    XCDriverLayout* buildTextPage(int kind);

protected:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
};
