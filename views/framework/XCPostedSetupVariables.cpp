#include "views/framework/XCPostedSetupVariables.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

namespace {

// The scope's number: white space, a sign and the digits that follow; 0
// without digits, the int range's end for a number beyond it.
int postedScopeIndex(const wchar_t* text) {
    errno = 0;
    wchar_t* end = nullptr;
    const long long n = std::wcstoll(text, &end, 10);
    if (end == text)
        return 0;
    if (errno == ERANGE || n > INT_MAX)
        return n < 0 ? INT_MIN : INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

// The posted number truncated toward zero; false when the text is not a
// number (blanks around it allowed, nothing else), or the number is not
// finite or not an int.
bool postedValue(const XCWString& text, int& value) {
    const wchar_t* begin = text.data();
    wchar_t* end = nullptr;
    const double d = std::wcstod(begin, &end);
    if (end == begin || !std::isfinite(d))
        return false;
    while (std::iswspace(static_cast<wint_t>(*end)))
        ++end;
    if (*end != L'\0')
        return false;
    const double truncated = std::trunc(d);
    if (truncated < static_cast<double>(INT_MIN) || truncated > static_cast<double>(INT_MAX))
        return false;
    value = static_cast<int>(truncated);
    return true;
}

} // namespace

XCPostedSetupResult readPostedSetupVariables(const XmlDocument& posted, const wchar_t* word,
                                             const XCWString& device,
                                             std::vector<XCPostedSetupVariable>& out) {
    out.clear();
    const XmlNode* root = posted.getRoot();
    if (!root)
        return PostedSetupNothingForDevice;
    const size_t wordLength = std::wcslen(word);
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        const XmlNode* element = *it;
        if (!element->getName().equals(L"variable"))
            continue;
        XCWString id;
        element->getChildText(id, L"id", L"");
        XCWString scope, qualifier, deviceName, field;
        splitQualifiedVariableName(id, scope, qualifier, deviceName, field, false);
        if (!deviceName.equals(device.data()))
            continue;
        if (static_cast<size_t>(scope.length()) < wordLength ||
            std::wcsncmp(scope.data(), word, wordLength) != 0)
            continue;
        XCWString valueText;
        element->getChildText(valueText, L"value", L"");
        XCPostedSetupVariable entry;
        entry.index = postedScopeIndex(scope.data() + wordLength);
        entry.field = field;
        if (!postedValue(valueText, entry.value)) {
            out.clear();
            return PostedSetupBadValue;
        }
        out.push_back(entry);
    }
    return out.empty() ? PostedSetupNothingForDevice : PostedSetupOk;
}
