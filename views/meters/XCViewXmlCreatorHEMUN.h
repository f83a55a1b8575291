#pragma once

#include "views/meters/XCViewXmlCreatorBillingMeter.h"

class XCDriverDeviceHEMUN;

// The view of the HEMUN billing meter and its ZESUL variant (alone or in
// their RS and TCP containers): the billing-meter frame with its own
// instant page (consumed and, once identified, generated powers, inputs,
// outputs and counters by the meter's model), contract pages of three
// columns by contract, shown only for a meter that reports contract data
// and is not a ZESUL.
class XCViewXmlCreatorHEMUN : public XCViewXmlCreatorBillingMeter {
public:
    static const ContractColumn kImportColumns[3];
    static const ContractColumn kExportColumns[3];

    XCViewXmlCreatorHEMUN(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    XCDriverLayout* buildInstantPage(int kind) override;
    // A box of one value row per index 1..count of the magnitude, captioned
    // by the text id with the index; null for a count of 0.
    XCDriverControl* buildIndexedBox(int captionId, int magnitude, int rowCaptionId, int count);

protected:
    const ContractColumn* contractColumns(int contract, int& count) const override;
    bool isContractShown(int contract) const override;
    void buildAnalogBody(XmlNode* root) override;

private:
    const XCDriverDeviceHEMUN* meter() const;
};
