#pragma once

#include <string>
#include <vector>

#include "foundation/sys/DataStopReport.h"
#include "foundation/text/TextEncoding.h"

// Keeps the data-stop lines written while it lives, each as UTF-8 text with
// "+" (raised) or "-" (cleared) in front; every cause is forgotten before
// and after.
class DataStopLines {
public:
    DataStopLines() {
        forgetDataStops();
        lines().clear();
        setDataStopSink(&DataStopLines::keep);
    }
    ~DataStopLines() {
        setDataStopSink(nullptr);
        forgetDataStops();
    }
    DataStopLines(const DataStopLines&) = delete;
    DataStopLines& operator=(const DataStopLines&) = delete;

    static std::vector<std::string>& lines() {
        static std::vector<std::string> kept;
        return kept;
    }
    // The lines that begin with the text (after the sign).
    static size_t count(const std::string& start) {
        size_t n = 0;
        for (const std::string& line : lines())
            n += line.compare(1, start.size(), start) == 0 ? 1 : 0;
        return n;
    }
    static std::string all() {
        std::string text;
        for (const std::string& line : lines())
            text += line + "\n";
        return text;
    }

private:
    static void keep(const XCWString& line, bool cleared) {
        XCString bytes;
        wideToUtf8(bytes, line);
        lines().push_back(std::string(cleared ? "-" : "+") + bytes.data());
    }
};
