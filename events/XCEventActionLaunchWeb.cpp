/*
 * Loads a page address with its window kind and writes them as one client description.
 */
#include "events/XCEventActionLaunchWeb.h"

#include "foundation/xml/XmlNode.h"

bool XCEventActionLaunchWeb::loadConfig(const XmlNode* node) {
    if (!isElement(node, L"launchWeb"))
        return false;
    XCEventAction::loadConfig(node);
    node->getChildText(m_url, L"url", L"");
    node->getChildText(m_window, L"window", L"");
    return !m_url.isEmpty() && !m_window.isEmpty();
}

bool XCEventActionLaunchWeb::writeXml(XCString& out) {
    out = "";
    XCEventAction::writeXml(out);
    out += "<what>LAUNCHWEB</what><how>";
    // The comparison is with the whole text, so any other window value leaves the url unmarked.
    if (m_window == XCWString(L"TAB"))
        out += "#";
    appendUtf8(out, m_url);
    out += "</how>";
    return true;
}
