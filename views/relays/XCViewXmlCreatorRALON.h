#pragma once

#include "selections/XCSupportVariablesRALON.h"
#include "views/relays/XCRelayViewKit.h"

class XCDriverControlBox;
class XCDriverDeviceRALON;

// The device view of a RALON relay (four channels): the status strip, two
// rows of two channel boxes (the leakage bar with its threshold and
// pre-alarm marks, the state box, the set-up box and the reset and trip
// buttons; a channel whose threshold is 0 shows as not in use) and a row
// with the device's pre-alarm box and the reset-all button.
class XCViewXmlCreatorRALON : public XCRelayViewKit {
public:
    XCViewXmlCreatorRALON(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorRALON() override;

    XCDriverControl* buildDeviceBox();
    XCDriverControlBox* buildChannelBox(int c);
    XCDriverControlBox* buildInactiveChannelBox(int c);
    XCDriverControlBox* buildChannelStateBox(int c, double threshold);
    XCDriverControlBox* buildChannelSetupBox(int c, double scaledThreshold, const XCWString& unit);
    // The reset-all button: every active channel's RST back to 0 while its
    // state is 1 or 2.
    XCDriverControl* buildResetAllButton();

protected:
    void writeImages(XmlNode* root) override;
    void buildChannelsPage(XmlNode* root) override;

private:
    XCDriverDeviceRALON* ralon() const;

    XCSupportVariablesRALON m_support;
};
