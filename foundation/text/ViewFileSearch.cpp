#include "foundation/text/ViewFileSearch.h"

#include "foundation/text/FileLookup.h"
#include "foundation/text/VariableNames.h"

namespace {

bool findByExtension(const XCWString& folder, const XCWString& name, const wchar_t* extension,
                     XCWString& out) {
    if (!isPlainLookupName(name))
        return false;
    XCWString pattern(folder);
    pattern.appendChars(L"*.");
    pattern.append(name);
    pattern.appendChars(extension);
    XCWString title;
    if (!findFirstFileTitle(pattern, title))
        return false;
    XCWString owner, last;
    splitAtLastDot(title, owner, last);
    out = owner;
    return true;
}

} // namespace

bool findXstyFile(const XCWString& folder, const XCWString& name, XCWString& out) {
    return findByExtension(folder, name, L".XSTY", out);
}

bool findXscnFile(const XCWString& folder, const XCWString& name, XCWString& out) {
    return findByExtension(folder, name, L".XSCN", out);
}

bool findXrptFile(const XCWString& folder, const XCWString& name, XCWString& out) {
    return findByExtension(folder, name, L".XRPT", out);
}
