/*
 * Loads the "beep" client action through the base class and writes its fixed description for
 * clients.
 */
#include "events/XCEventActionBeep.h"

bool XCEventActionBeep::loadConfig(const XmlNode* node) {
    if (!isElement(node, L"beep"))
        return false;
    return XCEventAction::loadConfig(node);
}

bool XCEventActionBeep::writeXml(XCString& out) {
    out = "";
    XCEventAction::writeXml(out);
    out += "<what>BEEP</what>";
    return true;
}
