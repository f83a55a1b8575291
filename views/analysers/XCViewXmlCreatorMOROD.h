#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The view of the MOROD analyser: TEXT, one page whose right column shows
// the maximum demand and the energies per tariff (T1 to T3); ANALOG, bar
// boxes with a bar per demand tariff and a box per energy. It has no reset
// button.
class XCViewXmlCreatorMOROD : public XCXmlCreatorView {
public:
    XCViewXmlCreatorMOROD(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorMOROD() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

private:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    XCDriverLayout* buildMeasurePage(int page);
    // The tariff rows of a table box (demand, energies) on the page.
    XCDriverControl* buildTariffBox(int captionId, int page);
    // Caption and one value per tariff (group's first to last index).
    XCDriverLayout* buildTariffRow(SVariableData& group);
    XCDriverControl* buildTariffEnergyBox(int magnitude);
    XCDriverControl* buildTariffDemandBarBox();
    XCDriverControl* buildTariffHeaderBox();
};
