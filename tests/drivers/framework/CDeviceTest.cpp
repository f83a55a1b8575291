/*
 * Checks how a CDevice cuts its id and name at the last dot, and how refresh completes one from
 * the other through the register of drivers. A RegisterReader with an id and a name stands in the
 * register, and each device is looked up by its id first, then by its name.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../lines/LinePeers.h"
#include "drivers/framework/CDevice.h"

namespace {

std::string narrowText(const XCWString& text) {
    std::string out;
    for (int32_t i = 0; i < text.length(); ++i)
        out += static_cast<char>(text.data()[i]);
    return out;
}

} // namespace

TEST(CDevice, TailsAreThePartAfterTheLastDot) {
    // Without a dot the whole text is the tail, and a dot at the end leaves an empty one.
    const struct {
        const wchar_t* text;
        const char* tail;
    } cases[] = {{L"line1.7", "7"}, {L"meter", "meter"}, {L"a.b.c", "c"},
                 {L"", ""},         {L"ends.", ""},      {L".x", "x"}};
    for (const auto& c : cases) {
        CDevice device;
        device.setId(c.text);
        device.setName(c.text);
        EXPECT_EQ(c.tail, narrowText(device.getIdTail())) << narrowText(XCWString(c.text));
        EXPECT_EQ(c.tail, narrowText(device.getNameTail()));
        EXPECT_EQ(narrowText(XCWString(c.text)), narrowText(device.getId()));
    }
    CDevice device;
    device.setId(L"a.b");
    device.setName(L"c.d");
    device.clear();
    EXPECT_TRUE(device.getId().isEmpty() && device.getIdTail().isEmpty());
    EXPECT_TRUE(device.getName().isEmpty() && device.getNameTail().isEmpty());
}

TEST(CDevice, RefreshTakesTheRegisteredDriversIdAndName) {
    RegisterReader driver(L"Charger.2");
    driver.setId(L"ID-77");
    driver.registerName();

    // Found by id: the name follows the driver's.
    CDevice byId;
    byId.setId(L"ID-77");
    byId.setName(L"old");
    byId.refresh();
    EXPECT_EQ("Charger.2", narrowText(byId.getName()));
    // The tail has to be cut again with the new name: a kept one would still read "old", which has
    // no dot.
    EXPECT_EQ("2", narrowText(byId.getNameTail()));

    // Found by name when the id finds nothing.
    CDevice byName;
    byName.setId(L"gone");
    byName.setName(L"Charger.2");
    byName.refresh();
    EXPECT_EQ("ID-77", narrowText(byName.getId()));

    // Nothing found: nothing changes.
    CDevice none;
    // A failed lookup must not blank the device's own texts.
    none.setId(L"nobody");
    none.setName(L"nothing");
    none.refresh();
    EXPECT_EQ("nobody", narrowText(none.getId()));
    EXPECT_EQ("nothing", narrowText(none.getName()));
}
