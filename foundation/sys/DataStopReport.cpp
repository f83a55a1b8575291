#include "foundation/sys/DataStopReport.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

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

// The lines in the order their causes were decided. A line is queued under
// the causes' lock, where its cause was raised or ended, and the queue is
// written by one thread at a time outside that lock: the sink may store a
// system event, whose own failure may come back here (its line is then
// queued behind and written by the same loop), and a slow sink never holds
// the causes of other threads.
struct Pending {
    std::mutex mutex;
    std::deque<std::pair<XCWString, bool>> lines;
    bool writing = false;
};

Pending& pending() {
    static Pending instance;
    return instance;
}

// Called with the causes' lock held.
void queueLine(const XCWString& line, bool cleared) {
    // An empty line ends its cause without a word (what held it is gone).
    if (line.isEmpty())
        return;
    Pending& out = pending();
    std::lock_guard<std::mutex> lock(out.mutex);
    out.lines.emplace_back(line, cleared);
}

// Writes the queued lines, unless another call (another thread, or this
// one further up) is writing them already; that one writes these too.
void writeQueued() {
    Pending& out = pending();
    std::unique_lock<std::mutex> lock(out.mutex);
    if (out.writing)
        return;
    out.writing = true;
    while (!out.lines.empty()) {
        const std::pair<XCWString, bool> next = out.lines.front();
        out.lines.pop_front();
        lock.unlock();
        try {
            writeLine(next.first, next.second);
        } catch (...) {
            // A sink that fails loses its line, never the lines behind it.
        }
        lock.lock();
    }
    out.writing = false;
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
        if (named)
            queueLine(line, false);
    }
    writeQueued();
    return named;
}

namespace {

// What a stop under the scope loses when it is dropped.
enum class Drop {
    Holder,   // the holder; the stop ends when it has no other
    All,      // every holder: the stop ends
    WhenHeld, // every holder, when the given holders include one of them
};

// Drops holders from the stops under the scope, and writes the line when
// one of them ended.
bool dropHolders(const XCWString& scope, Drop drop, const std::vector<std::wstring>& who,
                 const XCWString& line) {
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
            bool ends = drop == Drop::All;
            if (drop == Drop::Holder) {
                for (const std::wstring& holder : who)
                    it->second.erase(holder);
                ends = it->second.empty();
            } else if (drop == Drop::WhenHeld) {
                for (const std::wstring& holder : who)
                    ends = ends || it->second.count(holder) != 0;
            }
            if (ends) {
                it = all.holders.erase(it);
                ended = true;
            } else {
                ++it;
            }
        }
        if (ended)
            queueLine(line, true);
    }
    writeQueued();
    return ended;
}

} // namespace

bool clearDataStop(const XCWString& scope, const XCWString& holder, const XCWString& line) {
    return dropHolders(scope, Drop::Holder, {key(holder)}, line);
}

bool endDataStops(const XCWString& scope, const XCWString& line) {
    return dropHolders(scope, Drop::All, {}, line);
}

bool endDataStopsHeldBy(const XCWString& scope, const std::vector<XCWString>& holders,
                        const XCWString& line) {
    std::vector<std::wstring> who;
    for (const XCWString& holder : holders)
        who.push_back(key(holder));
    return dropHolders(scope, Drop::WhenHeld, who, line);
}

bool retellDataStop(const XCWString& cause, const XCWString& line) {
    bool told = false;
    {
        Causes& all = causes();
        std::lock_guard<std::mutex> lock(all.mutex);
        if (all.holders.count(key(cause)) != 0) {
            queueLine(line, false);
            told = true;
        }
    }
    writeQueued();
    return told;
}

std::vector<XCWString> dataStopHolders(const XCWString& scope) {
    std::set<std::wstring> found;
    {
        Causes& all = causes();
        std::lock_guard<std::mutex> lock(all.mutex);
        const std::wstring prefix = key(scope);
        for (auto it = all.holders.lower_bound(prefix); it != all.holders.end(); ++it) {
            if (it->first.compare(0, prefix.size(), prefix) != 0)
                break;
            found.insert(it->second.begin(), it->second.end());
        }
    }
    std::vector<XCWString> holders;
    for (const std::wstring& holder : found)
        holders.emplace_back(holder.c_str());
    return holders;
}

void reportDataEvent(const XCWString& line) {
    {
        // Queued behind the lines decided before it.
        Causes& all = causes();
        std::lock_guard<std::mutex> lock(all.mutex);
        queueLine(line, false);
    }
    writeQueued();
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
    Pending& out = pending();
    std::lock_guard<std::mutex> queue(out.mutex);
    out.lines.clear();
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
