#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../drivers/framework/HistoryTestSupport.h"
#include "../../drivers/generic/GmodbusTestSupport.h"
#include "datafiles/XCTvfFile.h"
#include "drivers/framework/ModelRegistry.h"
#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"
#include "formulas/virtual/XCDriverVirtualZone.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/XCDriverVars.h"
#include "model/tables/createDriverVars.h"
#include "support/RunProgram.h"

// Every reader that turns stored records into rows answers each record at
// the start of the period it was stored for, whatever the period, and
// drops none: the device base over STD files (plain values and counters)
// and over TVF files, the Generic Modbus device over its VIRTUAL files, a
// calculated-variables group over its stored records and one worked out on
// the fly from them, and a zone over a member's records. The files are
// written by the independent writers of tests/peers, or by the device's
// own store tick, each record dated at the end of its period on the
// period's grid as the store ticks date them.

namespace {

// A record: the end of its period and the value it holds.
struct DatedRecord {
    XCDateTime end;
    double value;
};

// The rows a reader answered: row date (Unix seconds) and the value.
typedef std::map<uint32_t, double> AnsweredRows;

std::string decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A VIRTUAL file of the period with the records, each value under `id`.
std::string virtualFileJson(int periodSeconds, const std::string& name, int id,
                            const std::vector<DatedRecord>& records) {
    std::string list;
    for (const DatedRecord& r : records)
        list += (list.empty() ? "[" : ", [") + decimal(r.end.toUnixTime()) + ", [[" + std::to_string(id) +
                ", " + decimal(r.value) + "]]]";
    return "{\"format\": \"1.0\", \"period\": " + std::to_string(periodSeconds) + ", \"name\": \"" + name +
           "\", \"records\": [" + list + "]}";
}

// A TVF file with one double field (id 1), each record with its period.
std::string tvfFileJson(int periodSeconds, const std::vector<DatedRecord>& records) {
    std::string list;
    for (const DatedRecord& r : records) {
        const XCDateTime& d = r.end;
        const long long ms = ((d.getHour() * 60LL + d.getMinute()) * 60 + d.getSecond()) * 1000;
        list += std::string(list.empty() ? "" : ", ") + "{\"date\": [" + std::to_string(d.getYear()) + ", " +
                std::to_string(d.getMonth()) + ", " + std::to_string(d.getDay()) + ", " + std::to_string(ms) +
                "], \"period\": " + std::to_string(periodSeconds) + ", \"values\": [[1, \"d\", " +
                decimal(r.value) + ", 8]]}";
    }
    return "{\"kind\": \"tvf\", \"fields\": [[1, 8]], \"records\": [" + list + "]}";
}

// The variable table of the zone's member: its voltage "VI1" (an averaged
// quantity of the zone table) stored under record code 1, as the store
// model's files hold it.
class RecordDatesMemberTable : public XCDriverVars {
public:
    bool createVariables() override {
        XCDriverVars::createVariables();
        XCVSVariable* variable = addVariable(1000, L"VI1", "<textStr>Voltage L1</textStr>",
                                             XCVSValue::TypeDOUBLE, 3, 1, 0, 1, 0, 1);
        if (variable != nullptr)
            variable->setFlagBits(2, 4, 5, 6, -1);
        return true;
    }
};

XCDriverVars* makeRecordDatesMemberTable(const wchar_t*) {
    return new RecordDatesMemberTable();
}

// A stored group holding X (always 1) under record code 3, stored at the
// period (in minutes, as its "savePeriod" gives it).
std::string storedGroup(const std::string& name, const char* savePeriodMinutes) {
    return "<variablesGroup><id>" + name + "</id><name>" + name + "</name><save>T</save><savePeriod>" +
           savePeriodMinutes +
           "</savePeriod><variables><variable><name>X</name><value>1</value><stdCode>3</stdCode>"
           "</variable></variables></variablesGroup>";
}

// A host root with the data folder "/Data/" and the configuration folder
// "/cfg/"; the device base's store model writes its records through the
// fake wall clock.
class RecordDates : public DriverEventsFixture {
protected:
    void SetUp() override {
        DriverEventsFixture::SetUp();
        data.reset(new DataFolder());
        data->setup->setCfgPath(XCWString(L"/cfg/"));
        data->writeFile("cfg/.keep", "");
        // The tables of the registered driver types ("R$CAL", ...).
        modelRegistry();
        registerDriverVarsMaker(L"RD_MEMBER", &makeRecordDatesMemberTable);
    }
    void TearDown() override {
        for (const auto& group : groups)
            group->stop();
        groups.clear();
        devices.clear();
        data.reset();
        DriverEventsFixture::TearDown();
    }

    void writeWith(const char* writer, const std::string& relative, const std::string& json) {
        data->writeFile(relative, "");
        const ProgramResult r = runProgram({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR "/") + writer,
                                            "write", data->root + "/" + relative},
                                           json);
        ASSERT_EQ(0, r.exitCode) << r.output;
    }

    // The data file of this month of a driver, below the host root.
    static std::string monthFile(const std::string& name, const XCDateTime& month, const char* extension) {
        char relative[160];
        std::snprintf(relative, sizeof relative, "Data/%04d/%02d/%s %02d-%04d.%s", month.getYear(),
                      month.getMonth(), name.c_str(), month.getMonth(), month.getYear(), extension);
        return relative;
    }

    // The rows of a test record set: date and its first cell.
    static AnsweredRows rowsOf(const TestRecordSet& set) {
        AnsweredRows out;
        for (const auto& row : set.rows) {
            auto cell = row.second->cells.find(0);
            out[row.first] = cell == row.second->cells.end() ? -1.0 : cell->second;
        }
        return out;
    }

    // The raw rows of a record set over one variable read for the period.
    static AnsweredRows rowsOf(const wchar_t* variable, const XCDateTime& from, const XCDateTime& to) {
        XCLoggerInfo info;
        info.addVariable(XCWString(variable));
        XCLoggerData set;
        set.setInfo(info);
        AnsweredRows out;
        EXPECT_TRUE(set.setPeriod(from, to));
        LoggerDataRecordList* rows = set.recordsForPeriod(XCTimeSpan());
        if (rows == nullptr)
            return out;
        for (LoggerDataRecord& row : *rows) {
            const LoggerDataRecord::Cell* cell = row.cell(0);
            out[row.date.toUnixSeconds()] = cell != nullptr && cell->isSet ? cell->value.getDouble() : -1.0;
        }
        return out;
    }

    // Loads and registers a group; one that works its history out from its
    // formulas is started, as they are compiled at its start.
    XCDriverVirtualCalculatedVariables* loadGroup(XCDriverVirtualCalculatedVariables* group,
                                                  const std::string& xml, bool started = false) {
        XmlDocument document;
        EXPECT_TRUE(document.parse(xml.c_str())) << xml;
        groups.emplace_back(group);
        if (!group->loadConfig(document.getRoot())) {
            ADD_FAILURE() << "refused: " << xml;
            return nullptr;
        }
        group->registerName();
        if (started) {
            EXPECT_EQ(1, group->start());
        }
        return group;
    }

    FakeWallClock clock;
    std::unique_ptr<DataFolder> data;
    std::vector<std::unique_ptr<XCDriver>> devices;
    std::vector<std::unique_ptr<XCDriverVirtualCalculatedVariables>> groups;
};

// A store model answering its STD records as values or as counters, named
// after the period so that each period has files of its own.
class RecordDatesModel : public HistoryModel {
public:
    RecordDatesModel(const std::wstring& name, int periodSeconds, XCDriverVars* table = nullptr)
        : HistoryModel((name + std::to_wstring(periodSeconds)).c_str(), periodSeconds, table) {}
    // Stores one record of the variable's value whose period ends at `end`.
    void storeCodeAt(const XCDateTime& end, uint32_t code, double value) {
        FakeWallClock::set(end - storePeriod());
        start();
        findVariableByCode(code)->setValueDouble(value);
        newData = true;
        storeIfDue(end);
    }
};

TEST_F(RecordDates, EveryReaderAnswersEachRecordAtTheStartOfItsPeriodWhateverThePeriod) {
    struct Period {
        int seconds;
        const char* savePeriodMinutes; // as a calculated group's "savePeriod" gives it
    };
    const Period periods[] = {{6, "0.1"}, {7, "0.11667"}, {30, "0.5"}, {90, "1.5"}, {900, "15"}};
    const int kRows = 8;
    // Each reader, handed the period, the records (dated at their periods'
    // ends) and the period asked for, gives the rows it answers.
    typedef std::function<AnsweredRows(const Period&, const std::vector<DatedRecord>&, const XCDateTime&,
                                       const XCDateTime&)>
        Reader;
    // The device base over a TVF file, its rows on the step.
    const auto tvfReader = [&](int step) -> Reader {
        return [&, step](const Period& p, const std::vector<DatedRecord>& records, const XCDateTime& from,
                         const XCDateTime& to) {
            RecordDatesModel model(L"TVF", p.seconds);
            writeWith("tv_file.py", "Data/records.tvf", tvfFileJson(p.seconds, records));
            XCTvfFile file;
            EXPECT_TRUE(file.open(XCWString(L"/Data/records.tvf"), true));
            TestRecordSet set({kCodeAverage});
            EXPECT_TRUE(model.fillTvfHistoryRows(set, {{0, 1, -8}}, file, from, to, step));
            return rowsOf(set);
        };
    };
    const std::vector<std::pair<std::string, Reader>> readers = {
        {"device STD values",
         [&](const Period& p, const std::vector<DatedRecord>& records, const XCDateTime& from,
             const XCDateTime& to) {
             RecordDatesModel model(L"STDV", p.seconds);
             for (const DatedRecord& r : records)
                 model.storeAt(r.end, r.value);
             TestRecordSet set({kCodeAverage});
             EXPECT_TRUE(model.queryHistory(set, from, to));
             return rowsOf(set);
         }},
        {"device STD counters",
         [&](const Period& p, const std::vector<DatedRecord>& records, const XCDateTime& from,
             const XCDateTime& to) {
             // Readings growing by the value each period: each row's
             // increment is its record's value.
             RecordDatesModel model(L"STDC", p.seconds);
             model.counters = true;
             model.counterMaximum = 1e9;
             double reading = 1000;
             for (const DatedRecord& r : records)
                 model.storeAt(r.end, reading += r.value);
             TestRecordSet set({kCodeAverage});
             EXPECT_TRUE(model.queryHistory(set, from, to));
             return rowsOf(set);
         }},
        {"device TVF, rows on a 5 s step", tvfReader(5)},
        {"device TVF, rows to the second", tvfReader(1)},
        {"Generic Modbus",
         [&](const Period& p, const std::vector<DatedRecord>& records, const XCDateTime& from,
             const XCDateTime& to) {
             std::unique_ptr<XCDriverDeviceGMODBUS> device = gmodbustest::loadDevice(gmodbustest::deviceXml(
                 gmodbustest::registerVariable("PLAIN", 3, 1, {{"save", "T"}, {"varCode", "3"}}),
                 "<savePeriod>" + std::to_string(p.seconds) + "</savePeriod>"));
             EXPECT_TRUE(device);
             if (!device)
                 return AnsweredRows();
             writeWith("virtual_file.py", monthFile("Meter", from, "std"),
                       virtualFileJson(p.seconds, "Meter", 3, records));
             TestRecordSet set({0});
             EXPECT_TRUE(device->queryHistory(set, from, to));
             return rowsOf(set);
         }},
        {"calculated group, stored",
         [&](const Period& p, const std::vector<DatedRecord>& records, const XCDateTime& from,
             const XCDateTime& to) {
             loadGroup(new XCDriverVirtualCalculatedVariables(), storedGroup("Src", p.savePeriodMinutes));
             writeWith("virtual_file.py", monthFile("R$CAL_Src", from, "std"),
                       virtualFileJson(p.seconds, "R$CAL_Src", 3, records));
             return rowsOf(L"R$CAL_Src.X", from, to);
         }},
        {"calculated group, worked out on the fly",
         [&](const Period& p, const std::vector<DatedRecord>& records, const XCDateTime& from,
             const XCDateTime& to) {
             // The formulas over a group are prepared from its started
             // variables. The wall clock stands still years after the
             // records, so the running source stores none among them.
             FakeWallClock::set(XCDateTime(2030, 1, 1, 0, 0, 0, 0, 0));
             loadGroup(new XCDriverVirtualCalculatedVariables(), storedGroup("Src2", p.savePeriodMinutes),
                       true);
             loadGroup(new XCDriverVirtualCalculatedVariables(),
                       "<variablesGroup><id>D</id><name>Der</name><variables><variable><name>Y</name>"
                       "<value>[R$CAL_Src2.X]</value></variable></variables></variablesGroup>",
                       true);
             writeWith("virtual_file.py", monthFile("R$CAL_Src2", from, "std"),
                       virtualFileJson(p.seconds, "R$CAL_Src2", 3, records));
             return rowsOf(L"R$CAL_Der.Y", from, to);
         }},
        {"zone",
         [&](const Period& p, const std::vector<DatedRecord>& records, const XCDateTime& from,
             const XCDateTime& to) {
             RecordDatesModel* member =
                 new RecordDatesModel(L"ZM", p.seconds, createDriverVars(L"RD_MEMBER"));
             devices.emplace_back(member);
             member->setId(member->getName().data());
             member->registerName();
             for (const DatedRecord& r : records)
                 member->storeCodeAt(r.end, 1000, r.value);
             const std::string id = "ZM" + std::to_string(p.seconds);
             loadGroup(new XCDriverVirtualZone(),
                       "<zone><id>Z</id><name>North</name><devices><device><id>" + id +
                           "</id><driver>RD_MEMBER</driver></device></devices></zone>",
                       true);
             return rowsOf(L"R$ZONE_North.VI1", from, to);
         }},
    };

    for (const Period& p : periods) {
        // Records dated on the period's grid, as the store ticks date them:
        // one closing the period before "from", kRows in the period asked
        // for and one closing the period that starts at "to".
        const XCTimeSpan span(0, 0, 0, p.seconds, 0, 0);
        XCDateTime from(2024, 3, 15, 10, 0, 0, 0, 0);
        from.truncateToPeriod(span);
        const XCDateTime to = from + XCTimeSpan(0, 0, 0, p.seconds * kRows, 0, 0);
        std::vector<DatedRecord> records;
        AnsweredRows expected;
        for (int k = 0; k <= kRows + 1; ++k) {
            const XCDateTime end = from + XCTimeSpan(0, 0, 0, p.seconds * k, 0, 0);
            records.push_back({end, 10.0 + k});
            if (k >= 1 && k <= kRows)
                expected[(end - span).toUnixSeconds()] = 10.0 + k;
        }
        for (const auto& reader : readers) {
            SCOPED_TRACE(reader.first + ", period " + std::to_string(p.seconds) + " s");
            const AnsweredRows answered = reader.second(p, records, from, to);
            EXPECT_EQ(expected, answered);
            // Every group's thread ends before any group goes: a group's
            // formulas may read another group.
            for (const auto& group : groups)
                group->stop();
            groups.clear();
            devices.clear();
        }
    }
}

// A stored group whose period changes within the month (loaded again with
// another store period, as after its configuration is changed) stores into
// the month file begun at the first period; its own history reader answers
// every record at the start of the period it was stored for: 900 s, then
// 10 s (shorter), then 60 s (longer, its first record covering only what
// followed the last 10 s one).
TEST_F(RecordDates, AStoredGroupAnswersEachRecordAtItsOwnPeriodAfterItsPeriodChangesWithinTheMonth) {
    const XCDateTime at(2024, 3, 15, 10, 0, 0, 0, 0);
    const auto later = [&](int seconds) { return at + XCTimeSpan(0, 0, 0, seconds, 0, 0); };
    const struct {
        int seconds;
        const char* savePeriodMinutes;
        std::vector<int> ends; // seconds after 10:00 at which each record's period ends
    } runs[] = {
        {900, "15", {900, 1800}},
        {10, "0.16667", {1810, 1820, 1830}},
        {60, "1", {1860, 1920}},
    };
    for (const auto& run : runs) {
        groups.clear();
        // The group is started a period before its first record is due.
        FakeWallClock::set(later(run.ends.front() - run.seconds));
        XCDriverVirtualCalculatedVariables* group = loadGroup(
            new XCDriverVirtualCalculatedVariables(), storedGroup("Per", run.savePeriodMinutes), true);
        ASSERT_NE(group, nullptr);
        group->stop();
        ASSERT_EQ(run.seconds, group->getPeriod().getTotalSeconds());
        for (int end : run.ends) {
            group->runCycle();
            group->onSecondTick(later(end));
        }
    }
    AnsweredRows expected;
    for (int start : {0, 900, 1800, 1810, 1820, 1830, 1860})
        expected[later(start).toUnixSeconds()] = 1.0;
    EXPECT_EQ(expected, rowsOf(L"R$CAL_Per.X", at - XCTimeSpan(0, 1, 0, 0, 0, 0), later(3600)));
    // The later periods are kept beside the month file.
    EXPECT_NE(std::string::npos, data->read(monthFile("R$CAL_Per", at, "pstd")).find("every 10\n"));
}

} // namespace
