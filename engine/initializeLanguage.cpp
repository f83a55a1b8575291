#include "engine/initializeLanguage.h"

#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/Diagnostics.h"
#include "foundation/sys/UnusableFileError.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"

#include <string>

namespace {

// The file name of a language's table in the folder, narrowed unit by unit.
XCString tablePath(const XCWString& folder, const XCWString& code) {
    XCWString path = concat(folder, L"telvaro.");
    path += code;
    path += L".stc";
    return XCString(path.data());
}

// What the last load of the tables said of a table it could not use (empty
// when it used the one asked for), for the reloads that keep those tables.
std::string& unusableTableLine() {
    static std::string* line = new std::string();
    return *line;
}

// The table of the language asked for could not be loaded and another one
// was: said once, with what goes without it.
void nameUnusableTable(const XCString& path, const XCWString& asked, const XCWString& loaded) {
    XCString askedCode, loadedCode;
    wideToUtf8(askedCode, asked);
    wideToUtf8(loadedCode, loaded);
    const std::string file(path.data() != nullptr ? path.data() : "");
    unusableTableLine() = "Language table " + file + " cannot be used (" +
                          UnusableFileError::fileReason(file, "not a language table") +
                          "): the server's texts are in \"" + loadedCode.data() +
                          "\", and the browser client's " + "words in \"" + askedCode.data() +
                          "\" are not served (its pages show text ids)";
    warn("%s\n", unusableTableLine().c_str());
}

} // namespace

bool initializeLanguage(const XCWString& folder) {
    unusableTableLine().clear();
    XCTelvaroSetup* setup = XCTelvaroSetup::getInstance();
    XCWString language = setup != nullptr ? setup->getConfiguredLanguage() : XCWString();
    if (language.isEmpty())
        language = L"en";

    const XCString english = tablePath(folder, XCWString(L"en"));
    struct Choice {
        XCString path;
        XCWString code;
        const char* fallback;
    };
    const Choice choices[] = {
        {tablePath(folder, language), language, english.data()},
        {tablePath(folder, XCWString(L"es")), XCWString(L"es"), english.data()},
        {english, XCWString(L"en"), nullptr},
    };
    for (const Choice& choice : choices) {
        if (loadLanguageTable(choice.path.data(), choice.fallback)) {
            if (setup != nullptr)
                setup->setCurrentLanguage(choice.code);
            if (&choice != &choices[0])
                nameUnusableTable(choices[0].path, language, choice.code);
            return true;
        }
    }
    return false;
}

void nameUnusableLanguageTableAgain() {
    if (!unusableTableLine().empty())
        warn("%s\n", unusableTableLine().c_str());
}
