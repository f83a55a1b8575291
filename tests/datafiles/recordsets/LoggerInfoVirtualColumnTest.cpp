#include <gtest/gtest.h>

#include <string>

#include "datafiles/recordsets/XCLoggerInfo.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVirtualVariable.h"

namespace {

// A virtual column keeps its place among the driver references, loses one
// pair of brackets, and survives a copy of the list with its description.
TEST(LoggerInfoVirtualColumn, VirtualColumnsAreKeptAndCopied) {
    XCLoggerInfo info;
    info.addVariable(XCWString(L"[D.V1]"));
    VariableInfo description;
    description.name = L"Total";
    description.decimals = 1;
    info.addVirtualVariable(XCWString(L"[TOTAL]"), description);
    info.addVirtualVariable(XCWString(), description);
    info.addVariable(XCWString(L"D.V2"));
    ASSERT_EQ(3, info.variableCount());
    EXPECT_EQ(1, info.indexOfVariable(XCWString(L"TOTAL")));

    XCLoggerInfo copy(info);
    ASSERT_EQ(3, copy.variableCount());
    XCVirtualVariable* column = dynamic_cast<XCVirtualVariable*>(copy.variableAt(1));
    ASSERT_NE(column, nullptr);
    VariableInfo out;
    ASSERT_TRUE(column->getInfo(out));
    EXPECT_EQ(std::wstring(L"Total"), std::wstring(out.name));
    EXPECT_EQ(1, out.decimals);
    EXPECT_EQ(2, copy.indexOfVariable(XCWString(L"D.V2")));
}

} // namespace
