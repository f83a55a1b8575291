#pragma once

#include "foundation/xml/XmlDocument.h"
#include "selections/XCReadChannelSetupXmlCreatorRelay.h"

class XCDriverDeviceFINID;
class XmlNode;

// The channel set-up page of the FINID relay-meter (its one protection
// channel, 1): the trip-current and trip-delay lists, each with the
// relay's own table and the configured index selected, above the
// reconnection settings (the switch, the latch polarity and the
// differential and short-circuit sequences). The values are the relay's
// protection registers, read through the polling thread.
class XCReadChannelSetupXmlCreatorFINID : public XCReadChannelSetupXmlCreatorRelay {
public:
    XCReadChannelSetupXmlCreatorFINID(XCDriver* driver, const XCDriverLayoutMetrics* metrics);
    ~XCReadChannelSetupXmlCreatorFINID() override;

    // 1 = answer the text (empty while the relay does not communicate or
    // the read failed), 0 = no such channel.
    int build(XCString& out, int channel) { return createXml(out, channel); }

    // Boxes of the configuration read (root "main", child "information"),
    // owned by the caller.
    XCDriverControlBox* buildThresholdBox(const XmlNode* information, int channel);
    XCDriverControlBox* buildDelayBox(const XmlNode* information, int channel);
    XCDriverControlBox* buildReconnectionBox(const XmlNode* information);

protected:
    bool readChannel(int channel) override;
    XCDriverControlBox* buildChannel(int channel) override;
    int secondMessageId() const override { return 32897; }
    // The channel's rows hold the whole page: the caller's layout wraps
    // nothing more.
    XCDriverLayout* wrapChannelBox(XCDriverControlBox* box) override;

private:
    XCDriverDeviceFINID* relay() const;
    const XmlNode* information() const;

    XmlDocument configuration;
    XCDriverLayout* body;
};
