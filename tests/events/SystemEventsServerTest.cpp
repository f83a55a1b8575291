/*
 * Drives a system event recorder with a clock the test controls, then reads its month files back
 * from disk and compares dates, codes and texts. Each test points the recorder at a Data folder
 * inside a scratch folder, applies preferences that switch saving on or off, and then posts
 * events. The posting time picks the year and month folder and the file name, so the clock has to
 * be set before the post whose file is checked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/XCSystemEventFile.h"
#include "events/system/SystemEventCommunicationStart.h"
#include "events/system/SystemEventDriverCommunicationError.h"
#include "events/system/SystemEventEngineComReset.h"
#include "events/system/SystemEventHttpDeviceGranted.h"
#include "events/system/SystemEventSystemStart.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"
#include "support/TestText.h"

namespace {

// A recorder whose clock the test sets.
class ClockedRecorder : public XCSystemEventsServer {
public:
    // Zero selects the base class's clock, so the epoch itself can't be simulated. Atomic because
    // posts may come from several threads at once.
    std::atomic<double> unixTime{0};

protected:
    XCDateTime currentDate() const override {
        if (unixTime.load() == 0)
            return XCSystemEventsServer::currentDate();
        return XCDateTime(unixTime.load());
    }
};

struct RecordedEvent {
    std::string date;
    int code;
    std::string text;
};

// A file that doesn't open gives an empty list and an unreadable record is left out, so either
// shows up in the callers as a wrong count. Check the size before indexing the result.
std::vector<RecordedEvent> recordedEvents(const XCWString& path) {
    std::vector<RecordedEvent> out;
    XCSystemEventFile f;
    if (!f.open(path, true))
        return out;
    for (int i = 0; i < f.recordCount(); ++i) {
        if (!f.readRecord(i))
            continue;
        const XCDateTime d = f.getDate();
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", d.getYear(), d.getMonth(),
                      d.getDay(), d.getHour(), d.getMinute(), d.getSecond());
        out.push_back({date, f.getCode(), f.getAnnotation().data()});
    }
    return out;
}

// False means either that the text didn't parse or that the recorder refused it. The document dies
// on return, so the recorder can't lean on its nodes afterwards.
bool readRecorderPreferences(XCSystemEventsServer& recorder, const char* xml) {
    XmlDocument doc;
    if (!doc.parse(xml))
        return false;
    return recorder.readPreferences(doc.getRoot());
}

XCWString dataFolderOf(const ScratchFolder& dir) {
    // The closing slash matters: callers append a relative path such as 2024/02/ straight to the
    // result.
    return xw(dir.path() + "/Data/");
}

} // namespace

TEST(SystemEventsServer, EventsWaitUntilSavingStartsAndReachTheFilesOfTheirMonths) {
    ScratchFolder dir;
    ClockedRecorder recorder;
    recorder.setDataPath(dataFolderOf(dir));
    ASSERT_TRUE(readRecorderPreferences(recorder,
                                        "<preferences><saveSystemEvents>F</saveSystemEvents></preferences>"));
    EXPECT_FALSE(recorder.isRecording());

    // 101 events wait, from the last second of February into March; the
    // ones after them are lost.
    const double lastOfFebruary = XCDateTime(2024, 2, 29, 23, 59, 59, 0, 0).toUnixTime();
    // Event 0 falls on 23:59:59 of 29 February, event 1 on midnight of 1 March and event 100 on
    // 00:01:39. Events 101 to 104 find the buffer full and are dropped, so the oldest ones
    // survive.
    for (int i = 0; i < 105; ++i) {
        recorder.unixTime = lastOfFebruary + i;
        recorder.post(new SystemEventDriverCommunicationError(), xw("line " + std::to_string(i)));
    }
    EXPECT_EQ(recorder.bufferedCount(), XCSystemEventsServer::kBufferLimit);
    EXPECT_FALSE(dir.exists("Data/2024")) << "nothing is written while not saving";

    ASSERT_TRUE(readRecorderPreferences(recorder,
                                        "<preferences><saveSystemEvents>T</saveSystemEvents></preferences>"));
    EXPECT_TRUE(recorder.isRecording());
    // The waiting events are written while the preferences are read; no further post is needed to
    // empty the buffer.
    EXPECT_EQ(recorder.bufferedCount(), 0u);

    const auto february = recordedEvents(dataFolderOf(dir) + XCWString(L"2024/02/systemEvents 02-2024.eve"));
    const auto march = recordedEvents(dataFolderOf(dir) + XCWString(L"2024/03/systemEvents 03-2024.eve"));
    ASSERT_EQ(february.size(), 1u);
    EXPECT_EQ(february[0].date, "2024-02-29 23:59:59");
    EXPECT_EQ(february[0].text, "line 0");
    ASSERT_EQ(march.size(), 100u);
    for (size_t i = 0; i < march.size(); ++i) {
        EXPECT_EQ(march[i].code, 46);
        EXPECT_EQ(march[i].text, "line " + std::to_string(i + 1)) << "in the order of posting";
    }
    EXPECT_EQ(march.front().date, "2024-03-01 00:00:00");

    // Saving again: a new event goes straight to its file.
    recorder.unixTime = lastOfFebruary + 200;
    recorder.post(new SystemEventEngineComReset(), xw("stored"));
    EXPECT_EQ(recordedEvents(dataFolderOf(dir) + XCWString(L"2024/03/systemEvents 03-2024.eve")).size(),
              101u);

    // Turning saving off buffers again; an absent preference counts as off.
    ASSERT_TRUE(readRecorderPreferences(recorder, "<preferences/>"));
    recorder.post(new SystemEventSystemStart(), XCWString());
    EXPECT_EQ(recorder.bufferedCount(), 1u);
}

TEST(SystemEventsServer, PostsFromManyThreadsAreAllRecorded) {
    ScratchFolder dir;
    ClockedRecorder recorder;
    recorder.unixTime = XCDateTime(2024, 5, 10, 12, 0, 0, 0, 0).toUnixTime();
    recorder.setDataPath(dataFolderOf(dir));
    ASSERT_TRUE(readRecorderPreferences(recorder,
                                        "<preferences><saveSystemEvents>T</saveSystemEvents></preferences>"));

    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<std::thread> threads;
    // The recorder is shared by reference while t is copied, since the loop variable changes and
    // ends before the threads do.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&recorder, t] {
            for (int i = 0; i < kEach; ++i)
                recorder.post(new SystemEventHttpDeviceGranted(),
                              xw("dev" + std::to_string(t) + "-" + std::to_string(i) + ";user"));
        });
    for (std::thread& t : threads)
        t.join();

    const auto events = recordedEvents(dataFolderOf(dir) + XCWString(L"2024/05/systemEvents 05-2024.eve"));
    std::set<std::string> texts;
    for (const RecordedEvent& e : events)
        texts.insert(e.text);
    // The clock stands still, so the text is what tells the 100 entries apart. A lost post lowers
    // the first count; a text stored twice in place of another lowers just the second.
    EXPECT_EQ(events.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(texts.size(), static_cast<size_t>(kThreads * kEach)) << "every text in its own entry";
}

TEST(SystemEventsServer, AMonthFileThatDoesNotOpenIsKept) {
    ScratchFolder dir;
    ClockedRecorder recorder;
    recorder.unixTime = XCDateTime(2024, 6, 1, 0, 0, 0, 0, 0).toUnixTime();
    recorder.setDataPath(dataFolderOf(dir));
    ASSERT_TRUE(readRecorderPreferences(recorder,
                                        "<preferences><saveSystemEvents>T</saveSystemEvents></preferences>"));
    recorder.post(new SystemEventCommunicationStart(), XCWString());
    const std::string rel = "Data/2024/06/systemEvents 06-2024.eve";
    std::string bytes = dir.read(rel);
    ASSERT_EQ(bytes.size(), 36u);
    // Flipping one bit changes the byte whatever it held, and the length check above makes index 3
    // valid.
    bytes[3] ^= 1; // the header fails its check
    dir.write(rel, bytes);

    recorder.post(new SystemEventSystemStart(), XCWString());
    EXPECT_SAME_TEXT(dir.read(rel), bytes) << "neither emptied nor written";

    EXPECT_THROW(recorder.post(nullptr, XCWString()), Domain::CoreExceptionNS::CoreException);
}
