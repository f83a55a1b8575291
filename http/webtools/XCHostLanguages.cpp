/*
 * Reads the installed-language list line by line, splits each line into words and keeps an entry
 * when its table file exists beside the list. readInstalledLanguages takes the folder from
 * languageFolderPath, checks the number and then the id with two local helpers, and only then
 * builds a file name from the id. Nothing is cached: each call opens and reads the list again.
 */
#include "http/webtools/XCHostLanguages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "foundation/sys/ProgramDirectories.h"
#include "foundation/text/TextEncoding.h"
#include "platform/XCHostPath.h"

namespace {

// Splits a line into whitespace-separated words.
std::vector<std::string> languageLineWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool isLanguageNumber(const std::string& text) {
    if (text.empty())
        return false;
    // One leading sign is allowed but needs a digit after it: "-12" passes, "-" alone fails.
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

bool isSafeLanguageId(const std::string& id) {
    if (id.empty() || id.size() > 15)
        return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

} // namespace

std::string languageFolderPath() {
    XCString dir;
    wideToUtf8(dir, getShareDirectory());
    return std::string(dir.data()) + "lng/";
}

std::vector<XCHostLanguage> readInstalledLanguages() {
    std::vector<XCHostLanguage> out;
    const std::string folder = languageFolderPath();
    FILE* file = std::fopen(XCHostPath::map(folder + "telvaro.lng").c_str(), "re");
    if (file == nullptr)
        return out;
    std::string line;
    int c;
    bool more = true;
    while (more) {
        line.clear();
        // The line is consumed up to its newline, but only its first 1024 bytes are kept, which
        // bounds the memory a long line takes.
        while ((c = std::fgetc(file)) != EOF && c != '\n')
            if (line.size() < 1024)
                line += static_cast<char>(c);
        if (c == EOF && line.empty())
            break;
        // A last line without a newline is still parsed; the loop ends after it.
        more = c != EOF;
        const std::vector<std::string> words = languageLineWords(line);
        if (words.size() < 4 || !isLanguageNumber(words[3]))
            break;
        // An id that could leave the folder is never looked up.
        if (!isSafeLanguageId(words[0]))
            continue;
        struct stat st;
        if (::stat(XCHostPath::map(folder + "telvaro." + words[0] + ".stc").c_str(), &st) != 0)
            continue;
        XCHostLanguage language;
        language.id = words[0];
        language.englishName = words[2];
        // isLanguageNumber has already made sure that atoi sees only digits after at most one
        // sign.
        language.number = std::atoi(words[3].c_str());
        out.push_back(language);
    }
    std::fclose(file);
    return out;
}
