#pragma once

#include <vector>

#include "views/io/XCViewXmlCreatorVirtualDevice.h"

class XCDriverLayout;

// The view of an events-variables device ("R$EVE", one per configured
// event): under the status line, an information box (the device's
// description, whether the notified event has instances, its condition
// and its stop condition) above a state box (an image of the state ST and
// the active time TACT as "HH:MM:SS"). Always of type "TEXT"; a device not
// read yet shows its status line alone.
class XCViewXmlCreatorEvents : public XCViewXmlCreatorVirtualDevice {
public:
    XCViewXmlCreatorEvents(XCDriver* device, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorEvents() override;

    // 1 in every case.
    int createXml(XmlDocument& document, const XCWString& type) override;
    // The three state images under root; 1.
    int writeStateImages(XmlNode* root);
    // The page under root; 1.
    int buildPage(XmlNode* root);
    // The boxes; each takes and empties the list of rows it is given.
    XCDriverControl* buildStateBox(std::vector<XCDriverLayout*>& rows);
    XCDriverControl* buildInfoBox(std::vector<XCDriverLayout*>& rows);
};
