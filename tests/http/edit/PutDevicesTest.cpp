/*
 * Checks how a variable name in a forcing request becomes an expression for the device meter1: a
 * complete pair of brackets is dropped, and a name that does not belong to the device gives an
 * empty text.
 */
#include <gtest/gtest.h>

#include <string>

#include "http/edit/XCProcessHttpRequestPutDevices.h"

// The prefix compared is the id with its dot, case included, so meter10.VI1 and Meter1.VI1 are
// refused while meter1.a.b keeps its second dot.
TEST(PutDevices, ForceReferenceKeepsOnlyTheDevicesOwnVariables) {
    const struct {
        const wchar_t* name;
        const wchar_t* expression;
    } cases[] = {
        {L"[meter1.VI1]", L"meter1.VI1"},
        {L"meter1.VI1", L"meter1.VI1"},
        {L"[meter2.VI1]", L""},
        {L"VI1", L""},
        {L"[VI1]", L""},
        {L"[]", L""},
        {L"", L""},
        {L"[Meter1.VI1]", L""},
        {L"meter1.a.b", L"meter1.a.b"},
        {L"[meter1.VI1", L""},
        {L"meter10.VI1", L""},
    };
    for (const auto& c : cases) {
        const XCWString got = XCProcessHttpRequestPutDevices::buildForceVariableExpression(
            XCWString(c.name), XCWString(L"meter1"));
        EXPECT_EQ(std::wstring(c.expression), std::wstring(got.data())) << std::wstring(c.name).c_str();
    }
}
