/*
 * Translates unit codes to and from texts through two sources: a fixed table for the built-in
 * codes and a growing, locked table for user units. A token is looked up in the fixed table first
 * and handed to the user table when it is not there; in the other direction, the code decides
 * which table is read. User codes hold only within the running process, as they depend on the
 * order of registration.
 */
#include "model/variables/XCVSUnits.h"

#include <clocale>
#include <vector>

#include "foundation/codec/XCCurrency.h"
#include "foundation/sys/CMutex.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CSyncObject.h"
#include "foundation/text/TextEncoding.h"

namespace {

struct Unit {
    int32_t code;
    const wchar_t* token;
    const wchar_t* text;
    const wchar_t* group;
};

// findUnit compares the code member, so the order of the rows is free, but codes must stay unique
// and below 500, where user units start.
const Unit kUnits[] = {
    {1, L"#V", L"V", L"V"},
    {2, L"#A", L"A", L"A"},
    {3, L"#VA", L"VA", L"AP-VA"},
    {4, L"#W", L"W", L"AP-VA"},
    {5, L"#VARL", L"varL", L"CP-IP"},
    {6, L"#VARC", L"varC", L"CP-IP"},
    {7, L"#PF", L"", L""},
    {8, L"#HZ", L"Hz", L"HZ"},
    {9, L"#PERCENT", L"%", L""},
    {10, L"#WH", L"Wh", L"AE"},
    {11, L"#VARLH", L"varLh", L"CE-IE"},
    {12, L"#VARCH", L"varCh", L"CE-IE"},
    {13, L"#DATETIME", L"", L""},
    {14, L"#MONETARY", L"", L""},
    {15, L"#VAH", L"VAh", L"VAE"},
    {16, L"#SECONDS", L"s", L""},
    {17, L"#WA", L"Wa", L""},
    {18, L"#VAR", L"var", L"CP-IP"},
    {19, L"#VARH", L"varh", L"CE-IE"},
    {20, L"#HOURS", L"h", L""},
    {21, L"#DEGREES", L"\u00B0", L""},
    {22, L"#AH", L"Ah", L""},
};

const int32_t kMonetary = 14;

const Unit* findUnit(int32_t code) {
    for (const Unit& u : kUnits)
        if (u.code == code)
            return &u;
    return nullptr;
}

// The process-wide user unit table with its lock.
class UserUnitTable {
public:
    // The code of a text, appended when new; 0 (no unit) when the lock
    // could not be taken.
    int32_t codeOf(const XCWString& text) {
        // One lock covers search and append together; otherwise two threads could add the same
        // text twice and get two codes.
        CSyncLock lock(&m_mutex);
        if (!lock.lock(CSyncObject::WAIT_FOREVER))
            return 0;
        for (size_t i = 0; i < m_texts.size(); ++i)
            if (m_texts[i] == text)
                return kFirstUserUnitCode + static_cast<int32_t>(i);
        m_texts.push_back(text);
        return kFirstUserUnitCode + static_cast<int32_t>(m_texts.size() - 1);
    }

    // out = the text of a user unit code; empty when there is no such entry.
    void textOf(XCWString& out, int32_t code) {
        // Emptied before the lock, so an early exit leaves an empty text.
        out.assign(L"");
        CSyncLock lock(&m_mutex);
        if (!lock.lock(CSyncObject::WAIT_FOREVER))
            return;
        // Widened to 64 bits so that the subtraction cannot overflow for very low codes; code 502
        // gives index 2.
        const int64_t index = static_cast<int64_t>(code) - kFirstUserUnitCode;
        if (index >= 0 && index < static_cast<int64_t>(m_texts.size()))
            out = m_texts[static_cast<size_t>(index)];
    }

private:
    CMutex m_mutex;
    std::vector<XCWString> m_texts;
};

UserUnitTable& userUnits() {
    // Built at first use, so it is ready even for callers that run during static initialisation.
    static UserUnitTable table;
    return table;
}

} // namespace

int32_t unitCodeFromToken(const XCWString& token) {
    for (const Unit& u : kUnits)
        if (token.equals(u.token))
            return u.code;
    // A token in the wrong case, such as "#v", therefore becomes a user unit.
    return getUserUnitCode(token);
}

int32_t getUserUnitCode(const XCWString& text) {
    return userUnits().codeOf(text);
}

void unitTokenFromCode(XCWString& out, int32_t code) {
    // The factor 500 passed below matches no prefix case, so a user unit comes back bare and an
    // unknown code gives an empty text.
    if (const Unit* u = findUnit(code))
        out.assign(u->token);
    else
        formatUnitText(out, code, 500);
}

void formatUnitText(XCWString& out, int32_t code, int32_t unitsFactor) {
    out.assign(L"");
    if (code >= kFirstUserUnitCode) {
        userUnits().textOf(out, code);
        return;
    }
    switch (unitsFactor) {
    case 3:
        out.assign(L"k");
        break;
    case 6:
        out.assign(L"M");
        break;
    case -3:
        out.assign(L"m");
        break;
    case -6:
        out.assign(L"u");
        break;
    default:
        break;
    }
    // Handled before the table lookup, because the row of this code has no text; the prefix stays
    // in front of the symbol.
    if (code == kMonetary) {
        XCCurrency& currency = getCurrency();
        if (currency.isSet()) {
            out += currency.getSymbol();
        } else {
            XCWString symbol;
            utf8ToWide(symbol, XCString(std::localeconv()->currency_symbol));
            out += symbol;
        }
        return;
    }
    // Appends to the prefix: code 4 with factor 3 has "k" in out and ends as "kW".
    if (const Unit* u = findUnit(code))
        out += u->text;
}

void magnitudeGroupName(XCWString& out, int32_t code) {
    const Unit* u = findUnit(code);
    out.assign(u ? u->group : L"");
}
