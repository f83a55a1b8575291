#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/framework/XCDriver.h"
#include "foundation/sys/WidePath.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/PackedTimestamp.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"

// A month's STD file of a driver written by the independent writer of
// tests/peers/std_file.py: the file name and version "Alpha", the header
// items ([code, value] pairs as JSON), the record date (code 0x1139) and
// the record codes, one row of values per record (the date first, packed;
// NaN for a value the record lacks);
// the month file of another data-file kind (1 the evq file) when given.

inline unsigned long stdMonthPackedDate(int year, int month, int day, int hour, int minute) {
    return static_cast<unsigned long>(
        packTimestamp(XCDateTime(year, month, day, hour, minute, 0, 0, 0).toUnixTime(), 2000));
}

inline void writeStdMonth(XCDriver& driver, int year, int month, const std::string& name,
                          const std::string& headerJson, const std::vector<unsigned>& codes,
                          const std::vector<std::vector<double>>& rows, unsigned kind = 0) {
    wchar_t path[1024];
    path[0] = 0;
    driver.getDataFilePath(path, 1024, XCDateTime(year, month, 1, 0, 0, 0, 0, 0), kind);
    XCString narrow;
    wideToUtf8(narrow, XCWString(path));
    const std::string host = XCHostPath::map(narrow.data());
    std::filesystem::create_directories(host.substr(0, host.rfind('/')));
    std::string json = "{\"name\":\"" + name + "\",\"version\":\"Alpha\",\"header\":" + headerJson +
                       ",\"records\":{\"codes\":[4409";
    for (unsigned code : codes)
        json += "," + std::to_string(code);
    json += "],\"rows\":[";
    for (size_t i = 0; i < rows.size(); ++i) {
        json += i ? ",[" : "[";
        for (size_t k = 0; k < rows[i].size(); ++k) {
            char text[48];
            const double v = rows[i][k];
            // A value that is not a number is the field's no-value mark.
            if (std::isnan(v))
                std::snprintf(text, sizeof text, "NaN");
            else if (v == static_cast<double>(static_cast<long long>(v)))
                std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
            else
                std::snprintf(text, sizeof text, "%.6f", v);
            json += (k ? "," : "") + std::string(text);
        }
        json += "]";
    }
    json += "]}}";
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
    ASSERT_EQ(0, r.exitCode) << r.output;
}
