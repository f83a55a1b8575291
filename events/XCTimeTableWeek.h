#pragma once

#include <cstdint>
#include <mutex>

#include "events/XCTimeTable.h"

// A week table: children "day1" (Sunday) to "day7" (Saturday) name, by id
// or name, the table that holds on that weekday; a weekday without an
// entry, or whose entry names no table, is enabled all day. The entry of the
// current weekday is looked up once and kept until the weekday changes.
class XCTimeTableWeek : public XCTimeTable {
public:
    bool loadConfig(const XmlNode* node) override;
    bool isEnabledAt(const XCDateTime& date) override;
    void collectReferences(std::vector<XCWString>& out) const override;

private:
    // The key and the table found for it are read and replaced together.
    std::mutex m_cacheMutex;
    XCTimeTable* m_cachedTable = nullptr;
    int m_cachedWeekday = 0;
    // The table's element in the time-tables document, which outlives it.
    const XmlNode* m_node = nullptr;
};
