/*
 * Keeps the screen name from the configuration and writes it into the client description, refusing
 * a definition whose name is empty.
 */
#include "events/XCEventActionScreen.h"

#include "foundation/xml/XmlNode.h"

bool XCEventActionScreen::loadConfig(const XmlNode* node) {
    if (!isElement(node, L"screen"))
        return false;
    XCEventAction::loadConfig(node);
    node->getChildText(m_name, L"name", L"");
    return !m_name.isEmpty();
}

bool XCEventActionScreen::writeXml(XCString& out) {
    out = "";
    XCEventAction::writeXml(out);
    out += "<what>SCREEN</what><how>";
    appendUtf8(out, m_name);
    out += "</how>";
    return true;
}
