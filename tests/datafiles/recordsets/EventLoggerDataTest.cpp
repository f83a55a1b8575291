#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RecordSetFixture.h"
#include "datafiles/recordsets/EventLoggerDataRecordList.h"
#include "datafiles/recordsets/EventRecordSource.h"
#include "datafiles/recordsets/XCEventLoggerData.h"
#include "datafiles/recordsets/XCEventLoggerInfo.h"
#include "datafiles/recordsets/XCRemoteEventLoggerData.h"
#include "datafiles/recordsets/XCRemoteEventLoggerInfo.h"

// Event record sets: instances paired from their records, totals per event,
// and the uses the sets hold of the events and drivers they read.

namespace {

XCGuid eventGuidOf(uint32_t n) {
    return XCGuid(n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

XCDateTime evAt(int h, int mi, int s, int ms = 0) {
    return XCDateTime(2024, 3, 4, h, mi, s, ms, 0);
}

struct FakeRecord {
    uint32_t instance;
    XCDateTime date;
    int kind;
    const char* text;
    uint8_t acknowledgeable;
};

// A configured event that delivers its records; it notes its own deletion.
class FakeEvent : public EventRecordSource {
public:
    FakeEvent(uint32_t id, std::vector<FakeRecord> records, bool* deleted = nullptr)
        : m_id(id), m_records(std::move(records)), m_deleted(deleted) {}
    ~FakeEvent() override {
        if (m_deleted)
            *m_deleted = true;
    }
    bool readRecords(EventLoggerDataRecordList& records, const XCDateTime&, const XCDateTime&,
                     bool) override {
        if (beforeRead)
            beforeRead();
        for (const FakeRecord& r : m_records)
            records.addRecord(eventGuidOf(m_id), eventGuidOf(r.instance), r.date, r.kind, XCString(r.text),
                              r.acknowledgeable);
        return !fails;
    }
    bool fails = false;
    std::function<void()> beforeRead;

private:
    uint32_t m_id;
    std::vector<FakeRecord> m_records;
    bool* m_deleted;
};

class FakeDirectory : public EventRecordDirectory {
public:
    std::shared_ptr<EventRecordSource> findEventById(const XCGuid& id) override {
        auto found = events.find(id.data1());
        return found == events.end() ? nullptr : found->second;
    }
    std::map<uint32_t, std::shared_ptr<FakeEvent>> events;
};

class EventRecordSets : public ::testing::Test {
protected:
    void SetUp() override {
        directory = std::make_shared<FakeDirectory>();
        installEventRecordDirectory(directory);
    }
    void TearDown() override { installEventRecordDirectory(nullptr); }
    std::shared_ptr<FakeDirectory> directory;
};

std::string eventRowText(const EventInstanceRecord& r) {
    return std::to_string(r.instanceId.data1()) + " " + std::to_string(r.activationDate.getMinute()) + " " +
           r.annotation.data() + " dur " + std::to_string(r.durationSeconds) + " " + r.deaAnnotation.data() +
           " ack " + std::to_string(r.ackSeconds) + " " + r.ackAnnotation.data();
}

template <typename List> std::vector<std::string> eventRowsOf(const List& list) {
    std::vector<std::string> out;
    for (const auto& row : list)
        out.push_back(eventRowText(*row));
    return out;
}

} // namespace

TEST(EventLoggerDataRecordList, RecordsPairByInstanceInActivationOrder) {
    EventLoggerDataRecordList list(nullptr);
    const XCGuid e = eventGuidOf(1);
    EXPECT_NE(nullptr, list.addRecord(e, eventGuidOf(10), evAt(10, 5, 0), 1, XCString("a10"), 1));
    EXPECT_NE(nullptr, list.addRecord(e, eventGuidOf(11), evAt(10, 1, 0), 1, XCString("a11"), 1));
    // Equal dates: the later-added row goes first.
    EXPECT_NE(nullptr, list.addRecord(e, eventGuidOf(12), evAt(10, 5, 0), 1, XCString("a12"), 1));
    // The same instance twice: two rows, the first one is completed.
    EXPECT_NE(nullptr, list.addRecord(e, eventGuidOf(13), evAt(10, 7, 0), 1, XCString("a13"), 1));
    EXPECT_NE(nullptr, list.addRecord(e, eventGuidOf(13), evAt(10, 8, 0), 1, XCString("b13"), 1));
    // 90.5 seconds count as 90.
    EXPECT_NE(nullptr, list.addRecord(e, eventGuidOf(10), evAt(10, 6, 30, 500), 2, XCString("d10"), 0));
    EXPECT_NE(nullptr, list.addRecord(e, eventGuidOf(10), evAt(10, 5, 45), 4, XCString("k10"), 0));
    EXPECT_NE(nullptr, list.addRecord(e, eventGuidOf(13), evAt(10, 9, 0), 2, XCString(""), 0));
    // Completions of instances the set does not hold, and other kinds.
    EXPECT_EQ(nullptr, list.addRecord(e, eventGuidOf(99), evAt(10, 9, 0), 2, XCString(""), 0));
    EXPECT_EQ(nullptr, list.addRecord(e, eventGuidOf(99), evAt(10, 9, 0), 4, XCString(""), 0));
    EXPECT_EQ(nullptr, list.addRecord(e, eventGuidOf(11), evAt(10, 9, 0), 3, XCString(""), 0));
    EXPECT_EQ((std::vector<std::string>{"11 1 a11 dur -1  ack -1 ", "12 5 a12 dur -1  ack -1 ",
                                        "10 5 a10 dur 90 d10 ack 45 k10", "13 7 a13 dur 120  ack -1 ",
                                        "13 8 b13 dur -1  ack -1 "}),
              eventRowsOf(list));
}

TEST_F(EventRecordSets, SetsLoadTheirEventsAndCountThemPerEvent) {
    // Event 1 is acknowledgeable: one instance closed and acknowledged, one
    // open. Event 2 is not: its acknowledgement does not count.
    directory->events[1] =
        std::make_shared<FakeEvent>(1, std::vector<FakeRecord>{{10, evAt(10, 0, 0), 1, "", 1},
                                                               {10, evAt(10, 1, 40), 2, "", 1},
                                                               {10, evAt(10, 0, 20), 4, "", 1},
                                                               {11, evAt(10, 30, 0), 1, "", 1}});
    directory->events[2] =
        std::make_shared<FakeEvent>(2, std::vector<FakeRecord>{{20, evAt(10, 10, 0), 1, "", 0},
                                                               {20, evAt(10, 10, 30), 2, "", 0},
                                                               {20, evAt(10, 10, 5), 4, "", 0}});
    XCEventLoggerInfo info;
    for (uint32_t id : {1u, 3u, 2u, 1u})
        info.addEvent(eventGuidOf(id));
    EXPECT_EQ(3, info.eventCount());
    XCEventLoggerData set;
    EXPECT_TRUE(set.summary().empty());
    set.setInfo(info);
    EXPECT_EQ(2, set.info().eventCount()); // event 3 does not exist
    EXPECT_TRUE(set.reload(evAt(0, 0, 0), evAt(23, 0, 0), true));
    EXPECT_EQ(3u, set.records().size());
    const std::vector<EventLoggerDataSummary>& totals = set.summary();
    ASSERT_EQ(2u, totals.size());
    EXPECT_EQ(1u, totals[0].eventId.data1());
    EXPECT_EQ((std::vector<int>{2, 1, 1, 100}),
              (std::vector<int>{totals[0].activations, totals[0].deactivations, totals[0].acknowledgements,
                                static_cast<int>(totals[0].totalSeconds)}));
    EXPECT_EQ(2u, totals[1].eventId.data1());
    EXPECT_EQ((std::vector<int>{1, 1, 0, 30}),
              (std::vector<int>{totals[1].activations, totals[1].deactivations, totals[1].acknowledgements,
                                static_cast<int>(totals[1].totalSeconds)}));
    // A failing reader fails the load; the other's rows stay, and a reload
    // starts from no rows.
    directory->events[2]->fails = true;
    EXPECT_FALSE(set.reload(evAt(0, 0, 0), evAt(23, 0, 0), false));
    EXPECT_EQ(3u, set.records().size());
    EXPECT_EQ(2u, set.summary().size());
}

TEST_F(EventRecordSets, AReloadWhileASetLoadsFreesNoEventItUses) {
    bool firstDeleted = false, secondDeleted = false;
    directory->events[1] = std::make_shared<FakeEvent>(
        1, std::vector<FakeRecord>{{10, evAt(10, 0, 0), 1, "", 0}}, &firstDeleted);
    directory->events[2] = std::make_shared<FakeEvent>(
        2, std::vector<FakeRecord>{{20, evAt(11, 0, 0), 1, "", 0}}, &secondDeleted);
    // While the first event is read the application is reloaded: the event
    // engine forgets every event and installs a new directory.
    directory->events[1]->beforeRead = [&] {
        directory->events.clear();
        installEventRecordDirectory(std::make_shared<FakeDirectory>());
    };
    {
        XCEventLoggerInfo info;
        info.addEvent(eventGuidOf(1));
        info.addEvent(eventGuidOf(2));
        XCEventLoggerData set;
        set.setInfo(info);
        EXPECT_TRUE(set.reload(evAt(0, 0, 0), evAt(23, 0, 0), false));
        EXPECT_FALSE(secondDeleted);
        EXPECT_FALSE(firstDeleted);
        EXPECT_EQ(2u, set.records().size());
    }
    EXPECT_TRUE(firstDeleted);
    EXPECT_TRUE(secondDeleted);
}

namespace {

// A remote-engine driver: each download adds an activation and a
// deactivation per event of the set it serves.
class RemoteEngine : public Meter {
public:
    explicit RemoteEngine(const wchar_t* name) : Meter(name) {}
    bool downloadEvents(RemoteEventRecordSet& records, const XCDateTime&, const XCDateTime&, bool) override {
        ++downloads;
        uint32_t instance = 100;
        for (const XCWString& reference : records.eventReferences(*this)) {
            seen.push_back(reference.data());
            records.addRecord(reference, eventGuidOf(instance), evAt(9, 0, 0), 1, XCString("on"), 1);
            records.addRecord(reference, eventGuidOf(instance), evAt(9, 1, 0), 2, XCString("off"), 1);
            ++instance;
        }
        // An activation without a valid date is not completed here.
        records.addRecord(XCWString(L"x"), eventGuidOf(7), XCDateTime(), 1, XCString(""), 1);
        deactivatedUndated =
            records.addRecord(XCWString(L"x"), eventGuidOf(7), evAt(9, 2, 0), 2, XCString(""), 1);
        return true;
    }
    int downloads = 0;
    std::vector<std::wstring> seen;
    bool deactivatedUndated = true;
};

} // namespace

class RemoteEventRecordSets : public RecordSetFixture {};

TEST_F(RemoteEventRecordSets, EntriesOfOneDriverGiveOneDownloadAndHoldAUseEach) {
    RemoteEngine remote(L"REMOTE");
    XCRemoteEventLoggerInfo info;
    for (const wchar_t* reference : {L"REMOTE.a", L"NOPE.b", L"REMOTE.c", L"REMOTE.a"})
        info.addEvent(XCWString(reference));
    EXPECT_EQ(3, info.eventCount());
    int taken = 0;
    {
        XCRemoteEventLoggerData set;
        set.setInfo(info);
        EXPECT_EQ(2, set.info().eventCount());
        EXPECT_TRUE(set.reload(evAt(0, 0, 0), evAt(23, 0, 0), true));
        EXPECT_EQ(1, remote.downloads);
        EXPECT_EQ((std::vector<std::wstring>{L"REMOTE.a", L"REMOTE.c"}), remote.seen);
        EXPECT_FALSE(remote.deactivatedUndated);
        ASSERT_EQ(3u, set.summary().size());
        EXPECT_EQ(60, set.summary()[0].totalSeconds);
        // The undated activation sorts last and stays open.
        EXPECT_EQ(L"x", std::wstring(set.summary()[2].reference.data()));
        EXPECT_EQ(0, set.summary()[2].deactivations);
        // The set holds one use per entry: the driver's other uses are all
        // that is left.
        while (remote.acquireUse(0))
            ++taken;
    }
    EXPECT_TRUE(remote.acquireUse(0));
    EXPECT_TRUE(remote.acquireUse(0));
    for (int i = 0; i < taken + 2; ++i)
        remote.releaseUse();
    EXPECT_GT(taken, 0);
    // 50 permits in all, two of them held by the set while it existed.
    EXPECT_EQ(48, taken);
}
