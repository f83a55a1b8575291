/*
 * Keeps the report name from the configuration and writes it into the client description, refusing
 * a definition whose name is empty.
 */
#include "events/XCEventActionReport.h"

#include "foundation/xml/XmlNode.h"

bool XCEventActionReport::loadConfig(const XmlNode* node) {
    if (!isElement(node, L"report"))
        return false;
    XCEventAction::loadConfig(node);
    node->getChildText(m_name, L"name", L"");
    return !m_name.isEmpty();
}

bool XCEventActionReport::writeXml(XCString& out) {
    out = "";
    XCEventAction::writeXml(out);
    out += "<what>REPORT</what><how>";
    appendUtf8(out, m_name);
    out += "</how>";
    return true;
}
