#include "events/XCTimeTableWeek.h"

#include "events/XCEventSystem.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlNode.h"

bool XCTimeTableWeek::loadConfig(const XmlNode* node) {
    std::lock_guard<std::mutex> hold(m_cacheMutex);
    m_cachedTable = nullptr;
    m_cachedWeekday = 0;
    m_node = nullptr;
    if (!XCTimeTable::loadConfig(node))
        return false;
    m_node = node;
    return true;
}

bool XCTimeTableWeek::isEnabledAt(const XCDateTime& date) {
    const int weekday = date.getDayOfWeek();
    XCTimeTable* table = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_cacheMutex);
        if (weekday != m_cachedWeekday) {
            m_cachedWeekday = weekday;
            m_cachedTable = nullptr;
            const XmlNode* entry =
                m_node ? const_cast<XmlNode*>(m_node)->findNodeFormat(L"/day%d", weekday) : nullptr;
            XCEventSystem* system = XCEventSystem::getInstance();
            if (entry != nullptr && system != nullptr)
                m_cachedTable = system->findTimeTable(entry->getText());
        }
        table = m_cachedTable;
    }
    return table == nullptr || table == this ? true : table->isEnabledAt(date);
}

void XCTimeTableWeek::collectReferences(std::vector<XCWString>& out) const {
    if (m_node == nullptr)
        return;
    for (int day = 1; day <= 7; ++day) {
        const XmlNode* entry = const_cast<XmlNode*>(m_node)->findNodeFormat(L"/day%d", day);
        if (entry != nullptr)
            out.push_back(entry->getText());
    }
}
