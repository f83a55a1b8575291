#include "events/XCTimeTableCalendar.h"

#include "events/XCEventSystem.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlNode.h"

bool XCTimeTableCalendar::loadConfig(const XmlNode* node) {
    std::lock_guard<std::mutex> hold(m_cacheMutex);
    m_cachedTable = nullptr;
    m_cachedYear = 0;
    m_cachedMonth = 0;
    m_cachedDay = 0;
    m_node = nullptr;
    if (!XCTimeTable::loadConfig(node))
        return false;
    m_node = node;
    return true;
}

bool XCTimeTableCalendar::isEnabledAt(const XCDateTime& date) {
    const uint16_t year = static_cast<uint16_t>(date.getYear());
    const uint8_t month = static_cast<uint8_t>(date.getMonth());
    const uint8_t day = static_cast<uint8_t>(date.getDay());
    XCTimeTable* table = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_cacheMutex);
        if (year != m_cachedYear || month != m_cachedMonth || day != m_cachedDay) {
            m_cachedYear = year;
            m_cachedMonth = month;
            m_cachedDay = day;
            m_cachedTable = nullptr;
            XmlNode* node = const_cast<XmlNode*>(m_node);
            XmlNode* yearNode =
                node ? node->findNodeFormat(L"/year?year=%d?", static_cast<int>(year)) : nullptr;
            XmlNode* monthNode =
                yearNode ? yearNode->findNodeFormat(L"month%d", static_cast<int>(month)) : nullptr;
            XmlNode* dayNode =
                monthNode ? monthNode->findNodeFormat(L"day%d", static_cast<int>(day)) : nullptr;
            XCEventSystem* system = XCEventSystem::getInstance();
            if (dayNode != nullptr && system != nullptr)
                m_cachedTable = system->findTimeTable(dayNode->getText());
        }
        table = m_cachedTable;
    }
    return table == nullptr || table == this ? true : table->isEnabledAt(date);
}

void XCTimeTableCalendar::collectReferences(std::vector<XCWString>& out) const {
    if (m_node == nullptr)
        return;
    for (auto y = m_node->childrenBegin(); y != m_node->childrenEnd(); ++y) {
        if (!((*y)->getName() == XCWString(L"year")))
            continue;
        for (auto m = (*y)->childrenBegin(); m != (*y)->childrenEnd(); ++m) {
            for (auto d = (*m)->childrenBegin(); d != (*m)->childrenEnd(); ++d)
                out.push_back((*d)->getText());
        }
    }
}
