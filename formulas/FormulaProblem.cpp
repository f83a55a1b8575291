#include "formulas/FormulaProblem.h"

#include <atomic>
#include <cwchar>
#include <vector>

#include "drivers/framework/XCDriverVariable.h"
#include "formulas/XCEvaluator.h"
#include "formulas/XCToken.h"
#include "foundation/sys/logMessage.h"

namespace {

// How much of the text from where the syntax breaks a line shows.
const int32_t kShownSyntaxChars = 16;

std::atomic<FormulaLineSink> g_sink{nullptr};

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
    bool blank = true;
    for (int32_t i = 0; blank && i < text.length(); ++i)
        blank = text.charAt(i) == L' ';
    if (blank)
        return XCWString(L"it is empty");
    evaluator.setAllowQualifiedReferences(qualifiedReferences);
    evaluator.setExpression(text);
    if (evaluator.compile() == -1)
        return formulaSyntaxProblem(evaluator);
    std::vector<XCWString> names;
    evaluator.getPolaca().collectFormulaNames(names);
    if (names.empty())
        return XCWString();
    XCWString why(L"'");
    why.append(names.front());
    why.append(L"' is no function, and a variable is written in square brackets");
    return why;
}

} // namespace

XCWString formulaSyntaxProblem(const XCEvaluator& evaluator) {
    const XCWString& text = evaluator.getExpression();
    const int32_t position = evaluator.getCurrentToken().getPosition();
    if (text.length() > XCEvaluator::kMaxFormulaLength)
        return XCWString(L"it is longer than a formula may be");
    if (position < 0 || position >= text.length())
        return XCWString(L"its syntax breaks at its end");
    wchar_t number[16];
    std::swprintf(number, sizeof number / sizeof number[0], L"%d", static_cast<int>(position + 1));
    XCWString why(L"its syntax breaks at character ");
    why.append(number);
    why.append(L", at '");
    XCWString shown;
    const int32_t count =
        text.length() - position < kShownSyntaxChars ? text.length() - position : kShownSyntaxChars;
    shown.assignChars(text.data() + position, count);
    why.append(shown);
    if (position + count < text.length())
        why.append(L"...");
    why.append(L"'");
    return why;
}

XCWString formulaCompileProblem(const XCWString& text) {
    XCEvaluator evaluator;
    return compileProblem(evaluator, text, true);
}

XCWString formulaTextProblem(const XCWString& text, bool qualifiedReferences) {
    XCEvaluator evaluator;
    const XCWString why = compileProblem(evaluator, text, qualifiedReferences);
    if (!why.isEmpty())
        return why;
    std::vector<XCToken> references;
    evaluator.getPolaca().listVariableReferences(references);
    for (const XCToken& reference : references) {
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
