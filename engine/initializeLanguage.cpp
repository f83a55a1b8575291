#include "engine/initializeLanguage.h"

#include "engine/XCTelvaroSetup.h"
#include "foundation/text/LanguageTable.h"

namespace {

// The file name of a language's table in the folder, narrowed unit by unit.
XCString tablePath(const XCWString& folder, const XCWString& code) {
    XCWString path = concat(folder, L"telvaro.");
    path += code;
    path += L".stc";
    return XCString(path.data());
}

} // namespace

bool initializeLanguage(const XCWString& folder) {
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
            return true;
        }
    }
    return false;
}
