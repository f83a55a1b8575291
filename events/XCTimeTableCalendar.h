#pragma once

#include <cstdint>
#include <mutex>

#include "events/XCTimeTable.h"

// A calendar table: "year" elements (with a "year" child holding the year)
// hold "month1" to "month12", which hold "day1" to "day31" naming, by id or
// name, the table that holds on that date; a date without an entry, or whose
// entry names no table, is enabled all day. The entry of the current date
// is looked up once and kept until the date changes.
class XCTimeTableCalendar : public XCTimeTable {
public:
    bool loadConfig(const XmlNode* node) override;
    bool isEnabledAt(const XCDateTime& date) override;
    void collectReferences(std::vector<XCWString>& out) const override;

private:
    std::mutex m_cacheMutex;
    XCTimeTable* m_cachedTable = nullptr;
    uint16_t m_cachedYear = 0;
    uint8_t m_cachedMonth = 0;
    uint8_t m_cachedDay = 0;
    const XmlNode* m_node = nullptr;
};
