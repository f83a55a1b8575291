/*
 * Turns a formula that does not work into a readable reason and writes that reason as one line.
 * The checks compile the text in an evaluator of their own, then look at leftover names and, if
 * asked, at whether the variables can be bound; an empty string means that no problem was found.
 * The report functions build a common prefix and pass the finished line to writeLine, which picks
 * the installed sink or the log. FormulaProblemWatch sits on top and keeps a repeated check from
 * repeating its line.
 */
#include "formulas/FormulaProblem.h"

#include <atomic>
#include <cwchar>
#include <vector>

#include "drivers/framework/XCDriverVariable.h"
#include "formulas/XCEvaluator.h"
#include "formulas/XCToken.h"
#include "formulas/XCTokenProducer.h"
#include "foundation/sys/logMessage.h"

namespace {

// How much of the text from where the syntax breaks a line shows.
const int32_t kShownSyntaxChars = 16;

// Atomic because the sink can be replaced while another thread writes a line.
std::atomic<FormulaLineSink> g_sink{nullptr};

// The pointer is read once, so the null test and the call use the same sink even if it is replaced
// in between. The log gets the line as an argument of "%ls", so a percent sign in a formula is not
// taken as a format.
void writeLine(const XCWString& line) {
    const FormulaLineSink sink = g_sink.load();
    if (sink != nullptr)
        sink(line);
    else
        logMessage(LogErr, L"%ls", line.data());
}

XCWString ownerPrefix(const XCWString& file, const XCWString& owner) {
    XCWString line;
    if (!file.isEmpty()) {
        line.append(file);
        line.append(L": ");
    }
    line.append(owner);
    line.append(L": ");
    return line;
}

XCWString settingPrefix(const XCWString& file, const XCWString& owner, const wchar_t* setting,
                        const XCWString& value) {
    XCWString line = ownerPrefix(file, owner);
    line.append(setting);
    line.append(L" '");
    line.append(value);
    line.append(L"'");
    return line;
}

XCWString linePrefix(const XCWString& file, const XCWString& owner, const XCWString& formula) {
    return settingPrefix(file, owner, L"formula", formula);
}

// The line comes by value because it is extended here. A null or empty consequence also drops the
// "; " before it.
void writeProblem(XCWString line, const XCWString& why, const wchar_t* consequence) {
    line.append(L" cannot work: ");
    line.append(why);
    if (consequence != nullptr && *consequence != L'\0') {
        line.append(L"; ");
        line.append(consequence);
    }
    writeLine(line);
}

// The evaluator compiles the text; why it cannot work as written (empty, a
// broken syntax, a name that is no function), or empty.
XCWString compileProblem(XCEvaluator& evaluator, const XCWString& text, bool qualifiedReferences) {
    // Only spaces count as blank, and a text of length 0 keeps the initial true. A text holding a
    // tab goes on to the compiler.
    bool blank = true;
    for (int32_t i = 0; blank && i < text.length(); ++i)
        blank = text.charAt(i) == L' ';
    if (blank)
        return XCWString(L"it is empty");
    // Must precede compile(), which consults the setting at each variable it meets.
    evaluator.setAllowQualifiedReferences(qualifiedReferences);
    evaluator.setExpression(text);
    if (evaluator.compile() == -1)
        return formulaSyntaxProblem(evaluator);
    // A bare name is a valid operand to the compiler, so "Meter*2" compiles and leaves "Meter" as
    // a formula name. Nothing can resolve it here, and the first such name is enough for the
    // reason.
    std::vector<XCWString> names;
    evaluator.getPolaca().collectFormulaNames(names);
    if (names.empty())
        return XCWString();
    XCWString why(L"'");
    why.append(names.front());
    why.append(L"' is no function, and a variable is written in square brackets");
    return why;
}

bool isNameLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool isNameChar(wchar_t c) {
    return isNameLetter(c) || (c >= L'0' && c <= L'9') || c == L'_';
}

// A character of a variable name as written between square brackets
// ("R$CAL_Site.E").
bool isReferenceChar(wchar_t c) {
    return isNameChar(c) || c == L'$' || c == L'.';
}

// Whether the position lies between square brackets (outside texts in
// double quotes): there a name is a variable's, whatever it holds.
bool insideBrackets(const XCWString& text, int32_t position) {
    // Only characters before the position count: in "[M.P]*x" the bracket opens at 0 and closes at
    // 4, so position 6 is outside, and position 0 itself is outside too. A quote within brackets
    // does not start a text, nor does a bracket within quotes open a reference.
    bool bracket = false;
    bool quoted = false;
    for (int32_t i = 0; i < position; ++i) {
        const wchar_t c = text.charAt(i);
        if (c == L'"' && !bracket)
            quoted = !quoted;
        else if (c == L'[' && !quoted)
            bracket = true;
        else if (c == L']' && !quoted)
            bracket = false;
    }
    return bracket;
}

// The characters [from, to) of the text between two literals.
XCWString framed(const wchar_t* before, const XCWString& text, int32_t from, int32_t to,
                 const wchar_t* after) {
    XCWString part;
    part.assignChars(text.data() + from, to - from);
    XCWString out(before);
    out.append(part);
    out.append(after);
    return out;
}

// What a broken syntax most likely means, from the text around where it
// breaks: a variable written without its square brackets ("Meter.PT*2"
// breaks at the dot, "R$CAL_Site.E" at the '$'), or a name the language does
// not know used as a function ("sqrtt(" breaks at the bracket). Empty when
// neither holds.
XCWString syntaxHint(const XCWString& text, int32_t position) {
    // The position must be a valid index of the text, as formulaSyntaxProblem makes sure. The
    // variable hint is tried before the function hint.
    if (insideBrackets(text, position))
        return XCWString();
    // The run of reference characters is widened to both sides of the break. For "Meter.PT*2",
    // broken at position 5, it spans 0 to 8 and yields '[Meter.PT]'.
    int32_t start = position;
    while (start > 0 && isReferenceChar(text.charAt(start - 1)))
        --start;
    int32_t end = position;
    while (end < text.length() && isReferenceChar(text.charAt(end)))
        ++end;
    const int32_t dot = text.find(L".", start);
    // The dot needs a character on either side within the run; the search may also find a dot
    // beyond the run, which the upper bound rejects. The leading letter keeps a number such as
    // "1.5" from being shown as a variable.
    if (dot > start && dot < end - 1 && isNameLetter(text.charAt(start)))
        return framed(L"a variable is written in square brackets, '[", text, start, end, L"]'");
    if (text.charAt(position) != L'(')
        return XCWString();
    // Spaces between the name and its bracket are skipped, so "sqrtt (2)" gives the same hint as
    // "sqrtt(2)".
    int32_t wordEnd = position;
    while (wordEnd > 0 && text.charAt(wordEnd - 1) == L' ')
        --wordEnd;
    int32_t wordStart = wordEnd;
    while (wordStart > 0 && isNameChar(text.charAt(wordStart - 1)))
        --wordStart;
    // No word stands before the bracket, or it begins with a digit or underscore, as in "2(3)".
    if (wordStart == wordEnd || !isNameLetter(text.charAt(wordStart)))
        return XCWString();
    // The word scan stops at '$' and '.', so one of these just before the word means it is only
    // the tail of a longer reference.
    if (wordStart > 0 && isReferenceChar(text.charAt(wordStart - 1)))
        return XCWString();
    // A word the language knows is not the cause of the break, so no hint is better than a wrong
    // one.
    const XCTokenProducer keywords;
    if (keywords.keywordCode(text.data() + wordStart, wordEnd - wordStart) >= 0)
        return XCWString();
    return framed(L"'", text, wordStart, wordEnd, L"' is no function the formula language knows");
}

} // namespace

// Call it after a failed compile and before the evaluator is reset: it reads the token on which
// compilation stopped, whose position fail() preserves.
XCWString formulaSyntaxProblem(const XCEvaluator& evaluator) {
    const XCWString& text = evaluator.getExpression();
    const int32_t position = evaluator.getCurrentToken().getPosition();
    // Tested first because compile() refuses such a text before reading a token, so the position
    // would mean nothing.
    if (text.length() > XCEvaluator::kMaxFormulaLength)
        return XCWString(L"it is longer than a formula may be");
    if (position < 0 || position >= text.length())
        return XCWString(L"its syntax breaks at its end");
    wchar_t number[16];
    // Positions count from 0 and the message from 1: "Meter.PT*2" breaks at position 5 and reads
    // "character 6, at '.PT*2'".
    std::swprintf(number, sizeof number / sizeof number[0], L"%d", static_cast<int>(position + 1));
    XCWString why(L"its syntax breaks at character ");
    why.append(number);
    why.append(L", at '");
    XCWString shown;
    // With 30 characters and a break at position 10, 20 remain, 16 are shown, and the dots follow
    // because 26 is less than 30.
    const int32_t count =
        text.length() - position < kShownSyntaxChars ? text.length() - position : kShownSyntaxChars;
    shown.assignChars(text.data() + position, count);
    why.append(shown);
    if (position + count < text.length())
        why.append(L"...");
    why.append(L"'");
    const XCWString hint = syntaxHint(text, position);
    if (!hint.isEmpty()) {
        why.append(L": ");
        why.append(hint);
    }
    return why;
}

XCWString formulaCompileProblem(const XCWString& text) {
    XCEvaluator evaluator;
    return compileProblem(evaluator, text, true);
}

// The references are looked at only after a clean compile, when the evaluator holds the whole
// formula.
XCWString formulaTextProblem(const XCWString& text, bool qualifiedReferences) {
    XCEvaluator evaluator;
    const XCWString why = compileProblem(evaluator, text, qualifiedReferences);
    if (!why.isEmpty())
        return why;
    std::vector<XCToken> references;
    evaluator.getPolaca().listVariableReferences(references);
    for (const XCToken& reference : references) {
        // A throwaway variable tests the binding; nothing is read from the device, and the first
        // reference that fails ends the search.
        XCDriverVariable bound;
        bound.setReference(reference.getText());
        if (bound.bind())
            continue;
        XCWString missing(L"no device has the variable '");
        missing.append(reference.getText());
        missing.append(L"'");
        return missing;
    }
    return XCWString();
}

XCWString formulaEvaluationProblem(const XCWString& text, int code) {
    return code == -1 || code == 1 || code == 40 ? formulaTextProblem(text) : XCWString();
}

void reportFormulaProblem(const XCWString& file, const XCWString& owner, const XCWString& formula,
                          const XCWString& why, const wchar_t* consequence) {
    writeProblem(linePrefix(file, owner, formula), why, consequence);
}

void reportSettingProblem(const XCWString& file, const XCWString& owner, const wchar_t* setting,
                          const XCWString& value, const XCWString& why, const wchar_t* consequence) {
    writeProblem(settingPrefix(file, owner, setting, value), why, consequence);
}

void reportOwnerLine(const XCWString& file, const XCWString& owner, const XCWString& text) {
    XCWString line = ownerPrefix(file, owner);
    line.append(text);
    writeLine(line);
}

void reportFormulaWorks(const XCWString& file, const XCWString& owner, const XCWString& formula) {
    XCWString line = linePrefix(file, owner, formula);
    line.append(L" works now");
    writeLine(line);
}

// Only the reason is compared, not the formula or the consequence. Starting from empty, the
// reasons "", "it is empty", "it is empty", "" give no line, a problem line, no line, and "works
// now".
bool FormulaProblemWatch::update(const XCWString& file, const XCWString& owner, const XCWString& formula,
                                 const XCWString& why, const wchar_t* consequence) {
    if (why == m_named)
        return false;
    const bool worked = why.isEmpty();
    m_named = why;
    if (worked)
        reportFormulaWorks(file, owner, formula);
    else
        reportFormulaProblem(file, owner, formula, why, consequence);
    return true;
}

void setFormulaLineSink(FormulaLineSink sink) {
    g_sink.store(sink);
}
