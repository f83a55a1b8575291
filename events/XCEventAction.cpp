#include "events/XCEventAction.h"

#include "foundation/codec/XCGuid.h"
#include "foundation/sys/CoreException.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"

XCEventAction::XCEventAction(XCEventDriver* owner) : m_owner(owner) {
    char text[40];
    XCGuid::makeRandom().toText(text);
    m_id = XCString(text);
}

bool XCEventAction::loadConfig(const XmlNode* node) {
    if (node == nullptr)
        return true;
    XCWString id;
    node->getChildText(id, L"id", L"");
    if (!id.isEmpty())
        wideToUtf8(m_id, id);
    return true;
}

bool XCEventAction::writeXml(XCString& out) {
    out += "<id>";
    out += m_id;
    out += "</id>";
    return true;
}

XCEventDriver& XCEventAction::eventDriver() const {
    if (m_owner == nullptr)
        throw Domain::CoreExceptionNS::CoreException(0);
    return *m_owner;
}

bool XCEventAction::isElement(const XmlNode* node, const wchar_t* name) {
    return node != nullptr && node->getName() == XCWString(name);
}

void XCEventAction::appendUtf8(XCString& out, const XCWString& text) {
    XCString utf8;
    wideToUtf8(utf8, text);
    escapeXmlUtf8(utf8, utf8);
    out += utf8;
}
