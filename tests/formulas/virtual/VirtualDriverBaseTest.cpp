#include <gtest/gtest.h>

#include <string>

#include "../../drivers/framework/FrameworkTestDrivers.h"
#include "formulas/virtual/XCDriverVirtualSystemVariables.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"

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
