#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "TypedFileTestSupport.h"
#include "drivers/framework/EventHistoryRecordSet.h"
#include "model/values/XCValue.h"

// The device base's last-value look-ups over the CLW, TVF and TVV files and
// its event queries, over files written by the writers of the device base
// and by the independent writers of tests/peers.

namespace {

class TypedHistory : public DriverEventsFixture {
protected:
    FakeWallClock clock;
    DataFolder data;
};

// The packed date of the CLW and event files (year base 2000).
std::string historyPacked(int y, int mo, int d, int h, int mi) {
    return std::to_string(((((((y - 2000u) * 16 + mo) * 32 + d) * 32 + h) * 64 + mi) * 64));
}

// A CLW file of a closing record per (date, value): date (313), key bytes
// (3000, 3001), a signed 32-bit value of record code 61 and the date again
// (3020).
bool writeClw(const std::string& path, const std::vector<std::pair<std::string, int>>& rows) {
    std::string json = R"({"name":"DrvTEST","version":"B2","header":[[20780,2000],[20790,3600]],)"
                       R"("codes":[4409,15288,15289,24637,7116],"rows":[)";
    for (size_t i = 0; i < rows.size(); ++i)
        json += (i ? "," : "") + std::string("{\"values\":[") + rows[i].first + ",1,1," +
                std::to_string(rows[i].second) + "," + rows[i].first + "]}";
    json += "]}";
    return runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/clw_file.py", "write", path}, json).exitCode ==
           0;
}

bool writeEvents(const char* kind, const std::string& path, const std::string& records) {
    const std::string json =
        std::string(R"({"name": "DrvX", "version": "1", "device": "D", "records": )") + records + "}";
    return runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", kind, path}, json)
               .exitCode == 0;
}

// An event set over named columns: the values of each row and column.
class TestEventSet : public EventHistoryRecordSet {
public:
    class TestRow : public Row {
    public:
        void addValue(int column, const XCValue& value) override {
            values[column].push_back(value.getType() == XCValue::TypeString
                                         ? std::string(value.getString())
                                         : std::to_string(static_cast<long long>(value.getDouble())));
        }
        std::map<int, std::vector<std::string>> values;
    };
    explicit TestEventSet(std::vector<std::wstring> names) : m_names(std::move(names)) {}
    int indexOfVariable(const XCWString& name) const override {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name.data())
                return static_cast<int>(i);
        return -1;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override { return &rows[time.toUnixSeconds()]; }
    // "hh:mm=value,value" per row, for the column.
    std::vector<std::string> column(int index) const {
        std::vector<std::string> out;
        for (const auto& r : rows) {
            auto it = r.second.values.find(index);
            if (it == r.second.values.end())
                continue;
            XCDateTime t(static_cast<double>(r.first));
            std::string line = std::to_string(t.getMonth()) + "/" + std::to_string(t.getDay()) + " " +
                               std::to_string(t.getHour()) + ":" + std::to_string(t.getMinute()) + "=";
            for (size_t i = 0; i < it->second.size(); ++i)
                line += (i ? "," : "") + it->second[i];
            out.push_back(line);
        }
        return out;
    }
    std::map<long long, TestRow> rows;

private:
    std::vector<std::wstring> m_names;
};

} // namespace

TEST_F(TypedHistory, LastValueComesFromTheLastRecordOfTheNearestEarlierMonthWithinTheReach) {
    TypedModel model(L"LAST");
    model.readTyped(5, 1.5);
    model.writeTvfRecord(XCDateTime(2014, 1, 20, 8, 0, 0, 0, 0), 1);
    model.writeTvvRecord(XCDateTime(2014, 1, 20, 8, 0, 0, 0, 0), 1);
    model.readTyped(9, 3.75);
    model.writeTvfRecord(XCDateTime(2014, 1, 31, 23, 45, 0, 0, 0), 1);
    model.writeTvvRecord(XCDateTime(2014, 1, 31, 23, 45, 0, 0, 0), 1);
    ASSERT_TRUE(writeClw(data.at("2014/01/LAST 01-2014.cwf"),
                         {{historyPacked(2014, 1, 31, 23, 0), 9}, {historyPacked(2014, 1, 20, 8, 0), 5}}));

    struct Case {
        const char* what;
        std::function<bool(const XCDateTime&, double&)> find;
        double expected;
    };
    const Case cases[] = {
        {"TVF count",
         [&](const XCDateTime& d, double& v) { return model.findLastTvfValue(d, kCountField, kSigned32, v); },
         9},
        {"TVF level",
         [&](const XCDateTime& d, double& v) { return model.findLastTvfValue(d, kLevelField, kDouble, v); },
         3.75},
        {"TVV count",
         [&](const XCDateTime& d, double& v) { return model.findLastTvvValue(d, kCountField, kSigned32, v); },
         9},
        {"TVV level",
         [&](const XCDateTime& d, double& v) { return model.findLastTvvValue(d, kLevelField, kDouble, v); },
         3.75},
        {"CLW", [&](const XCDateTime& d, double& v) { return model.findLastClwValue(d, 61, v); }, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double value = -1;
        EXPECT_TRUE(c.find(XCDateTime(2014, 3, 10, 0, 0, 0, 0, 0), value));
        EXPECT_EQ(c.expected, value);
        // December goes back to January (kRunningTotalMonthsBack, eleven
        // months); the next January does not.
        value = -1;
        EXPECT_TRUE(c.find(XCDateTime(2014, 12, 1, 0, 0, 0, 0, 0), value));
        EXPECT_EQ(c.expected, value);
        EXPECT_FALSE(c.find(XCDateTime(2015, 1, 1, 0, 0, 0, 0, 0), value));
        // The date's own month is never read.
        EXPECT_FALSE(c.find(XCDateTime(2014, 1, 25, 0, 0, 0, 0, 0), value));
    }
    // A field or code no record holds is found nowhere.
    double value = -1;
    EXPECT_FALSE(model.findLastTvfValue(XCDateTime(2014, 3, 10, 0, 0, 0, 0, 0), 99, kSigned32, value));
    EXPECT_FALSE(model.findLastTvvValue(XCDateTime(2014, 3, 10, 0, 0, 0, 0, 0), 99, kSigned32, value));
    EXPECT_FALSE(model.findLastClwValue(XCDateTime(2014, 3, 10, 0, 0, 0, 0, 0), 62, value));
    EXPECT_EQ(-1, value);
    // A driver whose name would leave the data folder reads nothing.
    TypedModel escaping(L"../LAST");
    EXPECT_FALSE(
        escaping.findLastTvfValue(XCDateTime(2014, 3, 10, 0, 0, 0, 0, 0), kCountField, kSigned32, value));
}

TEST_F(TypedHistory, EventQueriesFillTheTextAndCodeColumnsOfTheirPeriod) {
    data.writeFile("Data/2014/03/.folder", "");
    data.writeFile("Data/2014/04/.folder", "");
    // March holds an event before the period, two at 10:00 and one in it;
    // April holds one within a store period after the end of March.
    ASSERT_TRUE(writeEvents(
        "eve", data.at("2014/03/DOOR 03-2014.eve"),
        R"([["2014-03-31 09:00:00", 5], ["2014-03-31 10:00:00", 222], ["2014-03-31 23:50:00", 7]])"));
    ASSERT_TRUE(writeEvents("eve", data.at("2014/04/DOOR 04-2014.eve"),
                            R"([["2014-04-01 00:00:00", 8], ["2014-04-01 00:20:00", 9]])"));
    TypedModel door(L"DOOR");
    TestEventSet set({L"DOOR.TEVE", L"DOOR.TEVECODE"});
    const XCDateTime from(2014, 3, 31, 10, 0, 0, 0, 0);
    const XCDateTime to(2014, 4, 1, 0, 0, 0, 0, 0);
    EXPECT_TRUE(door.queryEventFiles(set, from, to, 1));
    EXPECT_EQ((std::vector<std::string>{"3/31 10:0=222", "3/31 23:50=7", "4/1 0:0=8"}), set.column(1));
    EXPECT_TRUE(door.queryEventFiles(set, from, to, 0));
    const std::vector<std::string> texts = set.column(0);
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ("3/31 10:0=<textId>IDS_33422</textId>", texts[0]);

    // An EVA file: the code is made of both code words.
    ASSERT_TRUE(writeEvents("eva", data.at("2014/03/DOOR 03-2014.eva"),
                            R"([["2014-03-31 11:00:00", 2, 7], ["2014-03-31 12:00:00", -1, -2]])"));
    TestEventSet codes({L"DOOR.TEVECODE"});
    const std::wstring eva = L"/Data/2014/03/DOOR 03-2014.eva";
    EXPECT_TRUE(door.readEventFile(codes, from, to, eva.c_str(), 1));
    EXPECT_EQ((std::vector<std::string>{"3/31 11:0=8589934599", "3/31 12:0=-4294967298"}), codes.column(0));

    // A set that names the device by its id gets the same rows.
    door.setId(L"D7");
    TestEventSet byId({L"D7.TEVECODE"});
    EXPECT_TRUE(door.queryEventFiles(byId, from, to, 1));
    EXPECT_EQ((std::vector<std::string>{"3/31 10:0=222", "3/31 23:50=7", "4/1 0:0=8"}), byId.column(0));

    // What gives false.
    struct Refused {
        const char* what;
        std::vector<std::wstring> columns;
        const wchar_t* path;
        int kind;
    };
    const Refused refused[] = {
        {"no such column", {L"OTHER.TEVECODE"}, L"/Data/2014/03/DOOR 03-2014.eve", 1},
        {"another kind", {L"DOOR.TEVECODE"}, L"/Data/2014/03/DOOR 03-2014.eve", 2},
        {"another extension", {L"DOOR.TEVECODE"}, L"/Data/2014/03/DOOR 03-2014.std", 1},
        {"no file", {L"DOOR.TEVECODE"}, L"/Data/2014/05/DOOR 05-2014.eve", 1},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        TestEventSet none(r.columns);
        EXPECT_FALSE(door.readEventFile(none, from, to, r.path, r.kind));
        EXPECT_TRUE(none.rows.empty());
    }
    // A period wholly outside a file's records reads nothing, yet is true.
    TestEventSet early({L"DOOR.TEVECODE"});
    EXPECT_TRUE(door.readEventFile(early, XCDateTime(2014, 3, 1, 0, 0, 0, 0, 0),
                                   XCDateTime(2014, 3, 2, 0, 0, 0, 0, 0), L"/Data/2014/03/DOOR 03-2014.eve",
                                   1));
    EXPECT_TRUE(early.rows.empty());
    // No month with a file: false.
    EXPECT_FALSE(door.queryEventFiles(early, XCDateTime(2014, 6, 1, 0, 0, 0, 0, 0),
                                      XCDateTime(2014, 6, 2, 0, 0, 0, 0, 0), 1));
}
