/*
 * Maps between language ids, two-letter codes and names by walking one constant table. Lookups by
 * id first cut the id to its low 10 bits, so regional variants share a row. Serbian has no row of
 * its own; getLanguageName and getLanguageIdByCode handle it ahead of the table.
 */
#include "foundation/text/LanguageList.h"

#include <cctype>

namespace {

struct Language {
    int32_t id;
    const char* code;
    const char* name;
};

// The ids have gaps (18 and 23 are absent), so rows are found by comparing ids, not by index.
const Language kLanguages[] = {
    {1, "ar", "العربية"},     {2, "bg", "Български"},       {3, "ca", "Català"},
    {4, "zh", "汉语"},        {5, "cs", "čeština"},         {6, "da", "Dansk"},
    {7, "de", "Deutsch"},     {8, "el", "Ελληνικά"},        {9, "en", "English"},
    {10, "es", "Español"},    {11, "fi", "suomi"},          {12, "fr", "Français"},
    {13, "he", "עברית"},      {14, "hu", "Magyar"},         {15, "is", "Íslenska"},
    {16, "it", "Italiano"},   {17, "ja", "日本語"},         {19, "nl", "Nederlands"},
    {20, "no", "Norsk"},      {21, "pl", "Polski"},         {22, "pt", "Português"},
    {24, "ro", "Română"},     {25, "ru", "Pyccĸий"},        {26, "hr", "Hrvatski"},
    {27, "sk", "Slovenčina"}, {29, "sv", "Svenska"},        {30, "th", "Thai"},
    {31, "tr", "Türkçe"},     {33, "id", "Italian/German"}, {34, "uk", "Українська"},
    {35, "be", "Беларуская"}, {36, "sl", "Slovenščina"},    {37, "et", "Eesti"},
    {38, "lv", "Latviešu"},   {39, "lt", "Lietuviškai"},    {41, "fa", "یسراف"},
};

const int32_t kCroatianSerbian = 26;
// 31770 is 31 * 1024 + 26, so its low 10 bits give 26, the Croatian row. The whole id must
// therefore be compared before findById masks it.
const int32_t kSerbianLatinId = 31770;
const char kUnknown[] = "??";

const Language* findById(int32_t languageId) {
    const int32_t primary = languageId & 0x3FF;
    for (const Language& l : kLanguages)
        if (l.id == primary)
            return &l;
    return nullptr;
}

} // namespace

const char* getLanguageName(int32_t languageId) {
    if (languageId == kSerbianLatinId)
        return "Srpski";
    const Language* l = findById(languageId);
    return l ? l->name : kUnknown;
}

int32_t getLanguageIdByCode(const char* code) {
    // The order matters: code[1] is read only when code[0] is not the terminator.
    if (!code || !code[0] || !code[1])
        return -1;
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(code[0])));
    const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(code[1])));
    if (a == 's' && b == 'r')
        return kCroatianSerbian;
    for (const Language& l : kLanguages)
        if (l.code[0] == a && l.code[1] == b)
            return l.id;
    return -1;
}

const char* languageCodeFromLangId(int32_t languageId) {
    const Language* l = findById(languageId);
    return l ? l->code : kUnknown;
}
