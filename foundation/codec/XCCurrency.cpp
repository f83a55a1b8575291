/*
 * Keeps one currency code with its symbol and looks the symbol up in a text list. setCode clears
 * the pair, scans the list line by line and stores both values when the code is found; the getters
 * read them under the same lock. getCurrency gives the instance that the process shares.
 */
#include "foundation/codec/XCCurrency.h"

#include "foundation/sys/ProgramDirectories.h"
#include "foundation/sys/WidePath.h"
#include "foundation/text/TextEncoding.h"
#include "platform/XCHostPath.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The host path of the currency list, in the system's shared-data folder.
std::string currencyListPath() {
    std::string path;
    // An empty path makes fopen fail, so a failed conversion ends in setCode like a missing list.
    if (!widePathToHost(getShareDirectory() + L"currencies.curr", path))
        path.clear();
    return path;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Splits a line into its first two blank-separated tokens; false when it has
// fewer than two.
bool splitLine(const std::string& line, std::string& code, std::string& symbol) {
    std::string* tokens[2] = {&code, &symbol};
    size_t i = 0;
    // A third token and what follows it are ignored, so a line may carry more text after the
    // symbol.
    for (std::string* token : tokens) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i == start)
            return false;
        token->assign(line, start, i - start);
    }
    return true;
}

bool isBlankLine(const std::string& line) {
    for (char c : line)
        if (!isBlank(c))
            return false;
    return true;
}

} // namespace

XCCurrency::XCCurrency() {}

XCCurrency::XCCurrency(const XCWString& code) {
    setCode(code);
}

XCCurrency::~XCCurrency() {}

XCWString XCCurrency::getCode() const {
    // The returned string is built before the lock is released. Code and symbol are read under
    // separate locks, so a setCode may fall between the two calls.
    std::lock_guard<std::mutex> hold(m_lock);
    return m_code;
}

XCWString XCCurrency::getSymbol() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_symbol;
}

bool XCCurrency::isSet() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_code.isEmpty();
}

void XCCurrency::clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    clearUnlocked();
}

// The caller must hold m_lock. setCode uses this instead of clear because std::mutex cannot be
// locked twice by one thread.
void XCCurrency::clearUnlocked() {
    m_code.assign(L"");
    m_symbol.assign(L"");
}

void XCCurrency::setCode(const XCWString& code) {
    // The lock is held through the whole file search, so readers wait for it and don't see the
    // cleared state in between.
    std::lock_guard<std::mutex> hold(m_lock);
    if (code == m_code)
        return;
    // Clearing before the search lets every later exit without a match leave the currency empty.
    clearUnlocked();
    if (code.isEmpty())
        return;
    FILE* file = std::fopen(currencyListPath().c_str(), "re");
    if (!file)
        return;
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t got;
    // getline allocates the buffer and reuses or enlarges it for each line, so one free after the
    // loop is enough, also when the loop breaks early.
    while ((got = ::getline(&buffer, &capacity, file)) >= 0) {
        const std::string line(buffer, static_cast<size_t>(got));
        if (isBlankLine(line))
            continue;
        std::string codeToken;
        std::string symbolToken;
        if (!splitLine(line, codeToken, symbolToken))
            break; // an unreadable line ends the search
        XCWString listed;
        utf8ToWide(listed, XCString(codeToken.c_str()));
        if (listed == code) {
            m_code = code;
            utf8ToWide(m_symbol, XCString(symbolToken.c_str()));
            break;
        }
    }
    std::free(buffer);
    std::fclose(file);
}

XCCurrency& getCurrency() {
    // Constructed on the first call, which the language makes safe among threads.
    static XCCurrency currency;
    return currency;
}
