#pragma once

#include <map>
#include <string>

#include "foundation/sys/XCAnswerMemory.h"
#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"

class XmlNode;

// A copy of the application's "commSystem" tree without the devices'
// variables (the index serves the devices' own settings; with them a site's
// copy took about ten times the memory) taken once for one request, with its
// device elements indexed by id and by name (a later element of the
// same key replaces an earlier one). The request reads the copy, so a reload
// of the application meanwhile frees nothing it reads. What the copy and
// its index take counts for the answer its thread serves (XCAnswerMemory)
// while the index stands: an element kHeldPerNode bytes, a text its wide
// characters, a key of the index a node of its map and its characters (a
// site of 1,500 meters: 3.4 MB counted, 3.65 MB allocated).
class XCDeviceNodeIndex {
public:
    XCDeviceNodeIndex();
    XCDeviceNodeIndex(const XCDeviceNodeIndex&) = delete;
    XCDeviceNodeIndex& operator=(const XCDeviceNodeIndex&) = delete;

    // The device element with that id, else with that name; null when none.
    const XmlNode* find(const XCWString& idOrName) const;
    // The bytes counted for the copy and its index.
    size_t heldBytes() const { return m_held.bytes(); }

private:
    void index(const XmlNode* element);

    XmlDocument m_copy;
    std::map<std::wstring, const XmlNode*> m_byId;
    std::map<std::wstring, const XmlNode*> m_byName;
    XCAnswerMemory::Hold m_held;
};
