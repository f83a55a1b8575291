#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../panel_analysers/AnalyserLoadedRows.h"
#include "drivers/framework/ModelRegistry.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"

// A compact analyser's history read through a record set, over monthly
// "DrvREDOX"-style files written by the independent writer of
// tests/peers/std_file.py: the driver of the type (named "Panel", store
// period 900 s) and its files in a data folder.

// The packed record date of the minute (year base 2000).
inline unsigned long compactPacked(int year, int month, int day, int hour, int minute) {
    return static_cast<unsigned long>(
        packTimestamp(XCDateTime(year, month, day, hour, minute, 0, 0, 0).toUnixTime(), 2000));
}

// Whole numbers as integers (the writer packs dates and integer types from
// them), others with their thousandths.
inline std::string compactHistoryJsonNumber(double value) {
    char text[48];
    if (value == static_cast<double>(static_cast<long long>(value)))
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    else
        std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

template <class Driver> class CompactHistoryTest : public ::testing::Test {
protected:
    // The type's name, the STD file's name and its header items (JSON
    // pairs of code word and value).
    CompactHistoryTest(const char* type, const char* fileName, const char* headerItems)
        : typeName(type), stdName(fileName), header(headerItems) {}
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        data.reset(new DataFolder());
        const DriverTypeRegistration* type = modelRegistry().byName(typeName);
        ASSERT_TRUE(type && type->device.create);
        driver.reset(static_cast<Driver*>(type->device.create(type->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"R1");
        e->setChildText(L"name", L"Panel");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"900");
        ASSERT_EQ(1, driver->loadConfig(e));
        driver->registerName();
    }
    void TearDown() override {
        driver.reset();
        data.reset();
        events.reset();
    }
    // The code word of a stored variable: its type bits and record code.
    unsigned word(const wchar_t* name) {
        XCVSStoreInfo* store = driver->findVariable(name)->getStoreInfo();
        EXPECT_NE(nullptr, store) << "not stored";
        return store ? static_cast<unsigned>(store->getStoreType() | store->getStoreCode()) : 0u;
    }
    // Writes the month's file with the header items and the given record
    // codes after the date, one row per record.
    void writeCompactMonth(int year, int month, const std::vector<unsigned>& codes,
                           const std::vector<std::vector<double>>& rows) {
        wchar_t path[1024];
        path[0] = 0;
        driver->getDataFilePath(path, 1024, XCDateTime(year, month, 1, 0, 0, 0, 0, 0), 0);
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        const std::string host = XCHostPath::map(narrow.data());
        std::filesystem::create_directories(host.substr(0, host.rfind('/')));
        std::string json = std::string("{\"name\":\"") + stdName + "\",\"version\":\"Alpha\",\"header\":[" +
                           header + "],\"records\":{\"codes\":[4409";
        for (unsigned code : codes)
            json += "," + std::to_string(code);
        json += "],\"rows\":[";
        for (size_t i = 0; i < rows.size(); ++i) {
            json += i ? ",[" : "[";
            for (size_t k = 0; k < rows[i].size(); ++k)
                json += (k ? "," : "") + compactHistoryJsonNumber(rows[i][k]);
            json += "]";
        }
        json += "]}}";
        ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
        ASSERT_EQ(0, r.exitCode) << r.output;
    }
    AnalyserLoadedRows loadRows(const std::vector<std::wstring>& names, const XCDateTime& from,
                                const XCDateTime& to) {
        std::vector<std::wstring> columns;
        for (const std::wstring& n : names)
            columns.push_back(L"Panel." + n);
        return AnalyserLoadedRows(columns, from, to);
    }

    const char* typeName;
    const char* stdName;
    const char* header;
    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<DataFolder> data;
    std::unique_ptr<Driver> driver;
};
