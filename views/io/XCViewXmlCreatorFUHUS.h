#pragma once

#include <vector>

#include "views/framework/XCViewPagedRows.h"
#include "views/framework/XCXmlCreatorView.h"

class XCDriverVirtualEngine;

// The own view of a remote charge-point engine: the engine's remote
// variables meant for the SCADA screens (kind 3 with property bit 4), sorted
// by their displayed descriptions, as text rows on paged sheets (TEXT) or as
// captioned bars three to a row (ANALOG). An engine that resolves its
// remote devices on request (automaticVars) lists none; without variables
// the page shows the no-variables notice (34246).
//
// Views of the engine's remote devices are not built here: the view
// callback forwards them to the remote engine (FuhusCallbacks.h).
class XCViewXmlCreatorFUHUS : public XCXmlCreatorView {
public:
    XCViewXmlCreatorFUHUS(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorFUHUS() override;

    // Always builds the document and returns 1.
    int createXml(XmlDocument& document, const XCWString& type) override;

    // The listed variables, in code order, unsorted; nothing while the
    // engine resolves its devices on request.
    void collectEntries(std::vector<XCViewVariableEntry>& out);

protected:
    void buildTextView(XmlNode* root) override;
    void buildAnalogView(XmlNode* root) override;
    XCDriverLayout* buildTextContent();

private:
    bool isAutomaticVars() const;
};
