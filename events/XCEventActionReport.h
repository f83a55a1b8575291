#pragma once

#include "events/XCEventAction.h"

// A client action naming a report the client opens ("report" with "name"); the server does
// nothing with it.
class XCEventActionReport : public XCEventAction {
public:
    explicit XCEventActionReport(XCEventDriver* owner) : XCEventAction(owner) {}

    int execute(int trigger) override { return 1; }
    // Accepts a "report" element with a non-empty "name".
    bool loadConfig(const XmlNode* node) override;
    // "<what>REPORT</what><how>" name "</how>" after the id.
    bool writeXml(XCString& out) override;

    const XCWString& getName() const { return m_name; }

private:
    XCWString m_name;
};
