#pragma once

#include <vector>

#include "views/framework/XCXmlCreatorView.h"

// The view of a tag reader: the status line and, centred below it, one
// captioned box with the last tag read ("TAG"). Always TEXT. A reader whose
// TAG variable does not bind shows the box empty.
class XCViewXmlCreatorTAGREADER : public XCXmlCreatorView {
public:
    XCViewXmlCreatorTAGREADER(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorTAGREADER() override;

    int createXml(XmlDocument& document, const XCWString& type) override;
    int buildPage(XmlNode* root);
    // [S0, caption 70, S0, value 30, S0]; null when TAG does not bind.
    XCDriverLayout* buildTagRow();
    // The box holding the tag row between gaps of 50 (an empty row when
    // there is none).
    XCDriverControl* buildTagBox();
    // [25, S1, widget 50, S1, 25] for exactly one widget (taken), else null.
    XCDriverLayout* buildCentredRow(std::vector<XCDriverControl*>& widgets);
};
