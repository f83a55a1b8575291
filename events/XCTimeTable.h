#pragma once

#include <vector>

#include "foundation/text/XCStringT.h"

class XCDateTime;
class XmlNode;

// A time table restricts when an event is checked: the event's condition is
// evaluated only while isEnabledAt answers true for the local time of the
// check step. The base table has an id and a name and is never enabled.
class XCTimeTable {
public:
    XCTimeTable() = default;
    virtual ~XCTimeTable() = default;
    XCTimeTable(const XCTimeTable&) = delete;
    XCTimeTable& operator=(const XCTimeTable&) = delete;

    // Reads "id" and "name" (empty when missing); true when both are set.
    virtual bool loadConfig(const XmlNode* node);
    // The local date-time given is inside the table's enabled time.
    virtual bool isEnabledAt(const XCDateTime& date);

    const XCWString& getId() const { return m_id; }
    const XCWString& getName() const { return m_name; }
    // The id or the name is exactly the text.
    bool isNamed(const XCWString& text) const;
    // Appends the texts by which the table names other tables (none here);
    // the event system follows them to refuse tables that name themselves
    // or close a cycle.
    virtual void collectReferences(std::vector<XCWString>& out) const {}

private:
    XCWString m_id;
    XCWString m_name;
};
