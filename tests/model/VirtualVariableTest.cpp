#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVirtualVariable.h"

namespace {

// A column no driver answers for: its own description, the number 0.0 with
// status 0, binding that always succeeds and forcing that changes nothing.
// A copy keeps its description after the caller's texts are gone.
TEST(VirtualVariable, AnswersItsOwnDescriptionAndNoValue) {
    std::unique_ptr<XCVirtualVariable> original(new XCVirtualVariable());
    {
        std::wstring name = L"Share";
        std::string description = "<textStr>share</textStr>";
        VariableInfo info;
        info.name = name.c_str();
        info.description = description.c_str();
        info.type = 0x1008;
        info.decimals = 2;
        original->setInfo(info);
        original->setReference(XCWString(L"ENG:GOBACK@2:D.V"));
        name.assign(L"XXXXX");
        description.assign("YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY");
    }
    XCVirtualVariable copy(*original);
    original.reset();

    VariableInfo out;
    ASSERT_TRUE(copy.getInfo(out));
    EXPECT_EQ(std::wstring(L"Share"), std::wstring(out.name));
    EXPECT_EQ(std::string("<textStr>share</textStr>"), std::string(out.description));
    EXPECT_EQ(0x1008, out.type);
    EXPECT_EQ(2, out.decimals);
    EXPECT_TRUE(copy.isRemoteReference());
    EXPECT_TRUE(copy.isGoBack());

    EXPECT_TRUE(copy.bind());
    EXPECT_FALSE(copy.isBound());
    EXPECT_EQ(0, copy.getStatus());
    XCValue value;
    value.setWString(L"old text");
    EXPECT_TRUE(copy.getValue(value));
    EXPECT_EQ(XCValue::TypeDouble, value.getType());
    EXPECT_EQ(0.0, value.getDouble());
    XCValue forced;
    forced.setDouble(5.0);
    copy.force(forced);
    copy.getValue(value);
    EXPECT_EQ(0.0, value.getDouble());
}

} // namespace
