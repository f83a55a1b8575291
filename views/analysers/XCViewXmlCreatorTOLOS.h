#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The view of the TOLOS and TOLOSEXTENDED compact analysers: the measure
// boxes and ANALOG bars of the REDOX with the TOLOS's own powers, relay
// outputs with their images and forcing buttons, and an energy page that
// follows the device's tariff mode. The EXTENDED model adds the maximum and
// minimum pages, maximum demand, harmonics and their resets.
class XCViewXmlCreatorTOLOS : public XCXmlCreatorView {
public:
    XCViewXmlCreatorTOLOS(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorTOLOS() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

private:
    bool isExtended() const;
    void writeModelPrelude(XmlNode* root) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    XCDriverLayout* buildMeasurePage(int page);
    XCDriverControl* buildDigitalOutputBox();
    XCDriverLayout* buildRelayRow(int output);
    XCDriverLayout* buildEnergyPage();
    XCDriverLayout* buildEnergyRow(SVariableData& group);

    XCWString relayOpenImageId;
    XCWString relayCloseImageId;
    int relayImageWidth = 0;
    // Green, red and grey, filled by createXml.
    SStatusImage statusImages[3];
    // The tariff mode read once per document.
    int tariffMode = 0;
};
