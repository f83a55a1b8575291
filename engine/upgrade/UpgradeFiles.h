#pragma once

#include <string>
#include <vector>

#include "foundation/text/XCStringT.h"

class XmlDocument;
class XmlNode;

// File and tree helpers shared by the configuration upgraders. Folders are
// system paths ending with "/"; the host root is applied by the file calls.

// One entry of a folder listing.
struct UpgradeEntry {
    std::wstring name;
    bool directory = false;
};

// The entries of the folder whose names match the wildcard pattern (the
// XCFileFind rules), without "." and "..", in name order.
std::vector<UpgradeEntry> listUpgradeFolder(const std::wstring& folder, const wchar_t* pattern);

// A name that stays inside the folder it is joined to: not empty, not "."
// or "..", no "/", "\", ".." and no control characters. Names read from
// configuration files pass this check before they become paths.
bool isFolderLocalName(const std::wstring& name);

// Loads the file into the document; true when it parsed and has a root.
bool loadUpgradeDocument(XmlDocument& document, const std::wstring& path);

// The child's text; empty when there is no such child.
std::wstring childTextOf(const XmlNode& node, const wchar_t* path);
// Sets the text of the direct child called name, appending the child when
// it is missing. Unlike XmlNode::setChildText the name is never read as a
// path.
void setOwnChild(XmlNode& node, const wchar_t* name, const std::wstring& text);
// Appends a new child called name with the text.
XmlNode* appendTextChild(XmlNode& node, const wchar_t* name, const std::wstring& text);

// A new random GUID in its upper-case text form.
std::wstring newGuidText();

// Renames from to to unless to exists already (another file is never
// overwritten); true when the rename was made.
bool renameWithoutOverwrite(const std::wstring& from, const std::wstring& to);
bool removeUpgradeFile(const std::wstring& path);
bool upgradePathExists(const std::wstring& path);

inline XCWString toXC(const std::wstring& text) {
    return XCWString(text.c_str());
}
inline std::wstring fromXC(const XCWString& text) {
    return text.isEmpty() ? std::wstring() : std::wstring(text.data(), static_cast<size_t>(text.length()));
}
