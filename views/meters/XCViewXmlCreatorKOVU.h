#pragma once

#include "views/meters/XCViewXmlCreatorBillingMeter.h"

// The view of the KOVU billing meter (alone or inside its KOVURS and KOVUTCP
// containers): TEXT a tab of the instant values and one page per shown
// contract; ANALOG bar boxes, the energies, the outputs and the contract
// pages in a tab.
class XCViewXmlCreatorKOVU : public XCViewXmlCreatorBillingMeter {
public:
    static const ContractColumn kContractColumns[6];
    static const BoxLayout kInstantBoxes[4];
    static const BarBoxLayout kBarBoxes[9];

    XCViewXmlCreatorKOVU(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    XCDriverLayout* buildInstantPage(int kind) override;
    XCDriverControl* buildOutputsBox();

protected:
    const ContractColumn* contractColumns(int contract, int& count) const override;
    bool isContractShown(int contract) const override;
    void buildAnalogBody(XmlNode* root) override;
};
