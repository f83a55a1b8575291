#pragma once

#include <string>
#include <vector>

// One installed language of the list "lng/telvaro.lng" of the shared data
// folder: lines of four whitespace-separated fields (id, an unused word, the
// English name, the language number); reading stops at the end or at the
// first line that does not have that form. A language counts only when its
// table "lng/telvaro.<id>.stc" exists beside the list.
struct XCHostLanguage {
    std::string id;
    std::string englishName;
    int number = 0;
};

// The installed languages in the list's order; empty without a list.
std::vector<XCHostLanguage> readInstalledLanguages();
// The shared data folder's "lng/" folder, a system path ending with "/".
std::string languageFolderPath();
