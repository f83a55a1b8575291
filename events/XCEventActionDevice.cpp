/*
 * Keeps the device name from the configuration and writes it, escaped by appendUtf8 or not as that
 * helper decides, into the client description.
 */
#include "events/XCEventActionDevice.h"

#include "foundation/xml/XmlNode.h"

bool XCEventActionDevice::loadConfig(const XmlNode* node) {
    if (!isElement(node, L"device"))
        return false;
    XCEventAction::loadConfig(node);
    node->getChildText(m_name, L"name", L"");
    return !m_name.isEmpty();
}

bool XCEventActionDevice::writeXml(XCString& out) {
    out = "";
    XCEventAction::writeXml(out);
    out += "<what>DEVICE</what><how>";
    appendUtf8(out, m_name);
    out += "</how>";
    return true;
}
