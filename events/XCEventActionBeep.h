#pragma once

#include "events/XCEventAction.h"

// A client action that makes the client beep ("beep"); nothing on the
// server.
class XCEventActionBeep : public XCEventAction {
public:
    explicit XCEventActionBeep(XCEventDriver* owner) : XCEventAction(owner) {}

    int execute(int trigger) override { return 1; }
    bool loadConfig(const XmlNode* node) override;
    // "<what>BEEP</what>" after the id.
    bool writeXml(XCString& out) override;
};
