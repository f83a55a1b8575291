#pragma once

#include <map>
#include <string>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/xml/XmlDocument.h"

// The application document "default.xcfg" of the configuration folder.
//
// Beside the document it keeps three indexes over the device elements of
// the "commSystem" tree (each child of "commSystem", and each child of a
// device's "childDevices", at any depth): by "id" text, by "name" text, and
// from a child's "id" to the device element that holds it. The indexes point
// into the tree: loading rebuilds them and clearing empties them with the
// document. Reads are not locked; the document is reloaded only while the
// communication system is stopped. Saves are serialised process-wide.
class DefaultXCFG : public XmlDocument, public XCInstancePointer<DefaultXCFG> {
public:
    DefaultXCFG() : XCInstancePointer(this) {}
    ~DefaultXCFG() override = default;

    // Empties the indexes and the document and forgets its path.
    void clearAll();
    // Clears, then reads and parses the file and rebuilds the indexes; false
    // (an empty document that keeps the path) when it cannot be loaded.
    bool loadFile(const wchar_t* path);
    // Saves under the process-wide save lock.
    bool save() override;

    // The device element whose "id" is the text, else the one whose "name"
    // is the text (the later one in the document for a repeated name); null
    // when neither.
    XmlNode* findDeviceNode(const XCWString& idOrName) const;
    // The device as findDeviceNode finds it and the device element whose
    // "childDevices" holds it (null for a first-level device). False, both
    // null, without a "commSystem" node or when no device matches.
    bool findDeviceAndConnection(const XCWString& idOrName, XmlNode*& device, XmlNode*& holder);
    // Indexes the device element and, recursively, its children.
    void indexDevices(XmlNode* element);
    // Empties the indexes and indexes every device of "commSystem".
    void rebuildIndexes();

private:
    typedef std::map<std::wstring, XmlNode*> NodeIndex;
    NodeIndex m_byId;
    NodeIndex m_byName;
    NodeIndex m_holders;
};
