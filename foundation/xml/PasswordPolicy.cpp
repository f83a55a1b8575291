/*
 * Counts a password's characters in one pass, refusing any outside the allowed set, and then
 * applies the limits read from the policy node.
 */
#include "foundation/xml/PasswordPolicy.h"

#include <cwchar>

#include "foundation/text/XCStringT.h"
#include "foundation/xml/XmlNode.h"

namespace {

const wchar_t kSpecialCharacters[] = L"!#$%&()*-./@_~";

bool isAsciiLetterOrDigit(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

bool isSpecial(wchar_t c) {
    // wcschr also finds the terminating zero of the list, so without the first test a zero would
    // count as special.
    return c != 0 && std::wcschr(kSpecialCharacters, c) != nullptr;
}

struct Rule {
    bool enabled;
    int limit;
};

// Reads, for example, "minimunCharacters/enabled" and "minimunCharacters/value". A missing
// "enabled" leaves the rule off; a missing "value" gives the limit 0.
Rule readRule(const XmlNode& policy, const wchar_t* name) {
    XCWString path(name);
    path.appendChars(L"/enabled");
    XCWString enabled;
    policy.getChildText(enabled, path.data(), L"F");
    path.assign(name);
    path.appendChars(L"/value");
    return Rule{enabled.equals(L"T"), policy.getChildInt(path.data(), 0)};
}

} // namespace

bool checkPasswordPolicy(const XmlNode* policy, const wchar_t* password) {
    if (policy == nullptr)
        return true;
    if (password == nullptr)
        password = L"";
    long length = 0;
    long specials = 0;
    // The character set applies even when all three rules are off.
    for (const wchar_t* p = password; *p != 0; ++p, ++length) {
        if (isSpecial(*p))
            ++specials;
        else if (!isAsciiLetterOrDigit(*p))
            return false;
    }
    // These spellings must match the element names in the policy: under another name readRule
    // finds no "enabled" and the rule is off.
    const Rule maximum = readRule(*policy, L"maximunCharacters");
    const Rule minimum = readRule(*policy, L"minimunCharacters");
    const Rule special = readRule(*policy, L"especialCharacters");
    if (maximum.enabled && length > maximum.limit)
        return false;
    if (minimum.enabled && length < minimum.limit)
        return false;
    if (special.enabled)
        return specials >= special.limit;
    return true;
}
