#pragma once

#include "events/XCEventAction.h"

// A client action naming a screen the client opens ("screen" with "name"); the server does
// nothing with it.
class XCEventActionScreen : public XCEventAction {
public:
    explicit XCEventActionScreen(XCEventDriver* owner) : XCEventAction(owner) {}

    int execute(int trigger) override { return 1; }
    // Accepts a "screen" element with a non-empty "name".
    bool loadConfig(const XmlNode* node) override;
    // "<what>SCREEN</what><how>" name "</how>" after the id.
    bool writeXml(XCString& out) override;

    const XCWString& getName() const { return m_name; }

private:
    XCWString m_name;
};
