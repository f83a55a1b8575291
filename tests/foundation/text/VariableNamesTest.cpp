#include "foundation/text/VariableNames.h"

#include <gtest/gtest.h>

namespace {

TEST(VariableNames, SplitAtDot) {
    struct Case {
        const wchar_t* name;
        bool atLast;
        const wchar_t* head;
        const wchar_t* tail;
    } cases[] = {
        {L"dev1.VAR.X", false, L"dev1", L"VAR.X"},
        {L"dev1.VAR.X", true, L"dev1.VAR", L"X"},
        {L"VAR", false, L"", L"VAR"},
        {L"VAR", true, L"", L"VAR"},
        {L".V", false, L"", L"V"},
        {L"dev.", true, L"dev", L""},
        {L"", false, L"", L""},
        // An event's variables device is named by the event, dots and all.
        {L"R$EVE_Current above 4.8 A.STATUS", false, L"R$EVE_Current above 4.8 A", L"STATUS"},
        {L"R$EVE_High.STATUS", false, L"R$EVE_High", L"STATUS"},
        {L"ENG1.R$EVE_Current above 4.8 A.STATUS", false, L"ENG1", L"R$EVE_Current above 4.8 A.STATUS"},
    };
    for (const auto& c : cases) {
        XCWString head(L"old head"), tail(L"old tail");
        splitAtDot(XCWString(c.name), head, tail, c.atLast);
        EXPECT_STREQ(head.data(), c.head) << c.name << " atLast " << c.atLast;
        EXPECT_STREQ(tail.data(), c.tail) << c.name << " atLast " << c.atLast;

        // The source may be one of the outputs.
        XCWString same(c.name), other;
        splitAtDot(same, same, other, c.atLast);
        EXPECT_STREQ(same.data(), c.head) << c.name;
        EXPECT_STREQ(other.data(), c.tail) << c.name;
    }
}

TEST(VariableNames, SplitAtLastDotGivesOutputsTheSmallGrowthPolicy) {
    XCWString head, tail;
    splitAtLastDot(XCWString(L"a.b.c"), head, tail);
    EXPECT_STREQ(head.data(), L"a.b");
    EXPECT_STREQ(tail.data(), L"c");
    EXPECT_EQ(head.growthPolicy(), XCWString::GrowthSmall);
    EXPECT_EQ(tail.growthPolicy(), XCWString::GrowthSmall);
}

TEST(VariableNames, SplitQualifiedVariableName) {
    struct Case {
        const wchar_t* name;
        bool atLast;
        const wchar_t* scope;
        const wchar_t* qualifier;
        const wchar_t* device;
        const wchar_t* variable;
    } cases[] = {
        {L"site@north:dev1.V", false, L"site", L"north", L"dev1", L"V"},
        {L"site:dev1.V", false, L"site", L"", L"dev1", L"V"},
        {L"dev1.V", false, L"", L"", L"dev1", L"V"},
        {L"dev1.A.B", true, L"", L"", L"dev1.A", L"B"},
        {L"s@q:dev1.A.B", false, L"s", L"q", L"dev1", L"A.B"},
        {L"s@q:dev1.A.B", true, L"s", L"q", L"dev1.A", L"B"},
        {L"a@b@c:d.e", false, L"a@b", L"c", L"d", L"e"},  // last "@"
        {L"x:y:dev.V", false, L"x:y", L"", L"dev", L"V"}, // last ":"
        {L"site:V", false, L"site", L"", L"", L"V"},
    };
    for (const auto& c : cases) {
        XCWString scope(L"s0"), qualifier(L"q0"), device(L"d0"), variable(L"v0");
        splitQualifiedVariableName(XCWString(c.name), scope, qualifier, device, variable, c.atLast);
        EXPECT_STREQ(scope.data(), c.scope) << c.name;
        EXPECT_STREQ(qualifier.data(), c.qualifier) << c.name;
        EXPECT_STREQ(device.data(), c.device) << c.name;
        EXPECT_STREQ(variable.data(), c.variable) << c.name;
    }
}

TEST(VariableNames, SplitGoBackVariableName) {
    struct Case {
        const wchar_t* name;
        const wchar_t* scope;
        const wchar_t* qualifier;
        const wchar_t* goBack;
        const wchar_t* argument;
        const wchar_t* device;
        const wchar_t* variable;
    } cases[] = {
        {L"GOBACK@3:dev1.V", L"", L"", L"GOBACK", L"3", L"dev1", L"V"},
        {L"site:GOBACK@3:dev1.V", L"site", L"", L"GOBACK", L"3", L"dev1", L"V"},
        {L"site@north:GOBACK@3:dev1.V", L"site", L"north", L"GOBACK", L"3", L"dev1", L"V"},
        {L"site:abc:dev1.V", L"site", L"", L"Empty", L"", L"dev1", L"V"},
        {L"site@north:dev1.V", L"site", L"north", L"", L"", L"dev1", L"V"},
        {L"site:dev1.V", L"site", L"", L"", L"", L"dev1", L"V"},
        {L"dev1.V.X", L"", L"", L"", L"", L"dev1", L"V.X"}, // first "."
        {L"goback@3:dev1.V", L"goback", L"3", L"", L"", L"dev1", L"V"},
    };
    for (const auto& c : cases) {
        XCWString scope(L"s0"), qualifier(L"q0"), goBack(L"g0"), argument(L"a0"), device(L"d0"),
            variable(L"v0");
        splitGoBackVariableName(XCWString(c.name), scope, qualifier, goBack, argument, device, variable);
        EXPECT_STREQ(scope.data(), c.scope) << c.name;
        EXPECT_STREQ(qualifier.data(), c.qualifier) << c.name;
        EXPECT_STREQ(goBack.data(), c.goBack) << c.name;
        EXPECT_STREQ(argument.data(), c.argument) << c.name;
        EXPECT_STREQ(device.data(), c.device) << c.name;
        EXPECT_STREQ(variable.data(), c.variable) << c.name;
    }
}

TEST(VariableNames, SplitVariablePrefix) {
    struct Case {
        const wchar_t* name;
        const wchar_t* prefix;
        const wchar_t* rest;
    } cases[] = {
        {L"R$CAL.TEMP", L"R$CAL", L"TEMP"},
        {L"R$EVE_alarms", L"R$EVE", L"alarms"},
        {L"R$PKC.P1", L"R$PKC", L"P1"},
        {L"R$DISC.Tariffs", L"R$DISC", L"Tariffs"},
        {L"R$ZONE.North", L"R$ZONE", L"North"},
        {L"R$CAL", L"R$CAL", L""},
        {L"dev1.V", L"", L"dev1.V"},
        {L"R$XYZ.V", L"", L""},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        XCWString prefix(L"p0"), rest(L"r0");
        splitVariablePrefix(XCWString(c.name), prefix, rest);
        EXPECT_STREQ(prefix.data(), c.prefix) << c.name;
        EXPECT_STREQ(rest.data(), c.rest) << c.name;
    }
}

TEST(VariableNames, JoinedNamesSplitBackIntoTheirParts) {
    struct Case {
        const wchar_t* scope;
        const wchar_t* qualifier;
        const wchar_t* argument;
        const wchar_t* device;
        const wchar_t* variable;
        const wchar_t* qualified;
        const wchar_t* goBackName;
    } cases[] = {
        {L"site", L"north", L"", L"dev1", L"V", L"site@north:dev1.V", L"site@north:dev1.V"},
        {L"site", L"", L"3", L"dev1", L"V", L"site:dev1.V", L"site:GOBACK@3:dev1.V"},
        {L"site", L"north", L"3", L"dev1", L"V", L"site@north:dev1.V", L"site@north:GOBACK@3:dev1.V"},
        {L"", L"", L"3", L"dev1", L"V", L"dev1.V", L"GOBACK@3:dev1.V"},
        {L"", L"", L"", L"", L"V", L".V", L".V"},
    };
    for (const auto& c : cases) {
        XCWString out(L"old");
        EXPECT_STREQ(joinQualifiedVariableName(XCWString(c.scope), XCWString(c.qualifier),
                                               XCWString(c.device), XCWString(c.variable), out)
                         .data(),
                     c.qualified);
        XCWString scope, qualifier, goBack, argument, device, variable;
        splitQualifiedVariableName(out, scope, qualifier, device, variable, false);
        EXPECT_STREQ(scope.data(), c.scope) << c.qualified;
        EXPECT_STREQ(qualifier.data(), c.qualifier) << c.qualified;
        EXPECT_STREQ(device.data(), c.device) << c.qualified;
        EXPECT_STREQ(variable.data(), c.variable) << c.qualified;

        joinGoBackVariableName(XCWString(c.scope), XCWString(c.qualifier), XCWString(c.argument),
                               XCWString(c.device), XCWString(c.variable), out);
        EXPECT_STREQ(out.data(), c.goBackName);
        splitGoBackVariableName(out, scope, qualifier, goBack, argument, device, variable);
        EXPECT_STREQ(scope.data(), c.scope) << c.goBackName;
        EXPECT_STREQ(qualifier.data(), c.qualifier) << c.goBackName;
        EXPECT_STREQ(goBack.data(), *c.argument ? L"GOBACK" : L"") << c.goBackName;
        EXPECT_STREQ(argument.data(), c.argument) << c.goBackName;
        EXPECT_STREQ(device.data(), c.device) << c.goBackName;
        EXPECT_STREQ(variable.data(), c.variable) << c.goBackName;
    }
}

TEST(VariableNames, QualifierWithoutScopeIsLeftOut) {
    XCWString out;
    joinQualifiedVariableName(XCWString(L""), XCWString(L"north"), XCWString(L"dev1"), XCWString(L"V"), out);
    EXPECT_STREQ(out.data(), L"dev1.V");
    joinGoBackVariableName(XCWString(L""), XCWString(L"north"), XCWString(L""), XCWString(L"dev1"),
                           XCWString(L"V"), out);
    EXPECT_STREQ(out.data(), L"dev1.V");
}

TEST(VariableNames, JoinDottedAndWithUnderscore) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        const wchar_t* dotted;
        const wchar_t* underscored;
    } cases[] = {
        {L"a", L"b", L"a.b", L"a_b"},
        {L"", L"b", L".b", L"b"},
        {L"a", L"", L"a.", L"a_"},
    };
    for (const auto& c : cases) {
        XCWString out(L"old");
        joinDotted(XCWString(c.a), XCWString(c.b), out);
        EXPECT_STREQ(out.data(), c.dotted);
        joinWithUnderscore(XCWString(c.a), XCWString(c.b), out);
        EXPECT_STREQ(out.data(), c.underscored);
    }
    // The output may be one of the inputs.
    XCWString a(L"x");
    joinWithUnderscore(a, XCWString(L"y"), a);
    EXPECT_STREQ(a.data(), L"x_y");
    joinDotted(a, a, a);
    EXPECT_STREQ(a.data(), L"x_y.x_y");
}

} // namespace
