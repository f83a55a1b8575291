#pragma once

#include "foundation/xml/XmlDocument.h"
#include "selections/XCReadChannelSetupXmlCreatorRelay.h"

class XCDriverDeviceHUZIX_MODOR;
class XmlNode;

// The channel set-up page of a HUZIX or MODOR relay, read live from the
// relay: the channel's trip current and delay lists and its pre-alarm.
// Channels count from 0 here (0..3), as the view's set-up buttons name
// them; a channel the relay lacks, or that did not answer, gets no page.
class XCReadChannelSetupXmlCreatorHUZIX_MODOR : public XCReadChannelSetupXmlCreatorRelay {
public:
    XCReadChannelSetupXmlCreatorHUZIX_MODOR(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCReadChannelSetupXmlCreatorHUZIX_MODOR() override;

protected:
    bool readChannel(int channel) override;
    // The threshold box.
    XCDriverControlBox* buildChannel(int channel) override;
    int secondMessageId() const override { return 32897; }
    // The delay and pre-alarm boxes beside the threshold box.
    XCDriverLayout* wrapChannelBox(XCDriverControlBox* box) override;

private:
    XCDriverDeviceHUZIX_MODOR* relay() const;
    int channelValue(const wchar_t* key) const;

    XmlDocument m_config;
    const XmlNode* m_channel;
    int m_channelIndex;
};
