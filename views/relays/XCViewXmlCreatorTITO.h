#pragma once

#include <memory>

#include "selections/XCSupportVariablesRelay.h"
#include "views/relays/XCRelayViewKit.h"

class XCDriverControlBox;
class XCDriverDeviceEightChannelRelay;

// The device view of the eight-channel relays: the status strip, two rows
// of four channel boxes (the leakage bar with its threshold and pre-alarm
// marks, the status LED, the state and information texts, the detected
// current and the reset, trip-counter and set-up buttons; a channel not in
// use shows as such) and a command row with the reset-all and table
// buttons. BAGIK (XCViewXmlCreatorBAGIK) adds its channel images: the
// differential or relay picture by the channel's work mode.
class XCViewXmlCreatorTITO : public XCRelayViewKit {
public:
    XCViewXmlCreatorTITO(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCViewXmlCreatorTITO() override;

    XCDriverControlBox* buildChannelBox(int n);
    XCDriverControlBox* buildInactiveChannelBox(int n);
    XCDriverLayout* buildCommandRow();

protected:
    // With the model's support variables (BAGIK: images and labels of its
    // own).
    XCViewXmlCreatorTITO(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                         std::unique_ptr<XCSupportVariablesRelay> support, bool bagik);
    void writeImages(XmlNode* root) override;
    void buildChannelsPage(XmlNode* root) override;

private:
    XCDriverDeviceEightChannelRelay* relay() const;
    // The BAGIK's channel picture and its label; null where none.
    XCDriverControl* newChannelImage(int n) const;
    XCDriverControl* newChannelLabel(int n);

    std::unique_ptr<XCSupportVariablesRelay> m_support;
    const bool m_bagik;
    XCWString m_differentialImage;
    XCWString m_relayImage;
    int m_imageWidth;
    int m_imageHeight;
};

class XCViewXmlCreatorBAGIK : public XCViewXmlCreatorTITO {
public:
    XCViewXmlCreatorBAGIK(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
};
