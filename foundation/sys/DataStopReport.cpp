#include "foundation/sys/DataStopReport.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"

namespace {

std::atomic<DataStopSink> g_sink{nullptr};

struct Causes {
    std::mutex mutex;
    std::map<std::wstring, std::set<std::wstring>> holders;
};

Causes& causes() {
    static Causes instance;
    return instance;
}

std::wstring key(const XCWString& text) {
    return std::wstring(text.data() != nullptr ? text.data() : L"");
}

void writeLine(const XCWString& line, bool cleared) {
    const DataStopSink sink = g_sink.load();
    if (sink != nullptr)
        sink(line, cleared);
    else
        logMessage(LogErr, L"%ls", line.data());
}

} // namespace

bool raiseDataStop(const XCWString& cause, const XCWString& holder, const XCWString& line) {
    bool named = false;
    {
        Causes& all = causes();
        std::lock_guard<std::mutex> lock(all.mutex);
        auto found = all.holders.find(key(cause));
        if (found == all.holders.end()) {
            found = all.holders.emplace(key(cause), std::set<std::wstring>()).first;
            named = true;
        }
        found->second.insert(key(holder));
    }
    // Written outside the lock: the sink may store a system event, whose own
    // failure may come back here.
    if (named)
        writeLine(line, false);
    return named;
}

// Drops the holder (every holder when null) from the stops under the
// scope, and writes the line when one of them ended.
static bool dropHolders(const XCWString& scope, const std::wstring* holder, const XCWString& line) {
    bool ended = false;
    {
        Causes& all = causes();
        std::lock_guard<std::mutex> lock(all.mutex);
        if (all.holders.empty())
            return false;
        const std::wstring prefix = key(scope);
        for (auto it = all.holders.lower_bound(prefix); it != all.holders.end();) {
            if (it->first.compare(0, prefix.size(), prefix) != 0)
                break;
            if (holder != nullptr)
                it->second.erase(*holder);
            if (holder == nullptr || it->second.empty()) {
                it = all.holders.erase(it);
                ended = true;
            } else {
                ++it;
            }
        }
    }
    if (ended)
        writeLine(line, true);
    return ended;
}

bool clearDataStop(const XCWString& scope, const XCWString& holder, const XCWString& line) {
    const std::wstring who = key(holder);
    return dropHolders(scope, &who, line);
}

bool endDataStops(const XCWString& scope, const XCWString& line) {
    return dropHolders(scope, nullptr, line);
}

void reportDataEvent(const XCWString& line) {
    writeLine(line, false);
}

bool hasDataStop(const XCWString& scope) {
    Causes& all = causes();
    std::lock_guard<std::mutex> lock(all.mutex);
    const std::wstring prefix = key(scope);
    const auto it = all.holders.lower_bound(prefix);
    return it != all.holders.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

void forgetDataStops() {
    Causes& all = causes();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.holders.clear();
}

XCWString systemErrorText(int error) {
    if (error == 0)
        return XCWString(L"unknown reason");
    char buffer[128];
    buffer[0] = '\0';
    const char* text = strerror_r(error, buffer, sizeof buffer);
    XCWString wide;
    utf8ToWide(wide, XCString(text != nullptr ? text : buffer));
    return wide;
}

void setDataStopSink(DataStopSink sink) {
    g_sink.store(sink);
}
