// The event-variables driver ("R$EVE"): its table and flags by the event's
// settings, the live ST and TACT the event writes, forcing, and the counters
// its history queries compute from the records the event's own writer put
// into the monthly record files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../drivers/framework/HistoryTestSupport.h"
#include "EventTestSupport.h"
#include "datafiles/recordsets/EventRecordSource.h"
#include "events/XCDriverVirtualEventsVariables.h"
#include "events/XCEventInstance.h"
#include "model/tables/XCDriverVarsVirtualEventsVariables.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsVirtualEventsVariables Vars;

// The value is a multiple of 60, so it lies on a minute boundary and the rows of a per-minute
// query starting here map to whole minutes by (row - kTen) / 60.
const int64_t kTen = 1710496800; // 2024-03-15 10:00:00 UTC

// Narrows character by character, which keeps the text intact for ASCII names such as those used
// here.
std::string ascii(const XCWString& text) {
    const std::wstring wide = w(text);
    return std::string(wide.begin(), wide.end());
}

// The condition reads [D.X]>3 once the XML is parsed, so setX(4.0) makes it true and setX(1.0)
// false. A false flag leaves its element out altogether instead of writing another value. The name
// goes in unescaped and must hold no markup characters.
std::string eventXml(const char* guid, const char* name, bool record, bool notify) {
    return std::string("<event><id>") + guid + "</id><name>" + name + "</name><description>" + name +
           " description</description><condition>[D.X]&gt;3</condition>" +
           (record ? "<record>T</record>" : "") + (notify ? "<notify>T</notify>" : "") + "</event>";
}

// Finds the events of the fixture's event system by GUID, as the event
// server's directory does in the daemon.
class SystemDirectory : public EventRecordDirectory {
public:
    // Keeps a reference, so the directory must be withdrawn before the event system goes away;
    // TearDown does so.
    explicit SystemDirectory(XCEventSystem& system) : m_system(system) {}
    // An unknown GUID gives a null source, which the caller has to expect.
    std::shared_ptr<EventRecordSource> findEventById(const XCGuid& id) override {
        XCEventDriver* event = m_system.findEventById(id);
        return event != nullptr ? event->history() : nullptr;
    }

private:
    XCEventSystem& m_system;
};

class EventsVariablesDriverTest : public EventFixture {
protected:
    // The base set-up has to run first, because the directory is built on *system.
    void SetUp() override {
        EventFixture::SetUp();
        installEventRecordDirectory(std::make_shared<SystemDirectory>(*system));
    }
    // Undoes things in reverse: the drivers, built on raw event pointers, go first, then the
    // directory that refers to the system, and the fixture itself last.
    void TearDown() override {
        drivers.clear();
        installEventRecordDirectory(nullptr);
        EventFixture::TearDown();
    }

    // The fixture keeps ownership and the caller gets a plain pointer. It stays valid while
    // further drivers are added, since the vector moves the unique_ptrs and not the drivers, and
    // it ends with TearDown.
    XCDriverVirtualEventsVariables* driverOf(const wchar_t* eventName) {
        XCEventDriver* e = event(eventName);
        EXPECT_NE(nullptr, e);
        drivers.emplace_back(new XCDriverVirtualEventsVariables(e));
        return drivers.back().get();
    }
    static double value(XCDriver& driver, uint32_t code) {
        XCValue out;
        EXPECT_TRUE(driver.getVariableValueByHandle(XCDriver::makeHandle(code), out));
        return out.getDouble();
    }
    // One record of the instance, as the event's worker writes it.
    static void record(XCEventDriver* e, uint32_t instance, int64_t unixTime, int state) {
        // The instance number becomes the first GUID field, so records given the same number
        // belong to one activation. As the expected counters show, state 1 is the activation, 2
        // the deactivation and 4 the acknowledgement. The zero pending count proves that nothing
        // is left queued, so a query right afterwards can rely on the files.
        XCEventInstance entry;
        entry.id = XCGuid(instance, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        entry.flags = state;
        entry.onDate = XCDateTime(static_cast<double>(unixTime));
        entry.annotation = XCString("a");
        e->writeRecord(entry);
        ASSERT_EQ(0u, e->pendingRecordCount());
    }

    std::vector<std::unique_ptr<XCDriverVirtualEventsVariables>> drivers;
};

TEST_F(EventsVariablesDriverTest, TheTableAndTheFlagsFollowTheEventsSettings) {
    loadEvents(eventsDocument(eventXml("6F9619FF-8B86-D011-B42D-00C04FC96401", "Plain", false, false) +
                              eventXml("6F9619FF-8B86-D011-B42D-00C04FC96402", "Rec", true, false) +
                              eventXml("6F9619FF-8B86-D011-B42D-00C04FC96403", "Ack", true, true) +
                              eventXml("6F9619FF-8B86-D011-B42D-00C04FC96404", "AckOnly", false, true)));
    // Recording adds the counters and bits 5 and 6 to the selection, turning 20 into 116.
    // Notification adds just CACK, and that only together with recording: AckOnly has the same
    // table and flags as Plain.
    const struct {
        const wchar_t* event;
        std::vector<std::string> variables;
        uint64_t selection;
    } cases[] = {
        {L"Plain", {"ST", "TACT"}, (1u << 2) | (1u << 4)},
        {L"Rec", {"ST", "TACT", "CACT", "CDIS", "CTIM"}, (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6)},
        {L"Ack",
         {"ST", "TACT", "CACT", "CDIS", "CACK", "CTIM"},
         (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6)},
        {L"AckOnly", {"ST", "TACT"}, (1u << 2) | (1u << 4)},
    };
    for (const auto& c : cases) {
        XCDriverVirtualEventsVariables* driver = driverOf(c.event);
        std::vector<std::string> names;
        // Codes missing from the event's table return null and are skipped, so the names come out
        // in code order and the expected lists must be written in that order.
        for (uint32_t code = 0; code <= 5; ++code)
            if (XCVSVariable* v = driver->findVariableByCode(code))
                names.push_back(ascii(v->getName()));
        EXPECT_EQ(c.variables, names) << ascii(XCWString(c.event));
        EXPECT_EQ(1, driver->start());
        EXPECT_EQ(c.selection, driver->getSelectionFlags().to_ullong()) << ascii(XCWString(c.event));
        EXPECT_EQ(1, driver->getStatus());
        EXPECT_EQ(std::wstring(L"R$EVE"), driver->getType());
        // The record period is a minute; ST and TACT are SCADA and EVENT
        // variables.
        VariableInfo info;
        ASSERT_TRUE(driver->getVariableInfoByHandle(XCDriver::makeHandle(Vars::kTact), info));
        EXPECT_EQ(60, info.storePeriodSeconds);
        uint64_t flags = 0;
        driver->findVariableByCode(Vars::kSt)->getFlags(flags);
        EXPECT_EQ((uint64_t{1} << 2) | (uint64_t{1} << 4), flags);
    }
}

TEST_F(EventsVariablesDriverTest, StAndTactFollowTheEventAndAForceLastsUntilTheNextWrite) {
    loadEvents(eventsDocument(eventXml("6F9619FF-8B86-D011-B42D-00C04FC96411", "Live", false, false)));
    XCEventDriver* live = event(L"Live");
    XCDriverVirtualEventsVariables* driver = driverOf(L"Live");
    EXPECT_EQ(live, driver->getEvent());
    EXPECT_EQ(0.0, value(*driver, Vars::kSt));

    setX(4.0);
    step(live);
    EXPECT_EQ(1.0, value(*driver, Vars::kSt));
    // The wall clock counts microseconds, so this is 12 seconds. The second step lets the still
    // active event bring TACT up to 12.
    EventTestClocks::wall() += 12LL * 1000000;
    step(live);
    EXPECT_EQ(12.0, value(*driver, Vars::kTact));
    // 1.0 fails the condition, and the step that ends the activation resets TACT along with ST.
    setX(1.0);
    step(live);
    EXPECT_EQ(0.0, value(*driver, Vars::kSt));
    EXPECT_EQ(0.0, value(*driver, Vars::kTact));

    // A force through the ordinary path is the value at once, no write
    // pending; the event's next check writes its own state again.
    EXPECT_TRUE(driver->forceVariableDouble(XCDriver::makeHandle(Vars::kSt), 1.0));
    EXPECT_EQ(1.0, value(*driver, Vars::kSt));
    EXPECT_FALSE(driver->isWritePending());
    // X is still 1.0, so this check writes 0 over the forced 1.
    step(live);
    EXPECT_EQ(0.0, value(*driver, Vars::kSt));
    // Code 77 is not in the table, so the force is refused.
    EXPECT_FALSE(driver->forceVariableDouble(XCDriver::makeHandle(77), 1.0));
}

TEST_F(EventsVariablesDriverTest, CountersPerMinuteComeFromTheRecords) {
    // Each case: one event's records (instance, seconds after 10:00, state)
    // and the cells expected per row (minute after 10:00) of the query from
    // 10:00 to 10:10.
    struct Record {
        uint32_t instance;
        int seconds;
        int state;
    };
    // The comparison covers the whole result, so a counter not listed must produce no cell at all,
    // not a zero. In "Span" the end at 120 s falls exactly on minute 2, so that row has the
    // deactivation but no CTIM.
    struct Cell {
        int minute;
        uint32_t code;
        double value;
    };
    const struct {
        const char* name;
        bool notify;
        std::vector<Record> records;
        std::vector<Cell> cells;
    } cases[] = {
        // 10:00:30 for 90 s: 30 s in the first minute, 60 s in the next.
        {"Span",
         false,
         {{1, 30, 1}, {1, 120, 2}},
         {{0, Vars::kCact, 1}, {0, Vars::kCtim, 30}, {1, Vars::kCtim, 60}, {2, Vars::kCdis, 1}}},
        // Activated before the query: its time inside counts, the
        // activation does not.
        {"Before",
         false,
         {{2, -90, 1}, {2, 70, 2}},
         {{0, Vars::kCtim, 60}, {1, Vars::kCtim, 10}, {1, Vars::kCdis, 1}}},
        // Still active: the activation counts, no time yet.
        {"Open", false, {{3, 30, 1}}, {{0, Vars::kCact, 1}}},
        // Two activations, one acknowledged.
        {"Twice",
         true,
         {{4, 5, 1}, {4, 10, 2}, {5, 20, 1}, {5, 25, 2}, {4, 40, 4}},
         {{0, Vars::kCact, 2}, {0, Vars::kCdis, 2}, {0, Vars::kCack, 1}, {0, Vars::kCtim, 10}}},
    };
    std::string events;
    int n = 0;
    for (const auto& c : cases) {
        char guid[40];
        // The remainder keeps the suffix at two digits, giving a GUID text of 36 characters that
        // fits the buffer with its terminator.
        std::snprintf(guid, sizeof guid, "6F9619FF-8B86-D011-B42D-00C04FC965%02d", n++ % 100);
        events += eventXml(guid, c.name, true, c.notify);
    }
    loadEvents(eventsDocument(events));
    EventTestClocks::wall().store((kTen + 3600) * 1000000); // now is 11:00
    // The position in this list is the column number in the result. ST is requested too, yet no
    // case expects a cell for it: it has no value in the history.
    const std::vector<uint32_t> codes = {Vars::kCact, Vars::kCdis, Vars::kCack, Vars::kCtim, Vars::kSt};
    for (const auto& c : cases) {
        const XCWString name = xw(c.name);
        XCEventDriver* e = event(name.data());
        ASSERT_NE(nullptr, e) << c.name;
        for (const Record& r : c.records)
            record(e, r.instance, kTen + r.seconds, r.state);
        XCDriverVirtualEventsVariables* driver = driverOf(name.data());
        TestRecordSet set(codes);
        ASSERT_TRUE(driver->queryHistory(set, XCDateTime(static_cast<double>(kTen)),
                                         XCDateTime(static_cast<double>(kTen + 600))));
        EXPECT_EQ(60, set.getRecordPeriod().getTotalSeconds()) << c.name;
        std::vector<std::string> expected, got;
        for (const Cell& cell : c.cells) {
            // Cells are compared as text "minute:column=value"; the 30 s of CTIM in the first
            // minute of "Span" become "0:3=30".
            const size_t column = std::find(codes.begin(), codes.end(), cell.code) - codes.begin();
            expected.push_back(std::to_string(cell.minute) + ":" + std::to_string(column) + "=" +
                               std::to_string(static_cast<int>(cell.value)));
        }
        for (const auto& row : set.rows)
            for (const auto& cell : row.second->cells)
                got.push_back(std::to_string((static_cast<int64_t>(row.first) - kTen) / 60) + ":" +
                              std::to_string(cell.first) + "=" +
                              std::to_string(static_cast<int>(cell.second)));
        // Sorting both lists makes the comparison independent of row and cell order, while a
        // duplicate or surplus cell still fails it.
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(expected, got) << c.name;
    }
}

TEST_F(EventsVariablesDriverTest, ADamagedRecordFileCountsUpToItsLastGoodRecord) {
    loadEvents(eventsDocument(eventXml("6F9619FF-8B86-D011-B42D-00C04FC96601", "Cut", true, false) +
                              eventXml("6F9619FF-8B86-D011-B42D-00C04FC96602", "Spoilt", true, false)));
    EventTestClocks::wall().store((kTen + 3600) * 1000000);
    const std::vector<uint32_t> codes = {Vars::kCact};
    for (const char* name : {"Cut", "Spoilt"}) {
        XCEventDriver* e = event(xw(name).data());
        // Three activations at 10:00:01, 10:01:01 and 10:02:01, so each lands in its own minute
        // row and a lost record shows up as a missing row.
        for (uint32_t i = 0; i < 3; ++i)
            record(e, 10 + i, kTen + 60 * i + 1, 1);
        const std::string path = scratch.at(std::string("data/2024/03/") + name + " 03-2024.suc");
        std::string bytes = scratch.read(std::string("data/2024/03/") + name + " 03-2024.suc");
        // Keeps the size arithmetic below from going under zero if the file is empty or tiny.
        ASSERT_GT(bytes.size(), 30u);
        // One file becomes shorter; the other keeps its length. XOR with a nonzero constant is
        // sure to change the byte, whatever it held.
        if (std::string(name) == "Cut")
            bytes.resize(bytes.size() - 7); // the last record cut short
        else
            bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x5A); // its check byte
        // The temporary stream is closed at the end of the statement, so the damaged bytes are in
        // the file before the query reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

        XCDriverVirtualEventsVariables* driver = driverOf(xw(name).data());
        TestRecordSet set(codes);
        // Damage at the end of the file does not fail the query; it still returns true with what
        // precedes it.
        EXPECT_TRUE(driver->queryHistory(set, XCDateTime(static_cast<double>(kTen)),
                                         XCDateTime(static_cast<double>(kTen + 600))));
        std::vector<int> minutes;
        for (const auto& row : set.rows)
            minutes.push_back(static_cast<int>((static_cast<int64_t>(row.first) - kTen) / 60));
        // Minute 2 is missing because its record was the damaged one. The rows are not sorted
        // here, so they must also arrive in time order.
        EXPECT_EQ((std::vector<int>{0, 1}), minutes) << name;
    }
}

} // namespace
