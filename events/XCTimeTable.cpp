#include "events/XCTimeTable.h"

#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlNode.h"

bool XCTimeTable::loadConfig(const XmlNode* node) {
    m_id = XCWString(L"");
    m_name = XCWString(L"");
    if (node == nullptr)
        return false;
    node->getChildText(m_id, L"id", L"");
    node->getChildText(m_name, L"name", L"");
    return !m_id.isEmpty() && !m_name.isEmpty();
}

bool XCTimeTable::isEnabledAt(const XCDateTime&) {
    return false;
}

bool XCTimeTable::isNamed(const XCWString& text) const {
    return m_id == text || m_name == text;
}
