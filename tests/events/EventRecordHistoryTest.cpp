// Reading an event's monthly record files back for a period. The files are
// written by the independent writer of tests/peers/event_file.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "datafiles/recordsets/EventLoggerDataRecordList.h"
#include "datafiles/recordsets/XCEventLoggerData.h"
#include "datafiles/recordsets/XCEventLoggerInfo.h"
#include "events/EventRecordHistory.h"
#include "http/wire/XCHttpResponse.h"

namespace {

// Keeps what the writer writes.
class CapturedResponse : public XCHttpResponse {
public:
    // The length goes with the pointer, so the copy needs no closing zero byte.
    bool writeString(const XCString& text) override {
        body.append(text.data(), static_cast<size_t>(text.length()));
        return true;
    }
    // A negative length means the text runs to its zero byte and strlen measures it; a length of 0
    // appends nothing.
    bool writeText(const char* text, int length) override {
        body.append(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
        return true;
    }
    std::string body;
};

// Spelled as toText writes a GUID, in capitals with hyphens, because rows() keys its map by that
// text and the tests compare plain strings.
const char* const kI1 = "11111111-AAAA-0000-0000-000000000001";
const char* const kI2 = "22222222-AAAA-0000-0000-000000000002";
const char* const kI3 = "33333333-AAAA-0000-0000-000000000003";
const char* const kI4 = "44444444-AAAA-0000-0000-000000000004";
const char* const kI5 = "55555555-AAAA-0000-0000-000000000005";

// Two recording events, Pump and Fan, each with its own month files, since the event's name is
// part of the file name. The tests write those files directly and never step an event, so the
// records read back are the ones listed in the test.
class EventRecordHistoryTest : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        loadEvents(eventsDocument("<event><id>0A0A0A0A-0000-0000-0000-00000000000A</id><name>Pump</name>"
                                  "<condition>[D.X]&gt;3</condition><record>T</record></event>"
                                  "<event><id>0B0B0B0B-0000-0000-0000-00000000000B</id><name>Fan</name>"
                                  "<condition>[D.X]&gt;3</condition><record>T</record></event>"));
    }
    // Writes "data/YYYY/MM/<event> MM-YYYY.suc" with the records (date,
    // instance, value, annotation); spoiled: indices with a bad sum byte.
    void writeMonth(const std::string& event, int year, int month, const std::string& records,
                    const std::string& spoiled = "[]") {
        // For Pump in March 2024 the folder is data/2024/03/ and the file "Pump 03-2024.suc": year
        // first in the folder, month first in the name.
        char folder[32];
        std::snprintf(folder, sizeof folder, "data/%04d/%02d/", year, month);
        char name[64];
        std::snprintf(name, sizeof name, " %02d-%04d.suc", month, year);
        const std::string path = scratch.at(std::string(folder) + event + name);
        const ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", "suc", path},
                       "{\"records\": [" + records + "], \"bad\": " + spoiled + "}");
        ASSERT_EQ(0, r.exitCode) << r.output;
    }
    // The parts are pasted into a JSON array without escaping, so a note must hold no double quote
    // or backslash. In the XML answer the value 1 comes out as ON, 2 as OFF and 3 as NONE.
    static std::string rec(const char* date, const char* instance, int value, const char* note = "") {
        return std::string("[\"") + date + "\", \"" + instance + "\", " + std::to_string(value) + ", \"" +
               note + "\"]";
    }
    // The rows of a set loaded for the period: instance GUID -> duration.
    std::map<std::string, int> rows(const wchar_t* eventName, const XCDateTime& from, const XCDateTime& to,
                                    bool open, std::vector<std::string>* order = nullptr) {
        XCEventLoggerData data;
        event(eventName)->readRecords(data, from, to, open);
        std::map<std::string, int> out;
        for (const auto& entry : data.records()) {
            char text[40];
            entry->instanceId.toText(text);
            // A second row of the same instance would overwrite the first here, so a doubled row
            // shows only in order, which takes each row as it comes.
            out[text] = entry->durationSeconds;
            if (order != nullptr)
                order->push_back(text);
        }
        return out;
    }
    const XCDateTime from{2024, 3, 5, 0, 0, 0, 0, 0};
    const XCDateTime to{2024, 3, 20, 0, 0, 0, 0, 0};
};

TEST_F(EventRecordHistoryTest, APeriodPairsItsRecordsAndCompletesThemFromTheNextMonth) {
    writeMonth("Pump", 2024, 2, rec("2024-02-28 23:00:00", kI1, 1));
    // Counted from 0, record 4 is the spoiled ON of kI3, and record 7, its ON at exactly to, falls
    // outside the period, so kI3 leaves no row at all.
    writeMonth("Pump", 2024, 3,
               rec("2024-03-05 00:00:00", kI2, 1, "a &lt; b") + "," +
                   rec("2024-03-06 00:00:00", kI2, 2, "c < d") + "," + rec("2024-03-06 12:00:00", kI1, 2) +
                   "," + rec("2024-03-07 00:00:00", kI2, 3) + "," + rec("2024-03-08 00:00:00", kI3, 1) + "," +
                   rec("2024-03-19 00:00:00", kI4, 1) + "," + rec("2024-03-19 12:00:00", kI5, 1) + "," +
                   rec("2024-03-20 00:00:00", kI3, 1),
               "[4]");
    writeMonth("Pump", 2024, 4, rec("2024-04-02 00:00:00", kI4, 2));
    writeMonth("Pump", 2024, 5, rec("2024-05-01 00:00:00", kI5, 2));

    // From included, to excluded, a damaged record skipped; the activation
    // whose OFF is in the next month completed, the one two months later
    // left open.
    std::vector<std::string> order;
    const std::map<std::string, int> closed = rows(L"Pump", from, to, false, &order);
    // kI2 runs from 5 to 6 March, 86400 s. kI4 runs from 19 March to 2 April, 12 + 2 = 14 days.
    // kI5 has its OFF only in May, and -1 marks a row without an end. kI1 has just an OFF in the
    // period, which makes no row.
    EXPECT_EQ((std::map<std::string, int>{{kI2, 86400}, {kI4, 14 * 86400}, {kI5, -1}}), closed);
    EXPECT_EQ((std::vector<std::string>{kI2, kI4, kI5}), order);

    // The activation in progress at "from" only when asked for.
    const std::map<std::string, int> open = rows(L"Pump", from, to, true);
    ASSERT_EQ(1u, open.count(kI1));
    // From 28 February 23:00 to 5 March 23:00 is 6 days, 2024 being a leap year, and 13 hours more
    // reach the OFF on 6 March at 12:00.
    EXPECT_EQ(6 * 86400 + 13 * 3600, open.at(kI1));

    // As XML: every record of the period, escaped once, 3 as NONE.
    CapturedResponse xml;
    event(L"Pump")->writeRecordXml(from, to, xml);
    // Six of March's eight records remain. The eventId element holds the instance's id, and dates
    // read day, month, year, time: 05032024000000 is 5 March 2024 at midnight. The note stored
    // escaped and the one stored plain both come out escaped once.
    EXPECT_EQ(std::string("<record><eventId>") + kI2 +
                  "</eventId><annotation>a &lt; b</annotation><value>ON</value><date>05032024000000</date>"
                  "</record><record><eventId>" +
                  kI2 +
                  "</eventId><annotation>c &lt; d</annotation><value>OFF</value><date>06032024000000</date>"
                  "</record><record><eventId>" +
                  kI1 +
                  "</eventId><annotation></annotation><value>OFF</value><date>06032024120000</date></record>"
                  "<record><eventId>" +
                  kI2 +
                  "</eventId><annotation></annotation><value>NONE</value><date>07032024000000</date></record>"
                  "<record><eventId>" +
                  kI4 +
                  "</eventId><annotation></annotation><value>ON</value><date>19032024000000</date></record>"
                  "<record><eventId>" +
                  kI5 +
                  "</eventId><annotation></annotation><value>ON</value><date>19032024120000</date></record>",
              xml.body);
}

TEST_F(EventRecordHistoryTest, TheOpenActivationSearchStopsAtAnOffAndLooksOneMonthBack) {
    // Each case is read with open set. The value 4 in the first one follows the ON without ending
    // it, so the activation still counts as in progress at from.
    const struct {
        const char* name;
        std::string february;
        std::string march;
        size_t rowsOfI1;
    } cases[] = {
        // ON earlier in the month of from, after the month's last record.
        {"on in the month", "", rec("2024-03-01 00:00:00", kI1, 1) + "," + rec("2024-03-02 00:00:00", kI1, 4),
         1},
        // ON in the month before, nothing since.
        {"on a month back", rec("2024-02-10 00:00:00", kI1, 1), "", 1},
        // An OFF between the ON and from.
        {"off between", rec("2024-02-10 00:00:00", kI1, 1),
         rec("2024-03-01 00:00:00", kI1, 2) + "," + rec("2024-03-06 00:00:00", kI2, 1), 0},
        // An ON exactly at from belongs to the period: one row, not two.
        {"at from", "", rec("2024-03-05 00:00:00", kI1, 1), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files of the case before would otherwise be read again, such as an ON in February that
        // the next case does not have.
        std::filesystem::remove_all(scratch.at("data"));
        if (!c.february.empty())
            writeMonth("Fan", 2024, 2, c.february);
        if (!c.march.empty())
            writeMonth("Fan", 2024, 3, c.march);
        std::vector<std::string> order;
        rows(L"Fan", from, to, true, &order);
        EXPECT_EQ(c.rowsOfI1, static_cast<size_t>(std::count(order.begin(), order.end(), kI1)));
    }
}

TEST_F(EventRecordHistoryTest, APeriodAcrossTheYearReadsEachMonthOnce) {
    // October and March lie outside the period from 15 November to 10 February and share kI1, so
    // that id in order would betray a month too many. A month read twice would repeat its id.
    writeMonth("Fan", 2023, 10, rec("2023-10-20 00:00:00", kI1, 1));
    writeMonth("Fan", 2023, 11, rec("2023-11-20 00:00:00", kI2, 1));
    writeMonth("Fan", 2023, 12, rec("2023-12-20 00:00:00", kI3, 1));
    writeMonth("Fan", 2024, 1, rec("2024-01-20 00:00:00", kI4, 1));
    writeMonth("Fan", 2024, 2, rec("2024-02-05 00:00:00", kI5, 1));
    writeMonth("Fan", 2024, 3, rec("2024-03-01 00:00:00", kI1, 1));
    std::vector<std::string> order;
    rows(L"Fan", XCDateTime(2023, 11, 15, 0, 0, 0, 0, 0), XCDateTime(2024, 2, 10, 0, 0, 0, 0, 0), false,
         &order);
    EXPECT_EQ((std::vector<std::string>{kI2, kI3, kI4, kI5}), order);
    // No month readable: false.
    XCEventLoggerData data;
    EXPECT_FALSE(event(L"Pump")->readRecords(data, from, to, false));
    // True although Fan's records all lie outside 5 to 20 March: the result tells that a month
    // could be read, not that a row was found.
    EXPECT_TRUE(event(L"Fan")->readRecords(data, from, to, false));
}

} // namespace
