#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CoreExceptionProbe.h"
#include "TypedFileTestSupport.h"
#include "support/SameText.h"

// The VIRTUAL, TVF and TVV writers of the device base against real files,
// read back with the independent readers of tests/peers.

namespace {

class TypedWriters : public DriverEventsFixture {
protected:
    FakeWallClock clock;
    DataFolder data;
};

struct WriterCase {
    const char* kind;
    // Writes the model's snapshot as a record of the time.
    std::function<void(TypedModel&, const XCDateTime&)> write;
    const char* extension;
    const char* peer;
    // What the peer shows for the record of count 7 and level 2.5, dated
    // 10:15, and for the record of count -3 and level 0.25, dated 10:30.
    const char* first;
    const char* second;
    // What it shows of the new file's header.
    const char* header;
};

const WriterCase kWriters[] = {
    {"VIRTUAL", [](TypedModel& m, const XCDateTime& t) { m.writeVirtualRecord(t); }, "std", "virtual_file.py",
     " 1394705700.0 10=7.0 11=2.5", " 1394706600.0 10=-3.0 11=0.25", "format 1.0\nperiod 900\nname PUMP"},
    {"TVF", [](TypedModel& m, const XCDateTime& t) { m.writeTvfRecord(t, 4711); }, "tvf", "tv_file.py",
     "record 2014-03-13+36900000 period=900 ok=1 values 10:00000007 11:0000000000000440",
     "record 2014-03-13+37800000 period=900 ok=1 values 10:fffffffd 11:000000000000d03f",
     "tag=4711 idBits=16\nfields 10:4 11:8 recordLength=25"},
    {"TVV", [](TypedModel& m, const XCDateTime& t) { m.writeTvvRecord(t, 4711); }, "tvv", "tv_file.py",
     "record 2014-03-13+36900000 period=900 ok=1 at=14 length=37 values 10:00000007 11:0000000000000440",
     "period=900 ok=1 at=51 length=37 values 10:fffffffd 11:000000000000d03f",
     "kind=1 version=65536 tag=4711"},
};

} // namespace

TEST_F(TypedWriters, RecordsAreDatedByTheirPeriodsEndAndANewMonthStartsANewFile) {
    for (const WriterCase& c : kWriters) {
        SCOPED_TRACE(c.kind);
        TypedModel model(L"PUMP");
        model.readTyped(7, 2.5);
        c.write(model, XCDateTime(2014, 3, 13, 10, 15, 7, 0, 0));
        model.readTyped(-3, 0.25);
        c.write(model, XCDateTime(2014, 3, 13, 10, 30, 0, 0, 0));
        model.readTyped(1, 1);
        c.write(model, XCDateTime(2014, 4, 1, 0, 0, 4, 0, 0));

        const std::string march = data.at(std::string("2014/03/PUMP 03-2014.") + c.extension);
        const std::string dump = runPeer(c.peer, {"dump", march});
        EXPECT_NE(std::string::npos, dump.find(c.header)) << dump;
        EXPECT_NE(std::string::npos, dump.find(c.first)) << dump;
        EXPECT_NE(std::string::npos, dump.find(c.second)) << dump;
        EXPECT_EQ(2u, recordLines(dump).size()) << dump;
        const std::string april =
            runPeer(c.peer, {"dump", data.at(std::string("2014/04/PUMP 04-2014.") + c.extension)});
        EXPECT_EQ(1u, recordLines(april).size()) << april;
    }
    // The virtual file's index lists both records; only the model creates
    // virtual files.
    const std::string dump = runPeer("virtual_file.py", {"dump", data.at("2014/03/PUMP 03-2014.std")});
    EXPECT_NE(std::string::npos, dump.find("entry 1394706600.0")) << dump;
}

// A count that is not a number is stored as the file's mark of no value
// (the lowest 32-bit number of the TVF and TVV field, no pair at all in the
// virtual file) and an infinite level as the largest double, each logged
// once for the variable however many records hold it.
TEST_F(TypedWriters, NotANumberIsStoredAsNoValueAndBeyondAsTheLimitLoggedOnce) {
    const struct {
        const char* kind;
        const char* record;  // what the peer shows of each record
        const char* missing; // what it must not show
    } expected[] = {
        {"VIRTUAL", " 11=1.7976931348623157e+308", " 10="},
        {"TVF", "values 10:80000000 11:ffffffffffffef7f", " 10:00000000"},
        {"TVV", "values 10:80000000 11:ffffffffffffef7f", " 10:00000000"},
    };
    for (size_t k = 0; k < sizeof expected / sizeof expected[0]; ++k) {
        const WriterCase& c = kWriters[k];
        SCOPED_TRACE(c.kind);
        ASSERT_STREQ(c.kind, expected[k].kind);
        TypedModel model(L"GAPS");
        startCapture();
        for (int minute : {15, 30, 45}) {
            model.readTyped(std::nan(""), HUGE_VAL);
            c.write(model, XCDateTime(2014, 3, 13, 10, minute, 0, 0, 0));
        }
        const std::string log = captured();
        EXPECT_EQ(1, countOf(log, "'COUNT' of 'GAPS' is not a number: stored as no value.")) << log;
        EXPECT_EQ(1, countOf(log, "of 'LEVEL' of 'GAPS' does not fit its stored type")) << log;
        const std::string dump =
            runPeer(c.peer, {"dump", data.at(std::string("2014/03/GAPS 03-2014.") + c.extension)});
        const std::vector<std::string> records = recordLines(dump);
        EXPECT_EQ(3u, records.size()) << dump;
        for (const std::string& record : records) {
            EXPECT_NE(std::string::npos, record.find(expected[k].record)) << record;
            EXPECT_EQ(std::string::npos, record.find(expected[k].missing)) << record;
        }
    }
}

TEST_F(TypedWriters, FailuresRaiseTheirMessageAndNeverReplaceAFile) {
    const std::string foreign = "somebody else's bytes, long enough to be a header of any kind";
    for (const WriterCase& c : kWriters) {
        SCOPED_TRACE(c.kind);
        const std::string relative = std::string("Data/2014/03/KEPT 03-2014.") + c.extension;
        data.writeFile(relative, foreign);
        TypedModel kept(L"KEPT");
        kept.readTyped(1, 1);
        ThrownCore thrown = catchCore([&] { c.write(kept, XCDateTime(2014, 3, 13, 10, 15, 0, 0, 0)); });
        EXPECT_TRUE(thrown.thrown);
        EXPECT_EQ(3, thrown.code);
        EXPECT_EQ(std::string("Can't open ") + c.kind + " file!", thrown.message);
        EXPECT_SAME_TEXT(foreign, data.read(relative));
        EXPECT_EQ(0, kept.creations);

        // A name that would lead out of the month's folder names no file.
        TypedModel escaping(L"../../../ESCAPE");
        escaping.readTyped(1, 1);
        thrown = catchCore([&] { c.write(escaping, XCDateTime(2014, 3, 13, 10, 15, 0, 0, 0)); });
        EXPECT_EQ(std::string("Can't open ") + c.kind + " file!", thrown.message);
        EXPECT_EQ(0, escaping.creations);
        EXPECT_FALSE(data.exists(std::string("ESCAPE 03-2014.") + c.extension));

        // A folder where no file can be made.
        data.writeFile("plain", "x");
        data.setup->setDataPath(XCWString(L"/plain/Data/"));
        TypedModel nowhere(L"NOWHERE");
        nowhere.readTyped(1, 1);
        thrown = catchCore([&] { c.write(nowhere, XCDateTime(2014, 3, 13, 10, 15, 0, 0, 0)); });
        EXPECT_EQ(std::string("Can't create ") + c.kind + " file!", thrown.message);
        data.setup->setDataPath(XCWString(L"/Data/"));
    }
    // A model that keeps no virtual files starts none.
    TypedModel none(L"NONE");
    none.virtualFiles = false;
    none.readTyped(1, 1);
    ThrownCore thrown = catchCore([&] { none.writeVirtualRecord(XCDateTime(2014, 3, 13, 10, 15, 0, 0, 0)); });
    EXPECT_EQ("Can't create VIRTUAL file!", thrown.message);
    EXPECT_EQ(1, none.creations);
    EXPECT_FALSE(data.exists("Data/2014/03/NONE 03-2014.std"));
}

TEST_F(TypedWriters, ARecordTheFileRefusesIsAFailureNotAStoredRecord) {
    // The virtual file refuses a second record of the same date; the typed
    // files replace it (a record not newer than the last replaces it).
    TypedModel model(L"TWICE");
    model.readTyped(1, 1);
    model.writeVirtualRecord(XCDateTime(2014, 3, 13, 10, 15, 0, 0, 0));
    ThrownCore thrown =
        catchCore([&] { model.writeVirtualRecord(XCDateTime(2014, 3, 13, 10, 15, 0, 0, 0)); });
    EXPECT_EQ("Can't add new record to VIRTUAL file!", thrown.message);
    const std::string dump = runPeer("virtual_file.py", {"dump", data.at("2014/03/TWICE 03-2014.std")});
    EXPECT_EQ(1u, recordLines(dump).size()) << dump;
}
