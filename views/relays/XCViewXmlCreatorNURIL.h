#pragma once

#include "views/relays/XCRelayViewKit.h"

class XCDriverLayoutHorizontal;

// The device view of a NURIL protection relay: the status strip above one
// centred box listing the relay's state (ST) and its three readings (RC,
// RN, RT), the state lamp and the two command buttons, which force ST to 16
// and 17. A reading the relay lacks leaves its row out; without ST there is
// neither lamp nor buttons.
class XCViewXmlCreatorNURIL : public XCRelayViewKit {
public:
    XCViewXmlCreatorNURIL(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorNURIL() override;

    // The shares of the box's column: k spaces (one per row, the closing
    // one, and one after the lamp when there is one), g percent each, the
    // rest r, of which h goes first and r - h after the lamp.
    struct Spacing {
        int k;
        int g;
        int r;
        int h;
    };
    static Spacing spacing(int rows, bool withLamp);

    // Null when the relay has no such variable.
    XCDriverLayoutHorizontal* buildStateRow(int captionId);
    XCDriverLayoutHorizontal* buildValueRow(const wchar_t* code, int captionId, bool seconds);
    XCDriverLayoutHorizontal* buildLedRow();
    XCDriverLayoutHorizontal* buildCommandRow();

protected:
    void writeImages(XmlNode* root) override;
    void buildChannelsPage(XmlNode* root) override;

private:
    // The page under the root, once the images are written.
    void buildStatePage(XmlNode* root);
    XCWString m_offImage;
    int m_offImageHeight;
};
