/*
 * A recursive-descent compiler: compileExpression, parseTerm and parseFactor read tokens and emit
 * them into m_polaca in the order of the text, an operator before its right operand. They share
 * m_token, the one token of lookahead, and each leaves it on the first token it did not consume.
 * An error is not thrown but stored as an error token, which no operator loop accepts, so the
 * calls unwind and compile() returns -1.
 */
#include "formulas/XCEvaluator.h"

#include <cstdarg>

#include "foundation/text/VariableNames.h"

namespace {

// The four keyword tests tell parseFactor how many arguments to demand after a keyword.
bool isNoArgumentKeyword(int32_t code) {
    return (code >= 37 && code <= 44) || (code >= 52 && code <= 69);
}

bool isOneArgumentKeyword(int32_t code) {
    return (code >= XCToken::CodeSqrt && code <= XCToken::CodeLog10) || code == 45 || code == 46 ||
           code == 51 || (code >= 82 && code <= 87);
}

bool isTwoArgumentKeyword(int32_t code) {
    return code == XCToken::CodeAtan2 || (code >= 48 && code <= 50) || (code >= 70 && code <= 81) ||
           code == 88;
}

bool isThreeArgumentKeyword(int32_t code) {
    return code == 47 || code == XCToken::CodeSetbit;
}

// Sums, comparisons and logical operators are joined on this one level; only times, divide and
// power are taken by parseTerm.
bool continuesExpression(int32_t code) {
    return code == XCToken::CodePlus || code == XCToken::CodeMinus ||
           (code >= XCToken::CodeLess && code <= XCToken::CodeOr);
}

} // namespace

XCEvaluator::XCEvaluator() : m_allowQualifiedReferences(true), m_depth(0) {
    m_polaca.reset();
    m_propertyMask.set();
}

XCEvaluator::XCEvaluator(const XCWString& text) : XCEvaluator() {
    setExpression(text);
}

XCEvaluator::~XCEvaluator() = default;

// Neither this nor compile() empties m_polaca; reset() does, but it drops the text as well, so
// when reusing an evaluator call reset() first and this afterwards.
void XCEvaluator::setExpression(const XCWString& text) {
    m_text = text;
    m_tokenizer.setText(text);
    m_tokenizer.initKeywords();
}

void XCEvaluator::reset() {
    m_tokenizer.reset();
    m_polaca.reset();
    m_token.reset();
    m_text = XCWString();
    m_propertyMask.set();
    m_depth = 0;
}

// The list must end in -1: setPropertyMask(3, 7, -1) sets bits 3 and 7, and -1 alone gives an
// empty mask.
void XCEvaluator::setPropertyMask(int bit, ...) {
    XCVSFlagSet mask;
    va_list bits;
    va_start(bits, bit);
    try {
        for (int b = bit; b != -1; b = va_arg(bits, int))
            mask.set(static_cast<size_t>(b));
    } catch (...) {
        // va_end has to run on this path too, before the exception leaves the function.
        va_end(bits);
        throw;
    }
    va_end(bits);
    setPropertyMask(mask);
}

void XCEvaluator::setPropertyMask(const XCVSFlagSet& mask) {
    m_propertyMask = mask;
    m_polaca.setPropertyMask(mask);
}

// The position is kept so that formulaSyntaxProblem can say where the text broke.
void XCEvaluator::fail() {
    m_token.set(XCWString(), nullptr, m_token.getPosition(), XCToken::CodeError, XCToken::KindNone, false);
}

int XCEvaluator::compile() {
    m_depth = 0;
    if (m_text.length() > kMaxFormulaLength) {
        fail();
        return -1;
    }
    return compileExpression();
}

// Reads its own first token, so the caller leaves the token before the expression current. The
// return value matters only at the outermost level: a nested expression stops at a bracket or
// comma and yields -1 even when correct, which is why compileNested tests the stop token instead.
int XCEvaluator::compileExpression() {
    next();
    // A leading plus has no effect and is not emitted; a leading minus is emitted as a negation
    // rather than a subtraction.
    if (m_token.getCode() == XCToken::CodePlus) {
        next();
    } else if (m_token.getCode() == XCToken::CodeMinus) {
        m_token.setCode(XCToken::CodeNegate);
        m_polaca.emit(m_token);
        next();
    } else if (m_token.getCode() == XCToken::CodeNot) {
        m_polaca.emit(m_token);
        next();
    }
    parseTerm();
    while (continuesExpression(m_token.getCode())) {
        m_polaca.emit(m_token);
        next();
        parseTerm();
    }
    // The stopping token, such as a closing bracket, comma or the end, is emitted here, so callers
    // must not emit it again. A literal or name right after a finished term, as in "2 3", is left
    // out and ends in -1 below.
    if (m_token.getCode() != XCToken::CodeLiteral && m_token.getCode() != XCToken::CodeIdentifier)
        m_polaca.emit(m_token);
    if (m_token.getCode() != XCToken::CodeEnd)
        return -1;
    return m_polaca.resultKind();
}

bool XCEvaluator::compileNested(int32_t expectedStop) {
    // Each level costs several stack frames, so the cap keeps a deeply nested text from exhausting
    // the stack.
    if (m_depth >= kMaxNestingDepth) {
        fail();
        return false;
    }
    ++m_depth;
    compileExpression();
    --m_depth;
    // "(1+2" stops at the end instead of the closing bracket and fails here. An error from inside
    // also differs from the expected stop and is passed on.
    if (m_token.getCode() != expectedStop) {
        fail();
        return false;
    }
    return true;
}

void XCEvaluator::parseTerm() {
    parseFactor();
    while (m_token.getCode() == XCToken::CodeTimes || m_token.getCode() == XCToken::CodeDivide ||
           m_token.getCode() == XCToken::CodePower) {
        m_polaca.emit(m_token);
        next();
        parseFactor();
    }
}

void XCEvaluator::parseFactor() {
    const int32_t code = m_token.getCode();
    if (code == XCToken::CodeLiteral || code == XCToken::CodeIdentifier) {
        m_polaca.emit(m_token);
        next();
        return;
    }
    if (code == XCToken::CodeVariable) {
        if (!m_allowQualifiedReferences) {
            // The reference is reduced to its device and variable and compared with what was
            // written; any difference means it carried a further part, which is refused in this
            // mode.
            XCWString scope, qualifier, device, variable, plain;
            splitQualifiedVariableName(m_token.getText(), scope, qualifier, device, variable, false);
            joinDotted(device, variable, plain);
            if (!(plain == m_token.getText())) {
                fail();
                return;
            }
        }
        m_polaca.emit(m_token);
        next();
        return;
    }
    if (code == XCToken::CodeMinus) {
        m_token.setCode(XCToken::CodeNegate);
        m_polaca.emit(m_token);
        next();
        // Two signs in a row are refused here, but a minus consumed by compileExpression is not
        // counted: "1--1" compiles and "1---1" does not.
        if (m_token.getCode() == XCToken::CodeMinus) {
            fail();
            return;
        }
        // A prefix sign nests like a parenthesis: "- - - ... 1" is deep.
        if (m_depth >= kMaxNestingDepth) {
            fail();
            return;
        }
        ++m_depth;
        // The operand is a whole term, so in "1--2*3" the sign is followed by all of "2*3" within
        // this call.
        parseTerm();
        --m_depth;
        return;
    }
    if (code == XCToken::CodeOpen) {
        m_polaca.emit(m_token);
        if (compileNested(XCToken::CodeClose))
            next();
        return;
    }
    // Empty brackets are optional and are not emitted, so both spellings produce the same tokens.
    if (isNoArgumentKeyword(code)) {
        m_polaca.emit(m_token);
        next();
        if (m_token.getCode() == XCToken::CodeOpen) {
            next();
            if (m_token.getCode() != XCToken::CodeClose) {
                fail();
                return;
            }
            next();
        }
        return;
    }
    int arguments = 0;
    if (isOneArgumentKeyword(code))
        arguments = 1;
    else if (isTwoArgumentKeyword(code))
        arguments = 2;
    else if (isThreeArgumentKeyword(code))
        arguments = 3;
    // Reached by a token that cannot begin an operand, such as the end after "2*".
    if (arguments == 0) {
        fail();
        return;
    }
    m_polaca.emit(m_token);
    next();
    if (m_token.getCode() != XCToken::CodeOpen) {
        fail();
        return;
    }
    m_polaca.emit(m_token);
    // For two arguments the first must stop at a comma and the second at the closing bracket, so
    // too few or too many arguments fail in compileNested.
    for (int i = 1; i <= arguments; ++i) {
        const bool last = i == arguments;
        if (!compileNested(last ? XCToken::CodeClose : XCToken::CodeComma))
            return;
        // Between the first and second of three arguments the separator is
        // given once more; it only closes the argument again.
        if (arguments == 3 && i == 1)
            m_polaca.emit(m_token);
    }
    // Steps past the closing bracket, which compileExpression has already emitted.
    next();
}
