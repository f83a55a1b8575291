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
        if (c < 0x20 || c == 0x7F || c == L'*' || c == L'?' || c == L'[' || c == L']' || c == L'/' ||
            c == L'\\')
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

// The extensions of each kind: the look-up by name tries its extensions in
// order (none: no look-up by name), the look-up by id uses its one.
const struct {
    CfgFileKind kind;
    const wchar_t* byName[2];
    const wchar_t* byId;
} kExtensions[] = {
    {CfgFileStyle, {L"xsty", nullptr}, L"xsty"},
    {CfgFileScreen, {L"xscn", L"XSCN"}, L"xscn"},
    {CfgFileReport, {L"xrpt", nullptr}, L"xrpt"},
    {CfgFileDiscriminator, {nullptr, nullptr}, L"XDCT"},
};

} // namespace

bool findCfgFileIdByName(CfgFileKind kind, const XCWString& name, XCWString& id) {
    if (!isPlainPart(name))
        return false;
    for (const auto& entry : kExtensions) {
        if (entry.kind != kind)
            continue;
        for (const wchar_t* extension : entry.byName) {
            if (extension != nullptr && idOfName(name, extension, id))
                return true;
        }
    }
    return false;
}

bool findCfgFileNameById(CfgFileKind kind, const XCWString& id, XCWString& name) {
    if (!isPlainPart(id))
        return false;
    for (const auto& entry : kExtensions) {
        if (entry.kind == kind)
            return nameOfId(id, entry.byId, name);
    }
    return false;
}
