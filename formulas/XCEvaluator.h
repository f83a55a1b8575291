#pragma once

#include <cstdint>

#include "foundation/text/XCStringT.h"
#include "formulas/XCPolaca.h"
#include "formulas/XCToken.h"
#include "formulas/XCTokenProducer.h"
#include "model/values/XCVSFlagSet.h"

// A formula: its text, the compiler that turns the text into the postfix
// program of its XCPolaca, and that XCPolaca, which evaluates the program.
//
// Use: construct; optionally clear allowQualifiedReferences, and set the
// property mask and the XCPolaca's options; setExpression; compile (-1 a
// syntax error, 1 a boolean formula, 0 a number or a text); then evaluate
// through getPolaca() as often as needed. reset() makes the object ready for
// another text.
//
// Grammar, by precedence from loose to tight: "&&" and "||" (one level),
// comparisons, "+" "-", "*" "/" "^" (all left-associative, "^" included),
// then the prefix "-" and "!", then functions. A formula may start with "+",
// "-" or "!"; "-" may also stand before any factor, "!" nowhere else.
//
// Texts longer than kMaxFormulaLength characters and nesting (parentheses,
// function arguments, prefix signs) deeper than kMaxNestingDepth are syntax
// errors, so no text can exhaust the stack.
class XCEvaluator {
public:
    // Far above the formula of a zone over a few hundred members.
    static const int32_t kMaxFormulaLength = 65536;
    // The nesting the XML and JSON readers accept too.
    static const int kMaxNestingDepth = 256;

    XCEvaluator();
    explicit XCEvaluator(const XCWString& text);
    virtual ~XCEvaluator();
    XCEvaluator(const XCEvaluator&) = delete;
    XCEvaluator& operator=(const XCEvaluator&) = delete;

    // Takes the text and rebuilds the keyword table. Meant for a new or reset
    // evaluator: the scan position and the program stay.
    void setExpression(const XCWString& text);
    // Empties text, program and tokenizer and restores the property mask to
    // all bits; allowQualifiedReferences keeps its value.
    void reset();
    // Compiles the text from the tokenizer's position into the program.
    int compile();

    // Clears the mask, sets each listed bit (0 to 33) up to the terminating
    // -1 and gives the mask to the XCPolaca too.
    void setPropertyMask(int bit, ...);
    void setPropertyMask(const XCVSFlagSet& mask);
    const XCVSFlagSet& getPropertyMask() const { return m_propertyMask; }

    void setAllowQualifiedReferences(bool allow) { m_allowQualifiedReferences = allow; }
    bool getAllowQualifiedReferences() const { return m_allowQualifiedReferences; }

    const XCWString& getExpression() const { return m_text; }
    XCPolaca& getPolaca() { return m_polaca; }
    const XCPolaca& getPolaca() const { return m_polaca; }
    // Where the compiler stopped.
    const XCToken& getCurrentToken() const { return m_token; }

private:
    // One expression up to the token that ends it (the end, ")" or ",");
    // nested expressions are one level deeper.
    int compileExpression();
    void parseTerm();
    void parseFactor();
    // Reads the next token, then compiles an argument or a parenthesised
    // expression and checks the token it stopped at.
    bool compileNested(int32_t expectedStop);
    void next() { m_tokenizer.nextToken(m_token); }
    // The current token becomes an error token, which ends every enclosing
    // expression.
    void fail();
    bool isFailed() const { return m_token.getCode() == XCToken::CodeError; }

    bool m_allowQualifiedReferences;
    XCVSFlagSet m_propertyMask;
    XCToken m_token;
    XCWString m_text;
    XCTokenProducer m_tokenizer;
    XCPolaca m_polaca;
    int m_depth;
};
