#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/time/XCDateTime.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"

// Monthly STD files of a compact analyser written by the independent
// writer of tests/peers/std_file.py, for its history reader.

// A record date as the files pack it (year base 2000).
inline unsigned long compactPackedDate(int year, int month, int day, int hour, int minute) {
    return static_cast<unsigned long>(
        packTimestamp(XCDateTime(year, month, day, hour, minute, 0, 0, 0).toUnixTime(), 2000));
}

// Whole numbers as integers (the writer packs dates and integer types from
// them), others with their thousandths.
inline std::string compactJsonNumber(double value) {
    char text[48];
    if (value == static_cast<double>(static_cast<long long>(value)))
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    else
        std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Writes the driver's file of the month: the header name, the header items
// (a JSON list of [code, value] pairs after the year base 2000) and the
// record date followed by the given record codes, one row per record.
inline void writeCompactMonth(XCDriver& driver, const char* name, const std::string& headerItems, int year,
                              int month, const std::vector<unsigned>& codes,
                              const std::vector<std::vector<double>>& rows) {
    wchar_t path[1024];
    path[0] = 0;
    driver.getDataFilePath(path, 1024, XCDateTime(year, month, 1, 0, 0, 0, 0, 0), 0);
    XCString narrow;
    wideToUtf8(narrow, XCWString(path));
    const std::string host = XCHostPath::map(narrow.data());
    std::filesystem::create_directories(host.substr(0, host.rfind('/')));
    std::string json = std::string("{\"name\":\"") + name +
                       "\",\"version\":\"Alpha\",\"header\":[[20780,2000]," + headerItems +
                       "],\"records\":{\"codes\":[4409";
    for (unsigned code : codes)
        json += "," + std::to_string(code);
    json += "],\"rows\":[";
    for (size_t i = 0; i < rows.size(); ++i) {
        json += i ? ",[" : "[";
        for (size_t k = 0; k < rows[i].size(); ++k)
            json += (k ? "," : "") + compactJsonNumber(rows[i][k]);
        json += "]";
    }
    json += "]}}";
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
    ASSERT_EQ(0, r.exitCode) << r.output;
}
