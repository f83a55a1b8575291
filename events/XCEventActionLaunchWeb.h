#pragma once

#include "events/XCEventAction.h"

// A client action that opens a web page ("launchWeb" with "url" and
// "window"); nothing on the server.
class XCEventActionLaunchWeb : public XCEventAction {
public:
    explicit XCEventActionLaunchWeb(XCEventDriver* owner) : XCEventAction(owner) {}

    int execute(int trigger) override { return 1; }
    // Accepts when url and window are both set.
    bool loadConfig(const XmlNode* node) override;
    // "<what>LAUNCHWEB</what><how>" url "</how>" after the id, with "#"
    // before the url when the window is exactly "TAB".
    bool writeXml(XCString& out) override;

private:
    XCWString m_url;
    XCWString m_window;
};
