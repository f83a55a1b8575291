#pragma once

#include <map>
#include <string>

#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"

class XmlNode;

// A copy of the application's "commSystem" tree without the devices'
// variables (the index serves the devices' own settings; with them a site's
// copy took about ten times the memory) taken once for one request, with its
// device elements indexed by id and by name (a later element of the
// same key replaces an earlier one). The request reads the copy, so a reload
// of the application meanwhile frees nothing it reads.
class XCDeviceNodeIndex {
public:
    XCDeviceNodeIndex();
    XCDeviceNodeIndex(const XCDeviceNodeIndex&) = delete;
    XCDeviceNodeIndex& operator=(const XCDeviceNodeIndex&) = delete;

    // The device element with that id, else with that name; null when none.
    const XmlNode* find(const XCWString& idOrName) const;

private:
    void index(const XmlNode* element);

    XmlDocument m_copy;
    std::map<std::wstring, const XmlNode*> m_byId;
    std::map<std::wstring, const XmlNode*> m_byName;
};
