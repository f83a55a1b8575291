#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <list>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../drivers/charge_points/ChargePointTestSupport.h"
#include "../drivers/framework/FrameworkTestDrivers.h"
#include "../drivers/remote_engines/RemoteEngineTestSupport.h"
#include "engine/ValueRecord.h"
#include "support/WaitUntil.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/values/XCValueComplexImageBuffer.h"

// The value records of the "values" answers.

namespace {

std::string str(const XCString& s) {
    return s.data();
}
std::wstring str(const XCWString& s) {
    return s.data();
}

// name=value/kind for every record, in order.
XCValue number(double v) {
    XCValue value;
    value.setDouble(v);
    return value;
}

std::vector<std::wstring> describe(const ValueRecordList& records) {
    std::vector<std::wstring> out;
    for (const ValueRecord& r : records) {
        const std::string value = str(r.value);
        out.push_back(str(r.name) + L"=" + std::wstring(value.begin(), value.end()) + L"/" +
                      std::to_wstring(r.kind));
    }
    return out;
}

class ValueRecords : public DriverEventsFixture {
protected:
    void SetUp() override {
        DriverEventsFixture::SetUp();
        boiler.registerName();
        pump.registerName();
    }
    TestDriver boiler{L"BOILER", L"B-1"};
    TestDriver pump{L"PUMP", L"P-1"};
};

} // namespace

TEST(ValueRecord, TextAndKindFollowThePayloadAndTheUnit) {
    XCValueComplexImageBuffer image;
    image.bytes = XCString("iVBORw0KGgo=");
    XCValue imageValue;
    imageValue.setComplex(image);
    XCValue text;
    text.setWString(L"Pump room");
    XCValue accented;
    accented.setWString(L"Caf\u00e9 \u20ac");
    const struct {
        const char* what;
        XCValue value;
        int unit;
        const char* text;
        int kind;
    } cases[] = {
        {"number", number(12.5), 0, "12.500000", ValueRecord::VALUE},
        {"negative number", number(-3.0), 0, "-3.000000", ValueRecord::VALUE},
        // 2024-03-05 07:08:09 UTC as a Unix time.
        {"date", number(1709622489.0), 13, "05032024070809", ValueRecord::VALUE},
        {"date not set", number(0.0), 13, "0.000000", ValueRecord::VALUE},
        {"text", text, 0, "Pump room", ValueRecord::TEXT},
        {"text beyond ASCII is UTF-8", accented, 0, "Caf\xc3\xa9 \xe2\x82\xac", ValueRecord::TEXT},
        {"image", imageValue, 13, "iVBORw0KGgo=", ValueRecord::IMAGE},
    };
    for (const auto& c : cases) {
        VariableInfo info;
        info.unit = c.unit;
        const ValueRecord r = buildValueRecord(XCWString(L"BOILER.V1"), c.value, info);
        EXPECT_EQ(str(r.name), L"BOILER.V1") << c.what;
        EXPECT_EQ(str(r.value), c.text) << c.what;
        EXPECT_EQ(r.kind, c.kind) << c.what;
    }
}

TEST_F(ValueRecords, NamedValuesPerDriverOrPerDevice) {
    setValue(boiler, kCodeV1, 1.5);
    setValue(boiler, kCodeV2, 2.25);
    // PUMP has V1 but has not read it yet.
    const std::list<XCDriver*> drivers = {&boiler, &pump};
    const std::vector<XCWString> names = {XCWString(L"V1"), XCWString(L"BOILER.V2"), XCWString(L"NOSUCH.V1"),
                                          XCWString(L"BOILER.NOSUCH"), XCWString(L"PUMP.V1")};
    const std::vector<std::wstring> expected = {L"BOILER.V1=1.500000/0", L"PUMP.V1=-/0",
                                                L"BOILER.V2=2.250000/0", L"PUMP.V1=-/0"};
    EXPECT_EQ(describe(collectNamedValues(names, drivers)), expected);
    // Every device found by the look-up is handed back, also when it lacks
    // the variable.
    EXPECT_EQ(boiler.releases, 2);
    EXPECT_EQ(pump.releases, 1);
}

TEST_F(ValueRecords, DeviceValuesInNameOrder) {
    setValue(boiler, kCodeV1, 7);
    setValue(boiler, kCodeV2, 8);
    for (bool skipOwnerCheck : {true, false}) {
        const ValueRecordList records =
            collectDeviceValues({XCWString(L"NOSUCH"), XCWString(L"BOILER")}, skipOwnerCheck);
        std::vector<std::wstring> names;
        for (const ValueRecord& r : records)
            names.push_back(str(r.name));
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << skipOwnerCheck;
        const std::vector<std::wstring> all = describe(records);
        EXPECT_NE(std::find(all.begin(), all.end(), L"BOILER.V1=7.000000/0"), all.end()) << skipOwnerCheck;
        EXPECT_NE(std::find(all.begin(), all.end(), L"BOILER.V2=8.000000/0"), all.end()) << skipOwnerCheck;
        for (const std::wstring& name : names)
            EXPECT_EQ(name.compare(0, 7, L"BOILER."), 0) << name;
    }
    // Found by id as well.
    EXPECT_FALSE(collectDeviceValues({XCWString(L"B-1")}, false).empty());
}

// A value that is not valid (never read, or the device went out of reach)
// is "-" whether the answer is by device or by variable; a valid one is its
// number in both.
TEST_F(ValueRecords, NoValueIsTheSameDashByDeviceAndByVariable) {
    const auto find = [](const ValueRecordList& records, const wchar_t* name) {
        for (const ValueRecord& r : records)
            if (str(r.name) == name)
                return str(r.value);
        return std::string("<missing>");
    };
    for (int outOfReach : {0, 18, 34}) {
        SCOPED_TRACE(outOfReach);
        ASSERT_TRUE(boiler.setStatus(1));
        setValue(boiler, kCodeV1, 0.0);
        setValue(boiler, kCodeV2, 4.5);
        if (outOfReach != 0) {
            ASSERT_TRUE(boiler.setStatus(outOfReach));
        }
        const std::string v1 = outOfReach != 0 ? "-" : "0.000000";
        const std::string v2 = outOfReach != 0 ? "-" : "4.500000";
        const ValueRecordList byDevice =
            collectDeviceValues({XCWString(L"BOILER"), XCWString(L"PUMP")}, false);
        const ValueRecordList byVariable = collectNamedValues(
            {XCWString(L"BOILER.V1"), XCWString(L"BOILER.V2"), XCWString(L"PUMP.V1")}, {&boiler, &pump});
        for (const ValueRecordList* records : {&byDevice, &byVariable}) {
            EXPECT_EQ(find(*records, L"BOILER.V1"), v1);
            EXPECT_EQ(find(*records, L"BOILER.V2"), v2);
            EXPECT_EQ(find(*records, L"PUMP.V1"), "-"); // never read
        }
        // The status itself stays a value.
        EXPECT_EQ(find(byDevice, L"BOILER.STATUS"),
                  std::to_string(outOfReach != 0 ? outOfReach : 1) + ".000000");
    }
}

// A central server's mirror of a building rebuilt again and again, as when
// the building's configuration changed, beside readers that never stop: each
// rebuild takes its turn within seconds (new readers wait for it, it waits
// only for the reads already begun), no read meets a table being replaced
// (ASan and ThreadSanitizer would name it), and every read gives each
// mirrored variable, as a read between the rebuilds does. With every use of
// the driver held past its wait the device's values cannot be listed:
// nothing is given and the device is named, not left out as a device
// without variables.
TEST_F(ValueRecords, DeviceValuesOfAMirrorRebuiltBesideThem) {
    RemoteMirroredBuilding building;
    ChargeTestSettings settings(building.peer.folder.at("cfg"));
    ASSERT_TRUE(building.start()) << building.peer.log();
    const auto mirrored = [](const ValueRecordList& records) {
        std::set<std::wstring> out;
        for (const ValueRecord& r : records)
            for (const wchar_t* name : {L"A1.VI1", L"A1.VI2", L"DEV2.VI1"})
                if (str(r.name).find(name) != std::wstring::npos)
                    out.insert(name);
        return out;
    };
    const std::set<std::wstring> before = mirrored(collectDeviceValues({XCWString(L"ENG1")}, true));
    ASSERT_FALSE(before.empty());
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> wrongReads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            while (!stop.load()) {
                XCWString unlisted(L"not yet");
                const bool same =
                    before == mirrored(collectDeviceValues({XCWString(L"ENG1")}, true, &unlisted));
                if (!same || !unlisted.isEmpty())
                    wrongReads.fetch_add(1);
                reads.fetch_add(1);
            }
        });
    // The readers are all at it before the first rebuild.
    ASSERT_TRUE(waitUntil([&] { return reads.load() >= 8; }, 30000));
    double worst = 0;
    for (int rebuild = 0; rebuild < 5; ++rebuild) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(2, building.driver.resynchronizeConfiguration());
        worst =
            std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const int readsBeside = reads.load();
    stop.store(true);
    for (std::thread& t : readers)
        t.join();
    std::cout << "mirror rebuilt 5 times beside 4 readers that never stop: worst " << worst << " s, "
              << readsBeside << " reads\n";
    EXPECT_LT(worst, 5.0);
    EXPECT_EQ(0, wrongReads.load());

    // Every use held by another thread: this thread's read waits in vain.
    std::atomic<bool> held{false};
    std::atomic<bool> giveBack{false};
    std::thread holder([&] {
        building.driver.acquireAllUses();
        held.store(true);
        while (!giveBack.load())
            std::this_thread::yield();
        building.driver.releaseAllUses();
    });
    ASSERT_TRUE(waitUntil([&] { return held.load(); }, 30000));
    XCWString unlisted;
    const ValueRecordList refused =
        collectDeviceValues({XCWString(L"BOILER"), XCWString(L"ENG1")}, true, &unlisted);
    giveBack.store(true);
    holder.join();
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(std::wstring(L"ENG1"), str(unlisted));
}
