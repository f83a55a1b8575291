#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The view of the FUDEX family (FUDEX, KIGIR, BERED and the KIGIRTCP
// container): the BATOL's measure pages with energy pairs, an analog input
// and voltage and current harmonics to order 15; the ANALOG form always has
// its four energy boxes. Each variant shows what its variable table holds.
class XCViewXmlCreatorDOJAK : public XCXmlCreatorView {
public:
    XCViewXmlCreatorDOJAK(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorDOJAK() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

private:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    XCDriverLayout* buildMeasurePage(int page);
    XCDriverControl* buildEnergyBox();
    // The consumed (magnitude) and generated (magnitude + 1) values of one
    // energy; null when neither exists.
    XCDriverLayout* buildEnergyPairRow(const SVariableData& group);
    XCDriverLayout* buildHarmonicsPage();
    XCDriverControl* buildEnergyValueBox(int magnitude);
};
