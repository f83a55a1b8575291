#include "drivers/framework/DriverFactoryMap.h"
#include "drivers/framework/DriverTypeEntry.h"
#include "drivers/framework/DriverTypeIndex.h"
#include "drivers/framework/CoreExceptionProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string str(const XCString& s) {
    return std::string(s.data(), static_cast<size_t>(s.length()));
}

TEST(DriverTypeIndex, NamesGiveTheirFixedCodes) {
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"DAZOXEMBEDDED", 0},     {"MAMON", 1},    {"ZUJUS+", 10},     {"NEHOK", 39},
        {"COM_BRIDGE_SETUL", 53}, {"COM_UDP", 69}, {"HIKIS-224", 114}, {"GMODBUSfromVANTREL", 154},
        {"LINENOTU", 159},        {"RIFUK", 180},  {"TUMUD", 182},     {"RSLINEGIMANKIT", 210},
        {"JELES", 244},           {"R$PKC", 245},  {"R$CAL", 246},     {"R$ZONE", 250},
    };
    for (const auto& c : cases)
        EXPECT_EQ(driverTypeIndex(c.name), c.code) << c.name;
}

TEST(DriverTypeIndex, UnknownNamesThrowWithTheName) {
    // Names are exact and case-sensitive.
    for (const char* name : {"mamon", "", "MAMON ", "R$cal", "RIFUK2"}) {
        const ThrownCore t = catchCore([&] { driverTypeIndex(name); });
        ASSERT_TRUE(t.thrown) << name;
        EXPECT_EQ(t.code, 3);
        EXPECT_EQ(t.message, std::string("Driver '") + name + "' not found in the map!");
    }
}

TEST(DriverTypeIndex, CodesGiveTheirNames) {
    EXPECT_EQ(str(driverTypeName(246)), "R$CAL"); // listed twice, one name
    EXPECT_EQ(str(driverTypeName(180)), "RIFUK");
    EXPECT_EQ(str(driverTypeName(0)), "DAZOXEMBEDDED");
    EXPECT_EQ(str(driverTypeName(250)), "R$ZONE");
}

TEST(DriverTypeIndex, CodesWithoutNameThrowWithTheCode) {
    // 65537 would wrap onto code 1 if only the low 16 bits were looked at.
    for (int code : {181, -1, 251, 65535, 65537, -65535}) {
        const ThrownCore t = catchCore([&] { driverTypeName(code); });
        ASSERT_TRUE(t.thrown) << code;
        EXPECT_EQ(t.code, 3);
        EXPECT_EQ(t.message, "Driver with index " + std::to_string(code) + " was not found in the map!");
    }
}

TEST(DriverTypeIndex, EveryCodeAndNameRoundTrips) {
    int named = 0;
    for (int code = 0; code <= 250; ++code) {
        if (code == 181)
            continue;
        EXPECT_EQ(driverTypeIndex(driverTypeName(code)), code) << code;
        ++named;
    }
    EXPECT_EQ(named, 250);
    EXPECT_EQ(getDriverTypeIndexMap().size(), 250u);
    EXPECT_EQ(getDriverTypeNameMap().size(), 250u);
    for (const auto& entry : getDriverTypeIndexMap())
        EXPECT_EQ(str(driverTypeName(driverTypeIndex(entry.first))), str(entry.first));
    // Byte-wise order: upper case before lower case, "$" before letters.
    const auto& map = getDriverTypeIndexMap();
    EXPECT_EQ(str(map.begin()->first), "BABA");
    auto gm = map.find(XCString("GMODBUS"));
    ASSERT_NE(gm, map.end());
    EXPECT_EQ(str(std::next(gm)->first), "GMODBUSfromVANTREL");
}

TEST(DriverTypeIndex, FirstLookUpsFromManyThreadsAgree) {
    // In a fresh process, so that the threads really make the first look-up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<int> wrong(0);
            std::vector<std::thread> threads;
            for (int t = 0; t < 8; ++t)
                threads.emplace_back([&wrong, t] {
                    for (int code = t; code <= 250; code += 3) {
                        if (code == 181)
                            continue;
                        if (driverTypeIndex(driverTypeName(code)) != code)
                            ++wrong;
                    }
                });
            for (auto& th : threads)
                th.join();
            std::exit(wrong == 0 && getDriverTypeNameMap().size() == 250 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

class AllowedDriverListTest : public ::testing::Test {
protected:
    void SetUp() override { clearAllowedDriverList(); }
    void TearDown() override { clearAllowedDriverList(); }
};

TEST_F(AllowedDriverListTest, FilledOnceInOrder) {
    setAllowedDriverList(DriverTypeEntryList());
    EXPECT_TRUE(getAllowedDriverList().empty());

    DriverTypeEntryList list;
    for (const char* name : {"TITO", "MAMON", "R$CAL"})
        list.emplace_back(XCString(name));
    setAllowedDriverList(list);
    std::vector<std::pair<int, std::string>> seen;
    for (const DriverTypeEntry& e : getAllowedDriverList())
        seen.emplace_back(e.code(), str(e.name()));
    const std::vector<std::pair<int, std::string>> expected = {{16, "TITO"}, {1, "MAMON"}, {246, "R$CAL"}};
    EXPECT_EQ(seen, expected);

    DriverTypeEntryList other;
    other.emplace_back(XCString("DETI"));
    const ThrownCore t = catchCore([&] { setAllowedDriverList(other); });
    EXPECT_TRUE(t.thrown);
    EXPECT_EQ(t.code, 0);
    EXPECT_EQ(t.message, "<none>");
    EXPECT_EQ(getAllowedDriverList().size(), 3u);
    // Handing the list its own contents changes nothing either.
    EXPECT_TRUE(catchCore([] { setAllowedDriverList(getAllowedDriverList()); }).thrown);
    EXPECT_EQ(getAllowedDriverList().size(), 3u);
}

TEST_F(AllowedDriverListTest, EntryOfUnknownNameThrows) {
    const ThrownCore t = catchCore([] { DriverTypeEntry e(XCString("NOSUCHTYPE")); });
    EXPECT_TRUE(t.thrown);
    EXPECT_EQ(t.code, 3);
    EXPECT_EQ(t.message, "Driver 'NOSUCHTYPE' not found in the map!");
}

std::vector<std::wstring> g_calls;

XCDriver* recordFirst(const wchar_t* name) {
    g_calls.push_back(std::wstring(L"first:") + name);
    return reinterpret_cast<XCDriver*>(0x10);
}

XCDriver* recordSecond(const wchar_t* name) {
    g_calls.push_back(std::wstring(L"second:") + name);
    return reinterpret_cast<XCDriver*>(0x20);
}

TEST(DriverFactoryMapTest, FirstRegistrationWinsAndUnknownNamesCallNothing) {
    g_calls.clear();
    DriverFactoryMap map;
    registerDriverFactory(map, L"JANON", recordFirst);
    registerDriverFactory(map, L"JANON", recordSecond);
    registerDriverFactory(map, L"HUZIX", recordSecond);

    EXPECT_EQ(createDriverByName(map, L"JANON"), reinterpret_cast<XCDriver*>(0x10));
    EXPECT_EQ(createDriverByName(map, L"HUZIX"), reinterpret_cast<XCDriver*>(0x20));
    EXPECT_EQ(createDriverByName(map, L"janon"), nullptr);
    EXPECT_EQ(createDriverByName(map, L"MAMON"), nullptr);
    const std::vector<std::wstring> expected = {L"first:JANON", L"second:HUZIX"};
    EXPECT_EQ(g_calls, expected);
}

TEST(DriverFactoryMapTest, DestroyedMapComesBackEmpty) {
    // Keep what the program registered, to restore it afterwards.
    const DriverFactoryMap saved = getDriverFactoryMap();
    registerDriverFactory(getDriverFactoryMap(), L"TESTTYPE", recordFirst);
    EXPECT_EQ(getDriverFactoryMap().count(XCWString(L"TESTTYPE")), 1u);
    destroyDriverFactoryMap();
    EXPECT_TRUE(getDriverFactoryMap().empty());
    for (const auto& entry : saved)
        registerDriverFactory(getDriverFactoryMap(), entry.first.data(), entry.second);
}

} // namespace
