#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCToken;

// Reads the tokens of a formula text one at a time, on demand of the
// compiler (XCEvaluator).
//
// Tokens: numbers ("5", "5.", ".5", "1e5", "2.5E-3"), text literals between
// double quotes (no escape character, never empty), variable references
// between square brackets (no nesting, never empty), the operators
// + - * / ^ < > <= >= == != && || ! and the sign pairs ++ +- -+ --,
// parentheses and commas, and words: a letter followed by letters, digits
// and '_', which are either one of the 64 lower-case keywords or an
// identifier (the name of a named formula). Only the space separates
// tokens; any other character that starts no token is an error token.
class XCTokenProducer {
public:
    XCTokenProducer();
    virtual ~XCTokenProducer();

    // Position 0, no text, no keywords (initKeywords brings them back).
    void reset();
    // The keyword table, rebuilt from scratch.
    void initKeywords();
    // The text must stay valid as long as the table (a literal).
    void registerKeyword(const wchar_t* text, int32_t code);

    // Sets the text to scan; the position stays where it is.
    void setText(const XCWString& text) { m_text = text; }
    const XCWString& getText() const { return m_text; }
    int32_t getPosition() const { return m_position; }

    // Scans the token at the position into the caller's token and moves past
    // it. At the end of the text it yields the end token (code 0) on every
    // call.
    void nextToken(XCToken& token);

    // The keyword code of a word; -1 when the word is no keyword.
    int32_t keywordCode(const wchar_t* word, int32_t length) const;

private:
    wchar_t charAt(int32_t index) const;
    void scanNumber(XCToken& token);
    void scanWord(XCToken& token);
    void scanTextLiteral(XCToken& token);
    void scanReference(XCToken& token);

    XCWString m_text;
    int32_t m_position;
    std::vector<XCWString> m_keywordTexts;
    std::vector<int32_t> m_keywordCodes;
};
