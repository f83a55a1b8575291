#pragma once

#include "foundation/codec/XCGuid.h"
#include "foundation/text/XCStringT.h"

class XmlNode;

// An events group: events name the groups they belong to by GUID; each
// group is checked by its own worker.
class XCEventsGroup {
public:
    // The group of the events that name no known group.
    static const wchar_t* const kDefaultGroupId;

    XCEventsGroup() = default;

    // Reads "id" (a GUID other than the null GUID) and "name" (not empty).
    bool loadConfig(const XmlNode* node);

    XCWString name;
    XCGuid id;
    XCWString idText;
    // The number of events that joined the group at load.
    int eventCount = 0;
};
