/*
 * Checks what virtual drivers share: cutting a display name from a driver name, writing the client
 * description, and adding event variables to a variable table. Each test builds its own driver or
 * table. The description test calls the XCDriverVirtual method by its qualified name, which
 * bypasses virtual dispatch, so the base version runs even if the concrete driver overrides it.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../drivers/framework/FrameworkTestDrivers.h"
#include "formulas/virtual/XCDriverVirtualSystemVariables.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVarsVirtual.h"
#include "model/variables/XCVSVariable.h"
#include "foundation/xml/XmlNode.h"

// Only the first underscore splits, so "R$DISC_a_b" gives "a_b". A name without one, or with it in
// front as in "_lead", comes back whole, while "R$CAL_" leaves an empty text.
TEST(VirtualDriverBase, DisplayNameIsThePartAfterTheFirstUnderscore) {
    const struct {
        const wchar_t* name;
        const wchar_t* shown;
    } cases[] = {{L"R$CAL_Heating", L"Heating"}, {L"R$SYS", L"R$SYS"},    {L"R$CAL_", L""},
                 {L"_lead", L"_lead"},           {L"R$DISC_a_b", L"a_b"}, {L"", L""}};
    for (const auto& c : cases)
        EXPECT_TRUE(XCDriverVirtual::displayName(XCWString(c.name)) == XCWString(c.shown))
            << std::wstring(c.name).size();
}

TEST(VirtualDriverBase, ClientDescriptionIsDiscriminableWithItsDefault) {
    XCDriverVirtualSystemVariables driver;
    const uint32_t flags[2] = {0, 0};
    {
        XmlDocument document;
        XmlNode* node = document.createRoot(L"device");
        driver.XCDriverVirtual::writeClientDescription(node, nullptr, flags);
        XCWString text;
        node->getChildText(text, L"discriminable", L"");
        EXPECT_TRUE(text == XCWString(L"T"));
        // Until a default is set the element is missing altogether, not merely empty.
        EXPECT_EQ(node->findNode(L"defaultDiscriminator"), nullptr);
        node->getChildText(text, L"text/textStr", L"");
        EXPECT_TRUE(text == XCWString(L"R$SYS"));
    }
    driver.setDefaultDiscriminator(L"R$DISC_tariff");
    XmlDocument document;
    XmlNode* node = document.createRoot(L"device");
    driver.XCDriverVirtual::writeClientDescription(node, nullptr, flags);
    XCWString text;
    node->getChildText(text, L"defaultDiscriminator", L"");
    EXPECT_TRUE(text == XCWString(L"R$DISC_tariff"));
}

TEST(VirtualDriverBase, EventStateVariablesCarryTheirCodesAndFlags) {
    XCDriverVarsVirtual table;
    ASSERT_TRUE(table.createVariables());
    EXPECT_TRUE(table.addEventStateVariables());
    EXPECT_TRUE(table.addEventAckVariable());
    const struct {
        uint32_t code;
        const wchar_t* name;
        int32_t decimals;
    } rows[] = {{2, L"CACT", 0}, {3, L"CDIS", 0}, {4, L"CACK", 0}, {5, L"CTIM", 3}};
    for (const auto& row : rows) {
        XCVSVariable* variable = table.findVariable(row.code);
        ASSERT_NE(variable, nullptr) << row.code;
        EXPECT_TRUE(variable->getName() == XCWString(row.name)) << row.code;
        uint64_t flags = 0;
        variable->getFlags(flags);
        // Exactly bits 5 and 6 are set, 32 + 64 = 96; a further flag would fail the comparison
        // too.
        EXPECT_EQ(flags, (uint64_t{1} << 5) | (uint64_t{1} << 6)) << row.code;
        EXPECT_EQ(variable->getDisplayDecimals(), row.decimals) << row.code;
    }
}
