#include "engine/CfgFileLookup.h"

#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/XCFileFind.h"

namespace {

// A text that goes into a search pattern as itself: no wildcard or bracket
// of the pattern syntax, no separator, no control character.
bool isPlainPart(const XCWString& text) {
    if (text.isEmpty())
        return false;
    for (int32_t i = 0; i < text.length(); ++i) {
        const wchar_t c = text.at(static_cast<uint32_t>(i));
        if (c < 0x20 || c == 0x7F || c == L'*' || c == L'?' || c == L'[' || c == L']' || c == L'/' || c == L'\\')
            return false;
    }
    return true;
}

// The title (name without its extension) of the first file the pattern
// finds in the configuration folder.
bool firstTitle(const XCWString& pattern, XCWString& title) {
    const XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    if (setup == nullptr)
        return false;
    XCFileFind find;
    if (!find.findFile(concat(setup->getCfgPath(), pattern)))
        return false;
    do {
        find.findNextFile();
        if (find.isDots() || find.isDirectory())
            continue;
        title = find.getFileTitle();
        return true;
    } while (find.hasMoreMatches());
    return false;
}

// Searches "*." + name + "." + extension and gives the part before
// "." + name.
bool idOfName(const XCWString& name, const wchar_t* extension, XCWString& id) {
    XCWString pattern(L"*.");
    pattern += name;
    pattern += L".";
    pattern += extension;
    XCWString title;
    if (!firstTitle(pattern, title))
        return false;
    id.assignLeft(title, title.length() - name.length() - 1);
    return true;
}

// Searches id + ".*." + extension and gives the part after id + ".".
bool nameOfId(const XCWString& id, const wchar_t* extension, XCWString& name) {
    XCWString pattern(id);
    pattern += L".*.";
    pattern += extension;
    XCWString title;
    if (!firstTitle(pattern, title))
        return false;
    name.assignTail(title, id.length() + 1);
    return true;
}

} // namespace

bool findCfgFileIdByName(CfgFileKind kind, const XCWString& name, XCWString& id) {
    if (!isPlainPart(name))
        return false;
    switch (kind) {
    case CfgFileStyle:
        return idOfName(name, L"xsty", id);
    case CfgFileScreen:
        return idOfName(name, L"xscn", id) || idOfName(name, L"XSCN", id);
    case CfgFileReport:
        return idOfName(name, L"xrpt", id);
    default:
        return false;
    }
}

bool findCfgFileNameById(CfgFileKind kind, const XCWString& id, XCWString& name) {
    if (!isPlainPart(id))
        return false;
    switch (kind) {
    case CfgFileStyle:
        return nameOfId(id, L"xsty", name);
    case CfgFileScreen:
        return nameOfId(id, L"xscn", name);
    case CfgFileReport:
        return nameOfId(id, L"xrpt", name);
    case CfgFileDiscriminator:
        return nameOfId(id, L"XDCT", name);
    }
    return false;
}
