#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "datafiles/StdFileLayout.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/XCDriverDevice.h"
#include "engine/XCTelvaroSetup.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "model/tables/XCDriverVars.h"
#include "model/values/XCVSValue.h"
#include "platform/XCHostPath.h"
#include "support/ScratchFolder.h"
#include "support/ShippedDescription.h"

// A meter whose variables cover every aggregation kind. Variable "K<kind>"
// has the code 1000 + kind and is stored under the record code 1000 + kind.
inline const std::vector<int>& meterKinds() {
    static const std::vector<int> kinds = {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 132, 133, 134};
    return kinds;
}

class MeterVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        for (int kind : meterKinds()) {
            std::wstring name = L"K" + std::to_wstring(kind);
            // Kind 132, for example, becomes K132 with 1132 both as its code and as its record
            // code; writeRecords looks its column up by that number.
            addVariable(1000 + kind, name.c_str(), "test", XCVSValue::TypeDOUBLE, kind, 0, 0, 2, 0x7000,
                        1000 + kind);
        }
        return true;
    }
};

class Meter : public XCDriverDevice {
public:
    // The name has to be set before registerName, since references such as "METER.K3" find the
    // device through it. The default of 900 seconds gives 15-minute records.
    explicit Meter(const wchar_t* name, int periodSeconds = 900) : XCDriverDevice(new MeterVars()) {
        setName(name);
        setId(name);
        setSavePeriod(XCTimeSpan(0, 0, 0, periodSeconds, 0, 0));
        registerName();
    }
    const wchar_t* getType() const override { return L"TESTMETER"; }
    bool canSetBaudRate() const override { return false; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    int pollStep(XCDriverConnection*) override { return 2; }
    bool readHistoryFile(HistoryRecordSet& records, const XCDateTime& from, const XCDateTime& to,
                         const wchar_t* path) override {
        XCStdFile file(true);
        if (!file.open(XCWString(path), true))
            return false;
        return fillHistoryRows(records, records.requestedVariables(*this), file, from, to);
    }
};

// A host root with the data folder "/Data/", the event server and a quiet log.
class RecordSetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        XCHostPath::setRoot(scratch.path());
        scratch.write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json", "{\"allowedDrivers\": []}");
        scratch.write("usr/share/telvaro/driverJson/LINENOTU.json", shippedDriverDescription("LINENOTU"));
        setup.reset(new XCTelvaroSetup());
        setup->setDataPath(XCWString(L"/Data/"));
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp, so the event server outlives the setup object.
        setup.reset();
        XCHostPath::resetRoot();
        events.reset();
    }

    // Writes records into the meter's STD file of the month of the first
    // record: the record dates (the end of each stored period) and, per
    // record, the values of the kinds given.
    void writeRecords(const wchar_t* device, const std::vector<int>& kinds,
                      const std::vector<std::pair<XCDateTime, std::vector<double>>>& records) {
        ASSERT_FALSE(records.empty());
        // The first record alone picks the file. A record dated 1 April 00:00 goes to April's file
        // although its period lies in March.
        const XCDateTime month = records.front().first;
        wchar_t path[256];
        // March 2024 for METER gives "/Data/2024/03/METER 03-2024.std".
        std::swprintf(path, 256, L"/Data/%04d/%02d/%ls %02d-%04d.std", month.getYear(), month.getMonth(),
                      device, month.getMonth(), month.getYear());
        XCStdFile file;
        // A file that exists is appended to and keeps its columns; the layout is built from the
        // kinds only when opening fails.
        if (!file.open(XCWString(path), false)) {
            StdFileLayout layout("DrvTest", "Alpha", true);
            for (int kind : kinds)
                layout.addRecordVariable(3, 1000 + kind);
            ASSERT_TRUE(writeStdFile(XCWString(path), layout));
            ASSERT_EQ(1, file.open(XCWString(path), false));
        }
        for (const auto& r : records) {
            ASSERT_TRUE(file.newRecord());
            file.setRecordDouble(file.findRecordVariable(313), r.first.toUnixTime());
            // A record with fewer values than kinds leaves the remaining columns unset.
            for (size_t i = 0; i < kinds.size() && i < r.second.size(); ++i)
                file.setRecordDouble(file.findRecordVariable(1000 + kinds[i]), r.second[i]);
            ASSERT_TRUE(file.appendRecord());
        }
        file.close();
    }

    ScratchFolder scratch;
    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<XCTelvaroSetup> setup;
};
