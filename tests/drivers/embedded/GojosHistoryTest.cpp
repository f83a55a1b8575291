/*
 * Checks how the box turns counter readings stored in monthly STD files into history rows with
 * increases, begin and end readings and flows. writeMonth has a Python peer write a file at the
 * path the box itself gives for that month, read() queries the first hour of 1 March 2024, and
 * row() picks one result by its start time. GojosRecordSet receives the values and keeps only the
 * cells the box sets, so a test can tell a missing value from a zero. The last test goes the other
 * way: the box creates a file and the peer dumps it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GojosTestSupport.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/sys/XCLogSystem.h"
#include "foundation/text/TextEncoding.h"
#include "platform/XCHostPath.h"
#include "support/RunProgram.h"
#include "support/ScratchFolder.h"
#include "model/values/XCValue.h"

// The counters' history of the host box, read from STD files written by the
// independent writer of tests/peers/std_file.py.

namespace {

// Rows by time, cells by column; the requested codes in column order.
class GojosRecordSet : public HistoryRecordSet {
public:
    class GojosRow : public Row {
    public:
        void setDouble(int cell, double value) override { cells[cell] = value; }
        void setValue(int cell, const XCValue& value) override { cells[cell] = value.getDouble(); }
        // A cell that was never set has no entry, which the tests check with count().
        std::map<int, double> cells;
    };
    explicit GojosRecordSet(std::vector<uint32_t> codes) : m_codes(std::move(codes)) {}
    XCTimeSpan getRecordPeriod() const override { return XCTimeSpan(0, 0, 0, 900, 0, 0); }
    // The period asked for is ignored, so the set stays at 900 seconds whatever the box passes.
    void setRecordPeriod(const XCTimeSpan&) override {}
    std::vector<Requested> requestedVariables(XCDriver&) override {
        std::vector<Requested> out;
        // The position in the list becomes the cell number: code 9 is the fifth entry and so fills
        // cell 4, kC2.
        for (size_t i = 0; i < m_codes.size(); ++i)
            out.push_back({m_codes[i], static_cast<int>(i)});
        return out;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override {
        // operator[] adds an empty pointer for a new time, filled just below. A second call for
        // the same time gets the same row, so values that arrive separately end up together. The
        // set keeps ownership of the row.
        std::unique_ptr<GojosRow>& row = rows[time.toUnixSeconds()];
        if (!row)
            row.reset(new GojosRow());
        return row.get();
    }
    std::map<int64_t, std::unique_ptr<GojosRow>> rows;

private:
    std::vector<uint32_t> m_codes;
};

// Codes: C1 8, C2 9, C3 10, C1B 16, C1E 24, F1 32, F2 33, F3 34.
const std::vector<uint32_t> kAsked = {8, 16, 24, 32, 9, 33, 10, 34};
// The order must match kAsked, since these names serve as cell numbers: kF3 is 7 and kAsked[7] is
// 34.
enum Column { kC1, kC1B, kC1E, kF1, kC2, kF2, kC3, kF3 };

// A packed STD record date of 2024 (the files' year base).
uint32_t packedDate(int month, int day, int hour, int minute, int second) {
    // From the top: year, month (4 bits), day (5), hour (5), minute (6) and second (6). For 1
    // March 00:15:00 the steps give 3 x 32 + 1 = 97, then 3104, 198671 and 12714944.
    return (((((0u * 16 + month) * 32 + day) * 32 + hour) * 64 + minute) * 64 + second);
}

class GojosHistory : public ::testing::Test {
protected:
    void SetUp() override {
        events.reset(new XCSystemEventsServer());
        initLogSystem(L"NONE", L"", nullptr);
        XCHostPath::setRoot(root.path());
        // The save period of 60 differs on purpose from the 900 seconds in the files, so a flow
        // worked out with the wrong one shows. Only flow 1 is configured.
        settings.reset(new GojosSettings(
            "<devices>" +
            gojosBoxElement("<savePeriod>60</savePeriod><flows><flow><num>1</num><enabled>T</enabled>"
                            "<factor>0.01</factor><time>3600</time></flow></flows>") +
            "</devices>"));
        box = loadGojosBox(settings->document());
    }
    void TearDown() override {
        box.reset();
        settings.reset();
        XCHostPath::resetRoot();
        events.reset();
    }
    // The month's STD file of the box (system path) written by the peer:
    // record period 900 s in header 310, the date and counters C1 to C3.
    std::wstring writeMonth(int month, const std::vector<std::vector<double>>& rows) {
        wchar_t path[512];
        box->getDataFilePath(path, 512, XCDateTime(2024, month, 1, 0, 0, 0, 0, 0), 0);
        XCString narrow;
        wideToUtf8(narrow, XCWString(path));
        const std::string host = XCHostPath::map(narrow.data());
        // makeDirs takes a path relative to the root, so the root with its slash is cut from the
        // front and the file name from the end.
        root.makeDirs(host.substr(root.path().size() + 1, host.rfind('/') - root.path().size() - 1));
        std::string json =
            "{\"name\":\"DrvGOJOSEM\",\"version\":\"Alpha\",\"header\":[[20780,24],[20790,900]],"
            "\"records\":{\"codes\":[4409,5846,5847,5848],\"rows\":[";
        for (size_t i = 0; i < rows.size(); ++i) {
            json += i ? ",[" : "[";
            // The cast matters because std::to_string writes a double with six decimals;
            // 4294967290.0 must reach the peer as 4294967290.
            for (size_t k = 0; k < rows[i].size(); ++k)
                json += (k ? "," : "") + std::to_string(static_cast<unsigned long long>(rows[i][k]));
            json += "]";
        }
        json += "]}}";
        ProgramResult r =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", host}, json);
        EXPECT_EQ(0, r.exitCode) << r.output;
        // The system path goes back, not the mapped host path, because readHistoryFile is given
        // paths of that kind.
        return path;
    }
    std::unique_ptr<GojosRecordSet> read(const std::wstring& path) {
        std::unique_ptr<GojosRecordSet> set(new GojosRecordSet(kAsked));
        EXPECT_TRUE(box->readHistoryFile(*set, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                         XCDateTime(2024, 3, 1, 1, 0, 0, 0, 0), path.c_str()));
        return set;
    }
    static const std::map<int, double>* row(const GojosRecordSet& set, int hour, int minute) {
        auto it = set.rows.find(XCDateTime(2024, 3, 1, hour, minute, 0, 0, 0).toUnixSeconds());
        return it == set.rows.end() ? nullptr : &it->second->cells;
    }

    ScratchFolder root;
    std::unique_ptr<XCSystemEventsServer> events;
    std::unique_ptr<GojosSettings> settings;
    std::unique_ptr<XCDriverEmbeddedDeviceGOJOS> box;
};

TEST_F(GojosHistory, IncreasesRolloversResetsAndFlowsOverTheRecordPeriod) {
    // The returned path is dropped: the box is handed only March's path and has to find February's
    // file by itself.
    writeMonth(2, {{static_cast<double>(packedDate(2, 29, 23, 45, 0)), 70, 4294967000.0, 950}});
    const std::wstring march =
        writeMonth(3, {{static_cast<double>(packedDate(3, 1, 0, 15, 0)), 100, 4294967290.0, 1000},
                       {static_cast<double>(packedDate(3, 1, 0, 30, 3)), 130, 5, 900}});
    std::unique_ptr<GojosRecordSet> set = read(march);
    // February's record serves as a base only and gets no row of its own.
    ASSERT_EQ(2u, set->rows.size());

    // The month's first row takes its base from February's last record.
    const std::map<int, double>* first = row(*set, 0, 0);
    ASSERT_NE(nullptr, first);
    EXPECT_DOUBLE_EQ(30, first->at(kC1));
    EXPECT_DOUBLE_EQ(70, first->at(kC1B));
    EXPECT_DOUBLE_EQ(100, first->at(kC1E));
    // 30 x 0.01 x 3600 / 900 (the file's period, not the save period of 60 s).
    EXPECT_NEAR(1.2, first->at(kF1), 1e-9);
    // 4294967290 - 4294967000 = 290; for C3 it is 1000 - 950 = 50.
    EXPECT_DOUBLE_EQ(290, first->at(kC2));
    EXPECT_DOUBLE_EQ(50, first->at(kC3));

    // Stored at 00:30:03: the row of 00:15; 4294967290 then 5 rolled over,
    // 1000 then 900 was a reset and gives nothing.
    const std::map<int, double>* second = row(*set, 0, 15);
    ASSERT_NE(nullptr, second);
    EXPECT_DOUBLE_EQ(30, second->at(kC1));
    EXPECT_DOUBLE_EQ(100, second->at(kC1B));
    // The counter wraps at 2^32: 4294967296 - 4294967290 + 5 = 11.
    EXPECT_DOUBLE_EQ(11, second->at(kC2));
    // Flow 2 has no configuration; the expected value corresponds to a factor of 1 and a time of
    // 60.
    EXPECT_NEAR(11 * 60.0 / 900.0, second->at(kF2), 1e-9);
    EXPECT_EQ(0u, second->count(kC3));
    EXPECT_EQ(0u, second->count(kF3));
}

TEST_F(GojosHistory, WithoutThePreviousMonthTheFirstRowHasOnlyItsEndReading) {
    const std::wstring march = writeMonth(3, {{static_cast<double>(packedDate(3, 1, 0, 15, 0)), 100, 1, 1}});
    std::unique_ptr<GojosRecordSet> set = read(march);
    const std::map<int, double>* first = row(*set, 0, 0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, first->count(kC1));
    EXPECT_EQ(0u, first->count(kC1B));
    EXPECT_EQ(0u, first->count(kF1));
    // The end reading needs only the record itself, while the increase, the begin reading and the
    // flow need an earlier one.
    EXPECT_DOUBLE_EQ(100, first->at(kC1E));

    GojosRecordSet none(kAsked);
    EXPECT_FALSE(box->readHistoryFile(none, XCDateTime(2024, 3, 1, 0, 0, 0, 0, 0),
                                      XCDateTime(2024, 3, 1, 1, 0, 0, 0, 0), L"/data/missing.std"));
}

TEST_F(GojosHistory, NewFilesHoldTheDateAndTheRawCounts) {
    root.makeDirs("data");
    ASSERT_TRUE(box->createStdFile(XCWString(L"/data/new.std")));
    ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", root.at("data/new.std")});
    ASSERT_EQ(0, r.exitCode);
    EXPECT_NE(std::string::npos, r.output.find("name DrvGOJOSEM\n")) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("version Alpha\n"));
    // The dump shows codes in hex: 1139 is the 4409 and 16d6 the 5846 that writeMonth uses. A new
    // file has eight counter fields, where writeMonth fills three.
    EXPECT_NE(std::string::npos, r.output.find("codes 1139 16d6 16d7 16d8 16d9 16da 16db 16dc 16dd\n"));
}

} // namespace
