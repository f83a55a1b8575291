#pragma once

#include <cstdint>
#include <memory>

#include "foundation/text/XCStringT.h"

class XCVSValue;

// One token of a formula: what the tokenizer reads, what the compiled
// program holds and what the evaluator keeps on its operand stack.
//
// code is one of XCToken::Code (keywords have codes 11 to 20, 31 and 37 to
// 89); kind says what value the token stands for: -1 none, 0 number,
// 1 boolean, 2 text. position is the index of the token's first character
// in the formula text (just after the opening '"' or '[' for text literals
// and variable references). invalid marks an operand that stands in for a
// missing or failed value, or was computed from one.
//
// A token owns its value; copying a token copies the value into a new value
// of the same type.
class XCToken {
public:
    enum Code : int32_t {
        CodeError = -2,
        CodeNone = -1,
        CodeEnd = 0,
        CodeLiteral = 1,
        CodeIdentifier = 2,
        CodePlus = 3,
        CodeMinus = 4,
        CodeTimes = 5,
        CodeDivide = 6,
        CodePower = 7,
        CodeNegate = 8,
        CodeOpen = 9,
        CodeClose = 10,
        CodeSqrt = 11,
        CodeLog10 = 20,
        CodeVariable = 21,
        CodeLess = 22,
        CodeGreater = 23,
        CodeLessEqual = 24,
        CodeGreaterEqual = 25,
        CodeEqual = 26,
        CodeNotEqual = 27,
        CodeAnd = 28,
        CodeOr = 29,
        CodeNot = 30,
        CodeAtan2 = 31,
        CodeComma = 32,
        CodePlusPlus = 33,
        CodePlusMinus = 34,
        CodeMinusPlus = 35,
        CodeMinusMinus = 36,
        CodePi = 37,
        CodeSetbit = 89
    };
    enum Kind : int32_t { KindNone = -1, KindNumber = 0, KindBoolean = 1, KindText = 2 };

    // The empty state: no text, no value, code -1, position 0, kind -1,
    // not invalid.
    XCToken();
    XCToken(const XCToken& other);
    XCToken& operator=(const XCToken& other);
    virtual ~XCToken();

    // Back to the empty state.
    void reset();
    // Writes all six fields; the token takes the value and deletes the one it
    // held.
    void set(const XCWString& text, XCVSValue* value, int32_t position, int32_t code, int32_t kind,
             bool invalid);
    // Takes the value (null allowed) and deletes the one it held.
    void setValue(XCVSValue* value);
    // Gives up the value to the caller.
    XCVSValue* releaseValue() { return m_value.release(); }

    const XCWString& getText() const { return m_text; }
    void setText(const XCWString& text) { m_text = text; }
    const XCVSValue* getValue() const { return m_value.get(); }
    XCVSValue* getValue() { return m_value.get(); }
    int32_t getCode() const { return m_code; }
    void setCode(int32_t code) { m_code = code; }
    int32_t getPosition() const { return m_position; }
    void setPosition(int32_t position) { m_position = position; }
    int32_t getKind() const { return m_kind; }
    void setKind(int32_t kind) { m_kind = kind; }
    bool isInvalid() const { return m_invalid; }
    void setInvalid(bool invalid) { m_invalid = invalid; }

    // Same text, code and kind, and either both without value or both with
    // equal values.
    bool sameAs(const XCToken& other) const;

private:
    XCWString m_text;
    std::unique_ptr<XCVSValue> m_value;
    int32_t m_code;
    int32_t m_position;
    int32_t m_kind;
    bool m_invalid;
};
