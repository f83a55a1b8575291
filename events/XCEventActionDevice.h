#pragma once

#include "events/XCEventAction.h"

// A client action naming a device the client opens ("device" with "name"); the server does
// nothing with it.
class XCEventActionDevice : public XCEventAction {
public:
    explicit XCEventActionDevice(XCEventDriver* owner) : XCEventAction(owner) {}

    int execute(int trigger) override { return 1; }
    // Accepts a "device" element with a non-empty "name".
    bool loadConfig(const XmlNode* node) override;
    // "<what>DEVICE</what><how>" name "</how>" after the id.
    bool writeXml(XCString& out) override;

    const XCWString& getName() const { return m_name; }

private:
    XCWString m_name;
};
