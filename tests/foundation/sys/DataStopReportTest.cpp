// What stops data is told once per cause while it lasts and once when it
// ends, whatever the number of holders and of reports.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/sys/DataStopReport.h"
#include "support/DataStopLines.h"

namespace {

XCWString w(const char* text) {
    XCWString out;
    utf8ToWide(out, XCString(text));
    return out;
}

} // namespace

TEST(DataStopReport, ACauseIsToldOnceWhileItLastsAndOnceWhenItsLastHolderClearsIt) {
    DataStopLines lines;
    struct Step {
        char op; // r: raise, c: clear, e: end all of the scope
        const char* cause;
        const char* holder;
        bool written;
    } steps[] = {
        {'r', "records\t/mnt/f1\tfull", "A", true},
        {'r', "records\t/mnt/f1\tfull", "A", false},
        {'r', "records\t/mnt/f1\tfull", "B", false},
        // Another reason is another cause.
        {'r', "records\t/mnt/f1\tread-only", "A", true},
        // A leaves both; the read-only cause had no other holder: it ends.
        {'c', "records\t/mnt/f1\t", "A", true},
        // Nothing raised under that scope: nothing to tell.
        {'c', "records\t/mnt/f2\t", "B", false},
        {'c', "records\t/mnt/f1\t", "B", true},
        {'c', "records\t/mnt/f1\t", "B", false},
        {'r', "records\t/mnt/f1\tfull", "A", true},
        {'r', "records\t/mnt/f1\tfull", "B", false},
        {'e', "records\t/mnt/f1\t", "", true},
        {'e', "records\t/mnt/f1\t", "", false},
    };
    size_t expected = 0;
    for (const Step& s : steps) {
        bool written = false;
        const XCWString line = w((std::string(1, s.op) + " " + s.cause + " " + s.holder).c_str());
        if (s.op == 'r')
            written = raiseDataStop(w(s.cause), w(s.holder), line);
        else if (s.op == 'c')
            written = clearDataStop(w(s.cause), w(s.holder), line);
        else
            written = endDataStops(w(s.cause), line);
        expected += s.written ? 1 : 0;
        EXPECT_EQ(s.written, written) << s.op << " " << s.cause << " " << s.holder;
        EXPECT_EQ(expected, DataStopLines::lines().size()) << DataStopLines::all();
    }
    EXPECT_FALSE(hasDataStop(w("records\t")));
    // Clearing lines are told from raising ones.
    EXPECT_EQ('+', DataStopLines::lines()[0][0]);
    EXPECT_EQ('-', DataStopLines::lines()[2][0]);
    EXPECT_EQ('+', DataStopLines::lines()[4][0]);
}

TEST(DataStopReport, TheReasonOfASystemErrorIsItsText) {
    EXPECT_EQ(std::wstring(L"No space left on device"), std::wstring(systemErrorText(ENOSPC).data()));
    EXPECT_EQ(std::wstring(L"unknown reason"), std::wstring(systemErrorText(0).data()));
}

namespace {

std::mutex g_orderMutex;
std::vector<char> g_order;

void keepOrder(const XCWString&, bool cleared) {
    std::lock_guard<std::mutex> lock(g_orderMutex);
    g_order.push_back(cleared ? '-' : '+');
}

} // namespace

// Threads that raise and clear one cause, each as its own holder: the lines
// come out in the order the cause was raised and ended, a raising line
// before its clearing line, never the other way round.
TEST(DataStopReport, LinesComeOutInTheOrderTheirCausesCameWhateverTheThreads) {
    forgetDataStops();
    g_order.clear();
    setDataStopSink(&keepOrder);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            const XCWString holder = w(("H" + std::to_string(t)).c_str());
            for (int k = 0; k < 3000; ++k) {
                raiseDataStop(w("records\t/mnt/f1\tfull"), holder, w("raised"));
                clearDataStop(w("records\t/mnt/f1\t"), holder, w("cleared"));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    setDataStopSink(nullptr);
    forgetDataStops();
    ASSERT_FALSE(g_order.empty());
    ASSERT_EQ(0u, g_order.size() % 2);
    for (size_t i = 0; i < g_order.size(); ++i)
        ASSERT_EQ(i % 2 == 0 ? '+' : '-', g_order[i]) << "line " << i;
}
