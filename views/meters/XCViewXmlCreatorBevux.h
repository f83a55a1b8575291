#pragma once

#include "views/framework/XCXmlCreatorView.h"

// The view of the Bevux pulse-reading meter, one form whatever the request:
// the status, a title row and the counter CT2, with CT1 below it when the
// meter's "pulsesVisible" setting is on. The document has no "type".
class XCViewXmlCreatorBevux : public XCXmlCreatorView {
public:
    XCViewXmlCreatorBevux(XCDriver* device, const XCDriverLayoutMetrics* metrics);

    int createXml(XmlDocument& document, const XCWString& type) override;
    void buildBody(XmlNode* root);
    XCDriverLayout* buildTitleRow();
    // The row of counter CT index; null when the meter lacks it.
    XCDriverLayout* buildCounterRow(int index);
};
