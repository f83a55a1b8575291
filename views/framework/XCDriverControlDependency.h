#pragma once

#include <memory>
#include <vector>

#include "foundation/text/XCStringT.h"

class XmlNode;

// Enabling dependencies between widgets of a set-up page: each entry says
// that the widgets of its "from" records, at their values, enable or
// disable the widgets of its "to" records. Written only in the DOM form.
class XCDriverControlDependency {
public:
    struct Record {
        XCWString id;
        XCWString value;
        bool enabled;
    };
    struct Entry {
        std::vector<std::unique_ptr<Record>> from;
        std::vector<std::unique_ptr<Record>> to;
    };

    XCDriverControlDependency();
    virtual ~XCDriverControlDependency();
    XCDriverControlDependency(const XCDriverControlDependency&) = delete;
    XCDriverControlDependency& operator=(const XCDriverControlDependency&) = delete;

    // A new entry with empty lists.
    Entry* addDependency();
    // Append a record to the entry's "from" or "to" list: 1, or 0 (nothing
    // done) for a null entry.
    int addFrom(Entry* entry, const wchar_t* id, const wchar_t* value, bool enabled);
    int addTo(Entry* entry, const wchar_t* id, const wchar_t* value, bool enabled);

    // One "dependency" element per entry whose two lists both hold records:
    // its "from" records, then its "to" records, each with "id", "value" and
    // "enabled". Nothing for a null parent.
    void writeXml(XmlNode* parent) const;

private:
    std::vector<std::unique_ptr<Entry>> m_entries;
};
