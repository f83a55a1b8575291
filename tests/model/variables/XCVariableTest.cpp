/*
 * Checks how a variable reference is taken apart by splitGoBackVariableName, which fills six
 * strings, and by XCDriverVariable, which keeps the text and answers two flags from it. One table
 * drives both: in its rows a reference is remote exactly when the engine part is filled, and goes
 * back only when the keyword is GOBACK and the count starts with a number above zero. A second
 * test gives one object several texts in turn, since setReference must replace the flags along
 * with the text.
 */
#include "drivers/framework/XCDriverVariable.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/text/VariableNames.h"

namespace {

// Cuts each wide character down to a char, which keeps the text intact only for ASCII, as used in
// these tables.
std::string narrow(const XCWString& text) {
    return std::string(text.data(), text.data() + text.length());
}

// The first dot divides device from variable, so DEV.A.B gives DEV and A.B, and V1 without a dot
// is all variable. A middle word other than GOBACK comes back as the keyword "Empty", as in
// ENG:X:DEV.V1.
TEST(VariableReference, EveryReferenceFormGivesItsPartsAndFlags) {
    const struct {
        const wchar_t* text;
        const char *device, *variable, *engine, *qualifier, *keyword, *count;
        bool remote, goBack;
    } cases[] = {
        {L"DEV.V1", "DEV", "V1", "", "", "", "", false, false},
        {L"DEV.A.B", "DEV", "A.B", "", "", "", "", false, false},
        {L"V1", "", "V1", "", "", "", "", false, false},
        {L"ENG:DEV.V1", "DEV", "V1", "ENG", "", "", "", true, false},
        {L"ENG@3:DEV.V1", "DEV", "V1", "ENG", "3", "", "", true, false},
        {L"GOBACK@1:DEV.V1", "DEV", "V1", "", "", "GOBACK", "1", false, true},
        {L"GOBACK@0:DEV.V1", "DEV", "V1", "", "", "GOBACK", "0", false, false},
        {L"ENG:GOBACK@2:DEV.V1", "DEV", "V1", "ENG", "", "GOBACK", "2", true, true},
        {L"ENG:X:DEV.V1", "DEV", "V1", "ENG", "", "Empty", "", true, false},
        {L"ENG@N:GOBACK@12:DEV.V1", "DEV", "V1", "ENG", "N", "GOBACK", "12", true, true},
        // The count is read by its leading decimal digits.
        {L"GOBACK@2x:DEV.V1", "DEV", "V1", "", "", "GOBACK", "2x", false, true},
        {L"GOBACK@x2:DEV.V1", "DEV", "V1", "", "", "GOBACK", "x2", false, false},
        {L"GOBACK@-1:DEV.V1", "DEV", "V1", "", "", "GOBACK", "-1", false, false},
        {L"ENG:GOBACK@:DEV.V1", "DEV", "V1", "ENG", "", "GOBACK", "", true, false},
        // The keyword is case-sensitive: another word before "@" is an engine.
        {L"goback@2:DEV.V1", "DEV", "V1", "goback", "2", "", "", true, false},
        // A qualifier alone names no engine.
        {L"@3:DEV.V1", "DEV", "V1", "", "3", "", "", false, false},
        {L"", "", "", "", "", "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(XCWString(c.text)));
        XCWString engine, qualifier, keyword, count, device, variable;
        // The arguments start with the engine, the table's columns with the device; all six are
        // strings, so a swap would still compile.
        splitGoBackVariableName(XCWString(c.text), engine, qualifier, keyword, count, device, variable);
        EXPECT_EQ(narrow(device), c.device);
        EXPECT_EQ(narrow(variable), c.variable);
        EXPECT_EQ(narrow(engine), c.engine);
        EXPECT_EQ(narrow(qualifier), c.qualifier);
        EXPECT_EQ(narrow(keyword), c.keyword);
        EXPECT_EQ(narrow(count), c.count);

        XCDriverVariable reference;
        reference.setReference(XCWString(c.text));
        EXPECT_EQ(narrow(reference.getReference()), narrow(XCWString(c.text)));
        EXPECT_EQ(reference.isRemoteReference(), c.remote);
        EXPECT_EQ(reference.isGoBack(), c.goBack);
        // Setting the text alone binds nothing.
        EXPECT_FALSE(reference.isBound());

        const XCDriverVariable copy(reference);
        EXPECT_EQ(narrow(copy.getReference()), narrow(reference.getReference()));
        EXPECT_EQ(copy.isRemoteReference(), c.remote);
        EXPECT_EQ(copy.isGoBack(), c.goBack);
    }
}

TEST(VariableReference, AReusedReferenceKeepsNoFlagOfAnEarlierText) {
    XCDriverVariable reference;
    const struct {
        const wchar_t* text;
        bool remote, goBack;
    } sequence[] = {
        {L"ENG:GOBACK@2:DEV.V1", true, true}, {L"DEV.V1", false, false},
        {L"GOBACK@1:DEV.V1", false, true},    {L"ENG:DEV.V1", true, false},
        {L"GOBACK@0:DEV.V1", false, false},
    };
    // The order makes each flag fall and rise again: the first text sets both, DEV.V1 must clear
    // both, and the next two set one each.
    for (const auto& step : sequence) {
        reference.setReference(XCWString(step.text));
        EXPECT_EQ(reference.isRemoteReference(), step.remote) << narrow(XCWString(step.text));
        EXPECT_EQ(reference.isGoBack(), step.goBack) << narrow(XCWString(step.text));
    }
}

} // namespace
