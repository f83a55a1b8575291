// What stops data is told once per cause while it lasts and once when it
// ends, whatever the number of holders and of reports.

#include <gtest/gtest.h>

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
