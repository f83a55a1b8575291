#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The PANAD multifunction panel meter with differential protection: a TEXT
// form of four sheets (instantaneous, maximum, minimum, and the digital
// sheet with the inputs, the outputs and the average values) and an ANALOG
// page of bars, consumed/generated bar pairs and phase energy tables. The
// differential protection's state is shown as a text by its value.
class XCViewXmlCreatorPANAD : public XCXmlCreatorView {
public:
    XCViewXmlCreatorPANAD(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorPANAD() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // The page of kind 0..3 (the kind is also the measure of the rows: 3
    // the averages).
    XCDriverLayout* buildTextPage(int kind);
    // The state of the differential protection (STATE) as a text by value;
    // null when the device has no STATE or kind is not 0.
    XCDriverControl* buildDifferentialStateBox(int kind);
    // DI1..DI10 as value rows, each beside an image of its state; null
    // unless kind is 3 or when no input exists.
    XCDriverControl* buildDigitalInputsBox(int kind);

protected:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    // The voltage row's caption: 124 when the meter measures phase to
    // phase, else 123.
    void rowCaption(const RowLayout& row, int index, SVariableData& group) override;
};
