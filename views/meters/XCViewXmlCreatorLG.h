#pragma once

#include "views/framework/XCXmlCreatorView.h"

// The view of the LG single-phase meter: TEXT, a box of instantaneous and
// maximum values with the energies and a box of its digital output, above
// the reset button; ANALOG, bar boxes of voltage, frequency, current and
// power, value boxes of the energies and of the output.
class XCViewXmlCreatorLG : public XCXmlCreatorView {
public:
    XCViewXmlCreatorLG(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    int createXml(XmlDocument& document, const XCWString& type) override;
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;

    XCDriverLayout* buildTextContent();
    XCDriverControl* buildValuesBox();
    XCDriverControl* buildDigitalOutputBox();
    XCDriverLayout* buildInstantMaxRow(SVariableData& group);
    XCDriverLayout* buildEnergyRow(SVariableData& group);
    XCDriverLayout* buildOutputRow(SVariableData& group);
    XCDriverControl* buildBarBox(SVariableData& group);
    XCDriverControl* buildEnergyValueBox(int magnitude);
    XCDriverControl* buildOutputValueBox(SVariableData& group);
};
