/*
 * Device events go from a small EVE file through a test device into a record set, whose rows are
 * then compared as short texts. The set asks the device for the periods it lacks, and the device
 * records each request before reading its files. A flag chooses between a shared variant, where
 * events of one instant join in one row, and a local one, where every event has its own row. The
 * last two tests fill the record list directly, without files or a device, to pin down row order
 * and the memory counted per answer.
 */
#include <memory>
#include <string>
#include <vector>

#include "RecordSetFixture.h"
#include "datafiles/recordsets/EveLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEveLoggerData.h"
#include "datafiles/recordsets/XCEveLoggerInfo.h"
#include "foundation/sys/XCAnswerMemory.h"
#include "model/values/XCValue.h"
#include "support/RunProgram.h"

// Device-event record sets over EVE files written by the independent writer
// of tests/peers.

namespace {

class DoorVars : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        addVariable(2001, L"TEVE", "test", XCVSValue::TypeDOUBLE, 7, 0, 0, 0, 0xc000, -1);
        addVariable(2002, L"TEVECODE", "test", XCVSValue::TypeDOUBLE, 7, 0, 0, 0, 0xc000, -1);
        return true;
    }
};

// A device whose event query reads the codes of its EVE files.
class Door : public XCDriverDevice {
public:
    // The period of 900 seconds is 15 minutes. A record set receives only names such as
    // DOOR.TEVECODE, so a test creates its Door before it calls setInfo, which drops variables it
    // cannot find.
    explicit Door(const wchar_t* name) : XCDriverDevice(new DoorVars()) {
        setName(name);
        setId(name);
        setSavePeriod(XCTimeSpan(0, 0, 0, 900, 0, 0));
        registerName();
    }
    const wchar_t* getType() const override { return L"TESTDOOR"; }
    bool canSetBaudRate() const override { return false; }
    bool identify(XCDriverConnection*, bool) override { return true; }
    int pollStep(XCDriverConnection*) override { return 2; }
    bool queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                           const XCDateTime& to) override {
        // Noted before the files are read, so the tests can compare the exact spans requested,
        // including those that yield no events.
        queries.push_back({from, to});
        return queryEventFiles(records, from, to, 1);
    }
    std::vector<std::pair<XCDateTime, XCDateTime>> queries;
};

// The records text is pasted into the JSON unescaped, so it must itself be a valid JSON array. Any
// exit code other than 0 counts as failure.
bool writePeerEve(const std::string& path, const std::string& records) {
    const std::string json = R"({"name": "DrvX", "version": "1", "device": "D", "records": )" + records + "}";
    return runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", "eve", path}, json)
               .exitCode == 0;
}

XCDateTime eveAt(int d, int h, int mi) {
    return XCDateTime(2024, 3, d, h, mi, 0, 0, 0);
}

// "hh:mm=v,v" per row of the window, for the column.
std::vector<std::string> eveWindow(EveLoggerDataRecordList& list, int column) {
    // Hours and minutes are not padded, so 10:00 with codes 5 and 6 reads "10:0=5,6". Values are
    // cut to whole numbers.
    std::vector<std::string> out;
    for (auto row = list.windowBegin(); row != list.windowEnd(); ++row) {
        std::string text =
            std::to_string(row->date().getHour()) + ":" + std::to_string(row->date().getMinute()) + "=";
        for (int k = 0; k < row->valueCount(column); ++k) {
            XCValue value;
            EXPECT_TRUE(row->getValue(column, k, value));
            text += (k ? "," : "") + std::to_string(static_cast<int>(value.getDouble()));
        }
        out.push_back(text);
    }
    return out;
}

class EveRecordSets : public RecordSetFixture {
protected:
    void SetUp() override {
        RecordSetFixture::SetUp();
        // The month's folder must exist before the writer is started, and its year and month match
        // the dates that eveAt builds.
        scratch.makeDirs("Data/2024/03");
        // Two events at 10:00, one at 11:00 and one at 12:00, the end of the
        // period asked for.
        ASSERT_TRUE(writePeerEve(scratch.at("Data/2024/03/DOOR 03-2024.eve"),
                                 R"([["2024-03-04 10:00:00", 5], ["2024-03-04 10:00:00", 6],)"
                                 R"( ["2024-03-04 11:00:00", 7], ["2024-03-04 12:00:00", 8]])"));
    }
    // The order sets the columns: TEVECODE is column 0 and TEVE column 1. The bracketed name is
    // accepted like a plain one, and the unknown one comes last, so dropping it shifts no column.
    XCEveLoggerInfo doorInfo() {
        XCEveLoggerInfo info;
        for (const wchar_t* name : {L"DOOR.TEVECODE", L"[DOOR.TEVE]", L"DOOR.NOPE"})
            info.addVariable(XCWString(name));
        return info;
    }
};

} // namespace

TEST_F(EveRecordSets, EventsOfOneInstantShareARowOutsideTheLocalVariant) {
    const struct {
        bool local;
        std::vector<std::string> window;
        int windowCount;
    } cases[] = {
        // The event at the period's end is read but outside the window.
        {false, {"10:0=5,6", "11:0=7"}, 2},
        // Every event a row, every window the whole list.
        {true, {"10:0=5", "10:0=6", "11:0=7", "12:0=8"}, 0},
    };
    for (const auto& c : cases) {
        Door door(L"DOOR");
        XCEveLoggerData set(c.local);
        set.setInfo(doorInfo());
        ASSERT_EQ(2, set.info().variableCount()); // the missing variable is dropped
        EXPECT_TRUE(set.setPeriod(eveAt(4, 0, 0), eveAt(4, 12, 0)));
        EXPECT_EQ(c.window, eveWindow(set.records(), 0)) << c.local;
        // In the local variant the count is 0 although the window iterators run over four rows, so
        // it cannot tell whether that window is empty.
        EXPECT_EQ(c.windowCount, set.records().windowCount()) << c.local;
        EveLoggerDataRecord& first = *set.records().windowBegin();
        XCValue value;
        // The -1 shows that a failed read leaves the caller's value untouched, both for an index
        // just past the last value and for a column that does not exist.
        value.setDouble(-1);
        EXPECT_FALSE(first.getValue(0, first.valueCount(0), value));
        EXPECT_FALSE(first.getValue(7, 0, value));
        EXPECT_EQ(-1, value.getDouble());
        // The text column was not asked for: no value in any row.
        EXPECT_FALSE(first.hasValue(1));
        EXPECT_EQ(0, first.valueCount(1));
    }
}

TEST_F(EveRecordSets, PeriodsLoadOnlyWhatIsMissingUntilCleared) {
    Door door(L"DOOR");
    XCEveLoggerData set(false);
    set.setInfo(doorInfo());
    EXPECT_TRUE(set.setPeriod(eveAt(4, 10, 30), eveAt(4, 11, 30)));
    // Only the start moves back, so the device is asked for 9:00 to 10:30 and not again for the
    // hour already loaded. The identical call after it asks for nothing.
    EXPECT_TRUE(set.setPeriod(eveAt(4, 9, 0), eveAt(4, 11, 30)));
    EXPECT_TRUE(set.setPeriod(eveAt(4, 9, 0), eveAt(4, 11, 30)));
    const std::vector<std::pair<XCDateTime, XCDateTime>> asked = {{eveAt(4, 10, 30), eveAt(4, 11, 30)},
                                                                  {eveAt(4, 9, 0), eveAt(4, 10, 30)}};
    EXPECT_EQ(asked, door.queries);
    EXPECT_EQ((std::vector<std::string>{"10:0=5,6", "11:0=7"}), eveWindow(set.records(), 0));
    // Clearing forgets the loaded period as well as the rows; otherwise the same period would now
    // come back empty instead of causing a third query.
    set.clear();
    EXPECT_EQ(0u, set.records().size());
    EXPECT_TRUE(set.setPeriod(eveAt(4, 9, 0), eveAt(4, 11, 30)));
    EXPECT_EQ(3u, door.queries.size());
    EXPECT_EQ((std::vector<std::string>{"10:0=5,6", "11:0=7"}), eveWindow(set.records(), 0));
    // Reversed dates load nothing.
    EXPECT_FALSE(set.setPeriod(eveAt(4, 12, 0), eveAt(4, 11, 0)));
    EXPECT_EQ(3u, door.queries.size());
}

TEST(EveLoggerDataRecordList, DescendingDeliveriesEndAscendingOutsideTheLocalVariant) {
    XCEveLoggerInfo info;
    info.addVariable(XCWString(L"D.V"));
    for (bool local : {false, true}) {
        EveLoggerDataRecordList list(&info, local);
        for (int m : {30, 20, 20, 10})
            list.findOrInsertRecord(XCDateTime(2024, 3, 4, 10, m, 0, 0, 0))->addDouble(0, m);
        std::vector<int> minutes;
        // One number carries both facts: minute 20 with two values gives 202, with one value 201.
        for (auto row = list.begin(); row != list.end(); ++row)
            minutes.push_back(row->date().getMinute() * 10 + row->valueCount(0));
        const std::vector<int> expected =
            local ? std::vector<int>{301, 201, 201, 101} : std::vector<int>{101, 202, 301};
        EXPECT_EQ(expected, minutes);
        // The last delivered row in the local variant, else the latest date.
        EXPECT_EQ(local ? 10 : 30, list.lastRecord()->date().getMinute());
    }
}

// An event set read for an answer counts its rows for that answer, as a
// logged set does, in either variant: a row once, however many events of its
// instant it holds, and nothing once the list goes. A thread serving no
// answer counts nothing.
TEST(EveLoggerDataRecordList, RowsCountForTheAnswerTheirThreadServes) {
    XCEveLoggerInfo info;
    info.addVariable(XCWString(L"D.V"));
    info.addVariable(XCWString(L"D.W"));
    // Resets the thread's account even when the test is left early, so later tests on this thread
    // do not count into it.
    struct Restore {
        ~Restore() { XCAnswerMemory::setCurrent(nullptr); }
    } restore;
    for (bool local : {false, true}) {
        for (bool served : {true, false}) {
            SCOPED_TRACE(std::string(local ? "local" : "shared") + (served ? ", served" : ", no answer"));
            const auto account = std::make_shared<XCAnswerMemory::Account>(1u, "viewer");
            XCAnswerMemory::setCurrent(served ? account : nullptr);
            // Taken as a baseline, so the checks compare differences and do not depend on what is
            // already held.
            const int64_t before = XCAnswerMemory::heldNow();
            int64_t oneRow = 0;
            {
                EveLoggerDataRecordList list(&info, local);
                list.findOrInsertRecord(XCDateTime(2024, 3, 4, 10, 0, 0, 0, 0))->addDouble(0, 1);
                // The price of a row with one value in two columns, used as the unit below. It
                // stays 0 when no answer is served.
                oneRow = account->bytes();
                // Instants repeat: i = 20 and i = 500 both give 10:00:20. The shared list ends
                // with 520 rows, the local one with 1001, counting the row added first.
                for (int i = 0; i < 1000; ++i)
                    list.findOrInsertRecord(XCDateTime(2024, 3, 4, 10, i % 500 / 60, i % 60, 0, 0))
                        ->addDouble(0, i);
                const size_t rows = list.size();
                // Further values in an existing row must add nothing, or the shared total would
                // exceed rows times oneRow.
                EXPECT_EQ(served ? static_cast<int64_t>(rows) * oneRow : 0, account->bytes());
                EXPECT_EQ(account->bytes(), XCAnswerMemory::heldNow() - before);
                if (served) {
                    EXPECT_GE(oneRow, static_cast<int64_t>(2 * sizeof(XCValue)));
                }
            }
            // The list went out of scope just above, so its rows must have been given back in
            // full.
            EXPECT_EQ(0, account->bytes());
            EXPECT_EQ(before, XCAnswerMemory::heldNow());
            XCAnswerMemory::setCurrent(nullptr);
        }
    }
}
