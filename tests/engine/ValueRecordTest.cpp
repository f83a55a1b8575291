#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../drivers/charge_points/ChargePointTestSupport.h"
#include "../drivers/framework/FrameworkTestDrivers.h"
#include "../drivers/remote_engines/RemoteEngineTestSupport.h"
#include "engine/ValueRecord.h"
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

// A central server's mirror of a building read while the remote engine
// rebuilds its table again and again, as when the building's configuration
// changed: no read meets a table being replaced (ASan and ThreadSanitizer
// would name it), and every read gives each mirrored variable, as a read
// between the rebuilds does. With every use of the driver held past its
// wait the device's values cannot be listed: nothing is given and the
// device is named, not left out as a device without variables.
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
    std::atomic<int> rebuilds{0};
    std::thread rebuilder([&] {
        while (!stop.load())
            if (building.driver.resynchronizeConfiguration() == 2)
                rebuilds.fetch_add(1);
    });
    // Reads until the mirror was rebuilt a few times beside them (a ceiling
    // of reads only a hang reaches).
    for (int pass = 0; rebuilds.load() < 5 && pass < 1000000; ++pass) {
        XCWString unlisted(L"not yet");
        EXPECT_EQ(before, mirrored(collectDeviceValues({XCWString(L"ENG1")}, true, &unlisted)));
        EXPECT_TRUE(unlisted.isEmpty());
    }
    stop.store(true);
    rebuilder.join();
    EXPECT_GE(rebuilds.load(), 5);

    building.driver.acquireAllUses();
    XCWString unlisted;
    const ValueRecordList held =
        collectDeviceValues({XCWString(L"BOILER"), XCWString(L"ENG1")}, true, &unlisted);
    building.driver.releaseAllUses();
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(std::wstring(L"ENG1"), str(unlisted));
}
