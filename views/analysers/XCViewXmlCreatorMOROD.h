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

protected:
    // The ANALOG row of the frequency and the demand: as high as the other
    // bar rows when evenBarRows is set, else a bar less.
    XCViewXmlCreatorMOROD(XCDriver* device, const XCDriverLayoutMetrics* metrics, bool evenBarRows);

private:
    bool evenBarRows;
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

// The view of the DILIS analyser, the MOROD's sibling with the same
// variables: the MOROD's TEXT page (voltages, currents and powers beside the
// energies and the maximum demand per tariff) and ANALOG form, whose five
// rows of bars all have the same height.
class XCViewXmlCreatorDILIS : public XCViewXmlCreatorMOROD {
public:
    XCViewXmlCreatorDILIS(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorDILIS() override;
};
