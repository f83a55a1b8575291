/*
 * Passes each call on to the one shared XCStringTableFile. The wide getters fetch the UTF-8 text
 * and convert it, the by-value one through the one that fills out; getLanguageStringUtf8 skips the
 * conversion.
 */
#include "foundation/text/LanguageTable.h"

#include "foundation/text/TextEncoding.h"
#include "foundation/text/XCStringTableFile.h"

bool loadLanguageTable(const char* path, const char* secondPath) {
    return XCStringTableFile::instance().load(path, secondPath);
}

XCWString& getLanguageString(int32_t id, XCWString& out) {
    XCString utf8;
    XCStringTableFile::instance().getString(utf8, id);
    utf8ToWide(out, utf8);
    return out;
}

XCWString getLanguageString(int32_t id) {
    XCWString out;
    getLanguageString(id, out);
    return out;
}

XCString& getLanguageStringUtf8(int32_t id, XCString& out) {
    XCStringTableFile::instance().getString(out, id);
    return out;
}
