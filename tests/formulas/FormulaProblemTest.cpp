// What the line about a formula that cannot work says of its text alone.

#include <gtest/gtest.h>

#include <string>

#include "formulas/FormulaProblem.h"
#include "support/TestText.h"

namespace {

std::string ascii(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// A variable written without its square brackets, or a function the
// language does not know, is named with the likely mistake; a syntax that
// breaks for another reason keeps the plain place where it breaks.
TEST(FormulaProblem, ABrokenSyntaxNamesTheLikelyMistake) {
    const struct {
        const wchar_t* text;
        const char* why;
    } cases[] = {
        {L"Meter.PT*2", "its syntax breaks at character 6, at '.PT*2': a variable is written in square "
                        "brackets, '[Meter.PT]'"},
        {L"2*Meter.EA",
         "its syntax breaks at character 8, at '.EA': a variable is written in square brackets, "
         "'[Meter.EA]'"},
        {L"R$CAL_Site.E+1", "its syntax breaks at character 2, at '$CAL_Site.E+1': a variable is written in "
                            "square brackets, '[R$CAL_Site.E]'"},
        {L"sqrtt([Meter.V])",
         "its syntax breaks at character 6, at '([Meter.V])': 'sqrtt' is no function the "
         "formula language knows"},
        {L"1+ maxx (2,3)", "its syntax breaks at character 9, at '(2,3)': 'maxx' is no function the formula "
                           "language knows"},
        // Without a bracket after it, an unknown name keeps its own reason.
        {L"PT*2", "'PT' is no function, and a variable is written in square brackets"},
        // Nothing to add.
        {L"[Meter.V]*/2", "its syntax breaks at character 11, at '/2'"},
        {L"[Meter.V] (2)", "its syntax breaks at character 11, at '(2)'"},
        {L"1.5.2", "its syntax breaks at character 4, at '.2'"},
        {L"sqrt([Meter.V]", "its syntax breaks at its end"},
        {L"\"a.b\" x.y",
         "its syntax breaks at character 7, at 'x.y': a variable is written in square brackets, "
         "'[x.y]'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.why, ascii(w(formulaCompileProblem(XCWString(c.text))))) << ascii(c.text);
}

} // namespace
