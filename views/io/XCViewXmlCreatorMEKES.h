#pragma once

#include "views/io/XCChargePointViewKit.h"

// The view of a MEKES charge point: one captioned box per plug (1 to 6),
// two side by side per row, under the status line. A plug box shows the
// connection, state, output and auxiliary indicators, the energy, second
// energy, power and reservation values and a button that frees the plug
// (forces its reservation, its output and its pair's switch to 0). Always
// TEXT; a device not read yet shows the status line alone.
class XCViewXmlCreatorMEKES : public XCChargePointViewKit {
public:
    enum { kMaxPlugs = 6 };

    XCViewXmlCreatorMEKES(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorMEKES() override;

    int createXml(XmlDocument& document, const XCWString& type) override;
    int buildDevicePage(XmlNode* root);
    // The plug's box, null when the plug has no energy variable (AE) or its
    // button lacks one of its variables; noAuxiliary leaves the auxiliary
    // indicator out.
    XCDriverControl* buildPlugBox(int plug, bool noAuxiliary);

private:
    XCDriverLayout* buildPlugValueRow(int row, int plug);
};
