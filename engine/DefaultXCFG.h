#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlDocument.h"

class XmlNode;

// The application document "default.xcfg" of the configuration folder: the
// communication-system tree, the device groups, the view and unit set-ups
// and the preferences.
//
// Beside the document it keeps three indexes over the device elements of the
// "commSystem" tree: by "id" text, by "name" text, and from a child device's
// "id" to the device element whose "childDevices" holds it. The indexes point
// into the tree and are rebuilt by every load and emptied by every clear.
//
// The engine reloads the document while requests that began before the
// reload may still be reading it: a reload holds treeMutex exclusively while
// it replaces the tree. Every reader holds it shared while it copies what it
// needs (copyNode): the reload's own loading of the application once the
// tree is replaced, and request threads (the copies of the HTTP hooks, the
// view set-ups). Edits from other threads than the engine's (the
// preferences a request writes, a driver's setDeviceChildText) hold it
// exclusively. Saves, from any thread,
// are serialised process-wide; the tree lock is always taken before the
// save lock.
//
// Packed lists. The running drivers hold their variables; the document
// needs them only for copies and saves. packDeviceLists keeps the child
// elements of every device's "variables" element as deflated text instead
// of nodes (the element itself, its attributes and text stay in the tree).
// Every copy (copyNode, copyChildNode, restorePackedLists) and every save
// restores them, so what a copy holds and what a save writes is exactly the
// tree as it was loaded. A list is packed only when its text parses back to
// the same elements. The packed lists are forgotten by every clear (load,
// createRoot); an edit of a device (setDeviceChildText) unpacks that
// device's lists first and packs them again after.
class DefaultXCFG : public XmlDocument, public XCInstancePointer<DefaultXCFG> {
public:
    DefaultXCFG();
    ~DefaultXCFG() override;

    // Empties the indexes and the document and forgets its path.
    void clearAll();
    // Drops the packed lists with the tree.
    void clear() override;
    // Packs the "variables" lists of every device element below
    // "commSystem" (see Packed lists above). The caller holds the tree
    // exclusively.
    void packDeviceLists();
    // copy is a copy (copyFrom) of source, a node of this document's tree:
    // gives it the packed lists found below source (source included), so it
    // holds the whole subtree. The caller holds the tree at least shared.
    void restorePackedLists(const XmlNode& source, XmlNode& copy) const;
    // The number of lists packed now.
    size_t packedListCount() const { return m_packed.size(); }
    // Clears, then reads and parses the file and rebuilds the indexes; false
    // (an empty document that keeps the path) when it cannot be loaded.
    bool loadFile(const wchar_t* path);
    // Saves under the process-wide save lock. A file at the path that is
    // present but cannot be read or parsed is left as it is (false, logged):
    // the user's application is never replaced by what the engine holds,
    // which may be the empty document of a failed load.
    bool save() override;

    // A copy of the element the path finds below the root (as findNode) as
    // the root of `out`, made under the shared hold: the thread that
    // reloads the application and request threads read the document so,
    // while drivers' threads and requests may edit it. False, `out`
    // emptied, when the path finds nothing.
    bool copyNode(const wchar_t* path, XmlDocument& out) const;
    // A copy of the index-th child (0 the first) of the element the path
    // finds, made as copyNode makes its copy; false, `out` emptied, when the
    // path finds nothing or the element has no such child. A walk over a
    // large element copies it a child at a time this way.
    bool copyChildNode(const wchar_t* path, size_t index, XmlDocument& out) const;
    // copyNode's copy without the devices' variables: every "variables"
    // element in it is left without children (a packed list is not even
    // unpacked), for a reader of the devices' own settings that would
    // otherwise copy the whole site's variables for each request.
    bool copyNodeWithoutVariables(const wchar_t* path, XmlDocument& out) const;
    // Whether the path finds an element, looked up under the shared hold.
    bool hasNode(const wchar_t* path) const;

    // The device element whose id is the text, else the one whose name is
    // it; null when neither exists.
    XmlNode* findDeviceNode(const XCWString& idOrName) const;
    // Sets a child text of the device element (found as findDeviceNode) and
    // saves the document, under the exclusive hold and the save lock, so a
    // writer in a driver's thread never interleaves with a reader or another
    // save. False when no device matches or the save failed.
    bool setDeviceChildText(const XCWString& idOrName, const wchar_t* child, const wchar_t* text);
    // The device as findDeviceNode and the element of the line or device
    // that holds it (null for a first-level device). False, both outputs
    // null, when the document has no "commSystem" or no device matches.
    bool findDeviceAndConnection(const XCWString& idOrName, XmlNode*& device, XmlNode*& holder);
    // Indexes one device element and, recursively, the devices below it. A
    // later element with the same id or name replaces the earlier one.
    void indexDevices(XmlNode* element);

    // Held exclusively while the tree is replaced, shared while a request
    // thread copies from it.
    std::shared_mutex& treeMutex() const { return m_treeMutex; }

private:
    // The save of save and setDeviceChildText, which hold the save lock.
    bool saveOverUsableFile();
    // copyNode's copy of the element the path finds, or of its child at
    // *childIndex when that is given; without the variables when asked.
    bool copyFound(const wchar_t* path, const size_t* childIndex, XmlDocument& out,
                   bool withVariables = true) const;
    void rebuildIndexes();
    void clearIndexes();

    // The child elements of one list as deflated UTF-8 text: each child
    // written as XmlNode::writeTo writes it, one after the other.
    struct PackedList {
        std::unique_ptr<unsigned char[]> data;
        uint32_t size = 0;
        uint32_t textSize = 0;
    };
    // Packs one list; false (the list left as it is) when it has no child
    // or its text would not come back as the same elements.
    bool packList(XmlNode& list);
    // Appends the packed children to target; false when they could not be
    // inflated or parsed (target is left without them).
    static bool unpackInto(const PackedList& packed, XmlNode& target);
    // Puts the packed lists below device back into the tree.
    void unpackDevice(XmlNode& device);
    // Packs the lists of one device element (not of the devices below it).
    void packDevice(XmlNode& device);
    // The save of a document with packed lists: a restored copy is saved.
    bool saveRestored();

    struct WcsOrder {
        bool operator()(const XCWString& a, const XCWString& b) const;
    };
    typedef std::map<XCWString, XmlNode*, WcsOrder> Index;
    Index m_byId;
    Index m_byName;
    Index m_holderById;
    std::unordered_map<const XmlNode*, PackedList> m_packed;
    mutable std::shared_mutex m_treeMutex;
};
