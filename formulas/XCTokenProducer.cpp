/*
 * Splits a formula text into tokens, one for each call of nextToken, with m_position carrying the
 * place reached between calls. nextToken skips spaces, decides by the first character and at most
 * one more, and builds operators itself; numbers, words, quoted texts and bracketed references go
 * to the scan methods, which fill the token and move m_position on. Words are looked up in two
 * parallel tables that the constructor fills and reset empties. Input that forms no token yields
 * CodeError, and the end of the text yields CodeEnd again at every further call.
 */
#include "formulas/XCTokenProducer.h"

#include <cwchar>
#include <string>

#include "formulas/XCToken.h"
#include "model/values/XCVSValueDOUBLE.h"
#include "model/values/XCVSValueWCHAR.h"

namespace {

// The keywords in the order of their codes; "atan2" (31) is registered
// between "atan" and "log10".
const wchar_t* const kOneArgumentMaths[] = {L"sqrt", L"log",  L"exp",  L"sin", L"cos",
                                            L"tan",  L"asin", L"acos", L"atan"};
// A word's code is 37 plus its index: "round" at index 8 gets 45, and "setbit" at index 52 gets
// 89. Inserting or moving a word shifts the codes of the words after it, away from constants such
// as CodeSetbit.
const wchar_t* const kKeywordsFrom37[] = {L"pi",
                                          L"e",
                                          L"second",
                                          L"minute",
                                          L"hour",
                                          L"day",
                                          L"month",
                                          L"year",
                                          L"round",
                                          L"trunc",
                                          L"if",
                                          L"mod",
                                          L"max",
                                          L"min",
                                          L"abs",
                                          L"rand",
                                          L"secondsinperiod",
                                          L"minutesinperiod",
                                          L"hoursinperiod",
                                          L"daysinperiod",
                                          L"beginsecond",
                                          L"beginminute",
                                          L"beginhour",
                                          L"beginday",
                                          L"beginmonth",
                                          L"beginyear",
                                          L"endsecond",
                                          L"endminute",
                                          L"endhour",
                                          L"endday",
                                          L"endmonth",
                                          L"endyear",
                                          L"dayofweek",
                                          L"sunrise",
                                          L"sunset",
                                          L"sunrisehours",
                                          L"sunriseminutes",
                                          L"sunriseseconds",
                                          L"sunsethours",
                                          L"sunsetminutes",
                                          L"sunsetseconds",
                                          L"sunshinehours",
                                          L"sunshineminutes",
                                          L"sunshineseconds",
                                          L"normalize",
                                          L"getsecond",
                                          L"getminute",
                                          L"gethour",
                                          L"getday",
                                          L"getmonth",
                                          L"getyear",
                                          L"bit",
                                          L"setbit"};

// Plain ASCII ranges, independent of the locale: an accented letter or a non-Latin digit starts no
// token and ends a word or number.
bool isFormulaDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

bool isFormulaLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

} // namespace

XCTokenProducer::XCTokenProducer() : m_position(0) {
    initKeywords();
}

XCTokenProducer::~XCTokenProducer() = default;

// The keyword tables go too: until initKeywords runs again, a word such as sin scans as an
// identifier.
void XCTokenProducer::reset() {
    m_position = 0;
    m_text = XCWString();
    m_keywordTexts.clear();
    m_keywordCodes.clear();
}

void XCTokenProducer::initKeywords() {
    m_keywordTexts.clear();
    m_keywordCodes.clear();
    // Room for the whole table, 9 + 2 + 53 = 64 entries, so the vectors don't grow while it is
    // filled.
    m_keywordTexts.reserve(64);
    m_keywordCodes.reserve(64);
    // Codes count up along the array, from 11 for "sqrt" to 19 for "atan"; 31 for "atan2" lies
    // outside that run, so it is registered by its own constant.
    int32_t code = XCToken::CodeSqrt;
    for (const wchar_t* word : kOneArgumentMaths)
        registerKeyword(word, code++);
    registerKeyword(L"atan2", XCToken::CodeAtan2);
    registerKeyword(L"log10", XCToken::CodeLog10);
    code = XCToken::CodePi;
    for (const wchar_t* word : kKeywordsFrom37)
        registerKeyword(word, code++);
}

void XCTokenProducer::registerKeyword(const wchar_t* text, int32_t code) {
    // The texts are literals: attached, not copied, so that building the
    // table for every formula costs no allocation per keyword.
    m_keywordTexts.push_back(XCWString(text, false));
    // Must stay paired with the text pushed above, because keywordCode uses one index for both
    // vectors.
    m_keywordCodes.push_back(code);
}

// The length is compared first, so "log" doesn't match "log10" and wmemcmp stays within both
// texts. The match is case-sensitive: "Sin" is no keyword. The result -1 can't collide with a
// keyword, whose codes start at 11.
int32_t XCTokenProducer::keywordCode(const wchar_t* word, int32_t length) const {
    for (size_t i = 0; i < m_keywordTexts.size(); ++i) {
        const XCWString& text = m_keywordTexts[i];
        if (text.length() == length && std::wmemcmp(text.data(), word, static_cast<size_t>(length)) == 0)
            return m_keywordCodes[i];
    }
    return -1;
}

// Yields a null character outside the text. That lets nextToken look one character ahead at the
// last position, and it ends the digit and letter loops without a bounds check of their own.
wchar_t XCTokenProducer::charAt(int32_t index) const {
    return index >= 0 && index < m_text.length() ? m_text.data()[index] : L'\0';
}

void XCTokenProducer::nextToken(XCToken& token) {
    // Clears what the caller's token held before, including its value, and presets CodeEnd, so
    // that the return at the end of the text needs nothing more.
    token.set(XCWString(), nullptr, m_position, XCToken::CodeEnd, XCToken::KindNone, false);
    while (m_position < m_text.length() && charAt(m_position) == L' ')
        ++m_position;
    // Set again because the spaces skipped above don't belong to the token. Only L' ' is skipped;
    // a tab falls through to the error case.
    token.setPosition(m_position);
    if (m_position >= m_text.length())
        return;

    const wchar_t c = charAt(m_position);
    const wchar_t next = charAt(m_position + 1);
    int32_t code = XCToken::CodeError;
    int32_t length = 1;
    switch (c) {
    case L'!':
        code = next == L'=' ? XCToken::CodeNotEqual : XCToken::CodeNot;
        length = next == L'=' ? 2 : 1;
        break;
    case L'"':
        scanTextLiteral(token);
        return;
    case L'&':
        code = next == L'&' ? XCToken::CodeAnd : XCToken::CodeError;
        length = next == L'&' ? 2 : 1;
        break;
    case L'(':
        code = XCToken::CodeOpen;
        break;
    case L')':
        code = XCToken::CodeClose;
        break;
    case L'*':
        code = XCToken::CodeTimes;
        break;
    case L',':
        code = XCToken::CodeComma;
        break;
    case L'/':
        code = XCToken::CodeDivide;
        break;
    case L'^':
        code = XCToken::CodePower;
        break;
    case L'+':
        // Two adjacent signs become one token, paired from the left: "+-+" gives CodePlusMinus and
        // then CodePlus. With a space between them they stay two tokens.
        code = next == L'+'   ? XCToken::CodePlusPlus
               : next == L'-' ? XCToken::CodePlusMinus
                              : XCToken::CodePlus;
        length = code == XCToken::CodePlus ? 1 : 2;
        break;
    case L'-':
        code = next == L'+'   ? XCToken::CodeMinusPlus
               : next == L'-' ? XCToken::CodeMinusMinus
                              : XCToken::CodeMinus;
        length = code == XCToken::CodeMinus ? 1 : 2;
        break;
    case L'<':
        code = next == L'=' ? XCToken::CodeLessEqual : XCToken::CodeLess;
        length = next == L'=' ? 2 : 1;
        break;
    case L'>':
        code = next == L'=' ? XCToken::CodeGreaterEqual : XCToken::CodeGreater;
        length = next == L'=' ? 2 : 1;
        break;
    case L'=':
        code = next == L'=' ? XCToken::CodeEqual : XCToken::CodeError;
        length = next == L'=' ? 2 : 1;
        break;
    case L'|':
        code = next == L'|' ? XCToken::CodeOr : XCToken::CodeError;
        length = next == L'|' ? 2 : 1;
        break;
    case L'[':
        scanReference(token);
        return;
    default:
        if (isFormulaDigit(c) || c == L'.') {
            scanNumber(token);
        } else if (isFormulaLetter(c)) {
            scanWord(token);
        } else {
            // A character that starts no token: the position stays on it.
            token.setCode(XCToken::CodeError);
        }
        return;
    }
    // A lone '&', '|' or '=' is an error that leaves the text empty but still moves on by one
    // character, unlike the default case above.
    if (code != XCToken::CodeError) {
        XCWString text;
        text.assignChars(m_text.data() + m_position, length);
        token.setText(text);
    }
    token.setCode(code);
    m_position += length;
}

// Checks the form by hand first and converts only what passed. "5.", ".5" and "1.5e3" are numbers,
// while "1.2.3" splits into 1.2 and .3. A sign in front is never part of the number; it arrives as
// an operator token of its own.
void XCTokenProducer::scanNumber(XCToken& token) {
    const int32_t start = m_position;
    int32_t at = start;
    token.setCode(XCToken::CodeError);
    bool digitsBefore = false;
    while (isFormulaDigit(charAt(at))) {
        ++at;
        digitsBefore = true;
    }
    if (charAt(at) == L'.') {
        ++at;
        bool digitsAfter = false;
        while (isFormulaDigit(charAt(at))) {
            ++at;
            digitsAfter = true;
        }
        // A number needs a digit on one side of its point.
        if (!digitsBefore && !digitsAfter) {
            m_position = at;
            return;
        }
    }
    if (charAt(at) == L'e' || charAt(at) == L'E') {
        int32_t exponent = at + 1;
        if (charAt(exponent) == L'+' || charAt(exponent) == L'-')
            ++exponent;
        // An 'e' right after the digits always counts as an exponent, so "2e" and "2exp" are
        // errors, not the number 2 followed by a word. The position is left behind the 'e' and its
        // sign.
        if (!isFormulaDigit(charAt(exponent))) {
            m_position = exponent;
            return;
        }
        while (isFormulaDigit(charAt(exponent)))
            ++exponent;
        at = exponent;
    }
    // Cuts out exactly the characters accepted above. Given the formula text itself, wcstod could
    // read further: in "0x10" only "0" was scanned, but wcstod would take the hexadecimal number
    // 16.
    const std::wstring digits(m_text.data() + start, static_cast<size_t>(at - start));
    const double number = std::wcstod(digits.c_str(), nullptr);
    token.set(XCWString(), new XCVSValueDOUBLE(number), start, XCToken::CodeLiteral, XCToken::KindNumber,
              false);
    m_position = at;
}

// The caller has checked the first character, hence the start at the second. Digits and '_' may
// follow a letter but can't begin a word.
void XCTokenProducer::scanWord(XCToken& token) {
    const int32_t start = m_position;
    int32_t at = start + 1;
    while (isFormulaLetter(charAt(at)) || isFormulaDigit(charAt(at)) || charAt(at) == L'_')
        ++at;
    XCWString word;
    word.assignChars(m_text.data() + start, at - start);
    // The whole word is looked up, so "sin2" is an identifier and not "sin" followed by 2.
    const int32_t keyword = keywordCode(word.data(), word.length());
    if (keyword >= 0)
        token.set(word, nullptr, start, keyword, XCToken::KindNone, false);
    else
        token.set(word, nullptr, start, XCToken::CodeIdentifier, XCToken::KindNumber, false);
    m_position = at;
}

// The text runs to the next '"' with no escape character, so a literal can't contain a quote;
// spaces inside are kept. For "ab" in quotes at position 0, start is 1, the closing quote is found
// at 3 and scanning resumes at 4.
void XCTokenProducer::scanTextLiteral(XCToken& token) {
    const int32_t start = m_position + 1;
    int32_t at = start;
    while (at < m_text.length() && charAt(at) != L'"')
        ++at;
    token.setCode(XCToken::CodeError);
    if (at >= m_text.length() || at == start) {
        // Unterminated or empty: the error ends the formula anyway.
        m_position = at >= m_text.length() ? at : at + 1;
        return;
    }
    XCWString text;
    text.assignChars(m_text.data() + start, at - start);
    // The characters go into the value and the token's text stays empty, the reverse of a
    // reference.
    token.set(XCWString(), new XCVSValueWCHAR(text), start, XCToken::CodeLiteral, XCToken::KindText, false);
    m_position = at + 1;
}

// Takes everything up to the first ']' as it stands, including spaces, quotes and operators, and
// doesn't compare it with the keywords. An empty or unclosed reference is an error, handled as for
// text literals.
void XCTokenProducer::scanReference(XCToken& token) {
    const int32_t start = m_position + 1;
    int32_t at = start;
    while (at < m_text.length() && charAt(at) != L']')
        ++at;
    token.setCode(XCToken::CodeError);
    if (at >= m_text.length() || at == start) {
        m_position = at >= m_text.length() ? at : at + 1;
        return;
    }
    XCWString text;
    text.assignChars(m_text.data() + start, at - start);
    // KindNumber is set although there is no value yet: the token carries just the reference text,
    // which XCPolaca binds at evaluation.
    token.set(text, nullptr, start, XCToken::CodeVariable, XCToken::KindNumber, false);
    m_position = at + 1;
}
