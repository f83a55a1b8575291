#pragma once

#include "views/framework/XCXmlCreatorView.h"

class XCDriverLayout;

// The view of the BABA panel analyser: TEXT, a tab of the instantaneous,
// maximum and minimum pages (and the harmonics page when the device reads
// harmonics), or ANALOG, rows of bar boxes. The pages and boxes come from
// the tables of XCViewXmlCreatorBABA.cpp; what is the model's own here is
// the caption of its maximum-demand and analog-input rows, its analog-input
// bars and the ANALOG rows.
class XCViewXmlCreatorBABA : public XCXmlCreatorView {
public:
    XCViewXmlCreatorBABA(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorBABA() override;

    // Always 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

protected:
    void rowCaption(const RowLayout& row, int index, SVariableData& group) override;

private:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    XCDriverLayout* buildMeasurePage(int page);
    XCDriverControl* buildAnalogInputBarBox(int input);
};
