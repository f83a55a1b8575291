#include <cstdlib>
#include <map>
#include <string>

#include "RecordSetFixture.h"
#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerDataDiscriminator.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "formulas/LoggedRowCondition.h"
#include "model/variables/XCVSVariable.h"
#include "support/RunProgram.h"

// Discriminated columns of record sets over STD files written by the
// independent writer of tests/peers and ".xdct" documents in the
// configuration folder.

namespace {

// Day type W (2024-03-04) has Peak 08:00-14:00, an overlapping Flat slot and
// Night 20:00-24:00; 2024-03-08 has no day type.
const char kTariffDocument[] =
    "<d><type>SLOTS</type><setZeroOutsideSlot>%s</setZeroOutsideSlot>"
    "<hourTypes><hour><id>1</id><name>Peak</name></hour><hour><id>2</id><name>Night</name></hour>"
    "<hour><id>3</id><name>Flat</name></hour></hourTypes>"
    "<dayTypes><day><name>W</name><id>W</id>"
    "<slot><id>1</id><from>08:00</from><to>14:00</to></slot>"
    "<slot><id>3</id><from>10:00</from><to>18:00</to></slot>"
    "<slot><id>2</id><from>20:00</from><to>24:00</to></slot></day></dayTypes>"
    "<calendar><y><year>2024</year><month3><day4>W</day4></month3></y></calendar></d>";

const char kWeatherDocument[] =
    "<d><type>CONDITIONS</type><setZeroOutsideSlot>F</setZeroOutsideSlot><conditions>"
    "<condition><id>1</id><name>Hot</name><exp>[METER.K8] &gt; 5</exp></condition>"
    "<condition><id>2</id><name>Always</name><exp>1</exp></condition>"
    "<condition><id>3</id><name>Bad</name><exp>((</exp></condition>"
    "</conditions></d>";

std::string tariffDocument(const char* zeroOutside) {
    char text[2048];
    std::snprintf(text, sizeof text, kTariffDocument, zeroOutside);
    return text;
}

// The packed date of the STD files with year base 2024.
unsigned long long packedDate(int mo, int d, int h, int mi) {
    return (((((0ull * 16 + mo) * 32 + d) * 32 + h) * 64 + mi) * 64);
}

struct PeerRow {
    int month, day, hour, minute; // the record's date: the end of its minute
    double k3, k8;
};

// A one-minute STD file of K3 and K8 (record codes 1003 and 1008, doubles);
// the meter reads K3, a counter, from thousandths.
bool writePeerStd(const std::string& path, const std::vector<PeerRow>& rows) {
    std::string json = "{\"name\":\"DrvTest\",\"version\":\"Alpha\",\"header\":[[20780,24],[20790,60]],"
                       "\"records\":{\"codes\":[4409,29675,29680],\"rows\":[";
    for (size_t i = 0; i < rows.size(); ++i) {
        const PeerRow& r = rows[i];
        json += (i ? "," : "") + std::string("[") +
                std::to_string(packedDate(r.month, r.day, r.hour, r.minute)) + "," +
                std::to_string(r.k3 * 1000) + "," + std::to_string(r.k8) + "]";
    }
    json += "]}}";
    return runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", path}, json).exitCode ==
           0;
}

XCDateTime discUtc(int mo, int d, int h, int mi) {
    return XCDateTime(2024, mo, d, h, mi, 0, 0, 0);
}

class DiscriminatorColumns : public RecordSetFixture {
protected:
    void SetUp() override {
        RecordSetFixture::SetUp();
        const char* tz = std::getenv("TZ");
        savedTz = tz ? tz : "";
        hadTz = tz != nullptr;
        setenv("TZ", "UTC0", 1);
        tzset();
        setup->setCfgPath(XCWString(L"/cfg/"));
        scratch.write("cfg/Site.Tariffs.xdct", tariffDocument("T"));
        scratch.write("cfg/Site.Quiet.xdct", tariffDocument("F"));
        scratch.write("cfg/Site.Weather.xdct", kWeatherDocument);
        scratch.makeDirs("Data/2024/03");
        installLoggedRowConditions();
    }
    void TearDown() override {
        installRecordConditionCompiler(nullptr);
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        RecordSetFixture::TearDown();
    }

    // Loads the columns over 2024-03-04 to 2024-03-09; per column the
    // values by "d hh:mm" of the rows that hold one.
    std::vector<std::map<std::string, double>> load(const std::vector<const wchar_t*>& columns,
                                                    XCLoggerData& set) {
        XCLoggerInfo info;
        for (const wchar_t* c : columns)
            info.addVariable(XCWString(c));
        set.setInfo(info);
        EXPECT_EQ(static_cast<int>(columns.size()), set.info().variableCount());
        set.setPeriod(discUtc(3, 4, 0, 0), discUtc(3, 9, 0, 0));
        std::vector<std::map<std::string, double>> out(columns.size());
        LoggerDataRecordList& raw = set.rawRecords();
        for (auto row = raw.begin(); row != raw.end(); ++row)
            for (size_t c = 0; c < columns.size(); ++c)
                if (const LoggerDataRecord::Cell* cell = row->cell(static_cast<int>(c)))
                    if (cell->isSet) {
                        char key[32];
                        std::snprintf(key, sizeof key, "%d %02d:%02d", row->date.getDay(),
                                      row->date.getHour(), row->date.getMinute());
                        out[c][key] = cell->value.getDouble();
                    }
        return out;
    }

    std::string savedTz;
    bool hadTz = false;
};

typedef std::map<std::string, double> Cells;

} // namespace

TEST_F(DiscriminatorColumns, SlotsSelectTheLocalTimesOfTheirHourType) {
    Meter meter(L"METER", 60);
    Meter other(L"OTHER", 60);
    // Rows (the minute before each record's date): 07:59, 08:00, 13:59,
    // 14:00 and 23:59 of the W day, 10:00 of a day without day type.
    ASSERT_TRUE(writePeerStd(scratch.at("Data/2024/03/METER 03-2024.std"), {{3, 4, 8, 0, 1, 0},
                                                                            {3, 4, 8, 1, 2, 0},
                                                                            {3, 4, 14, 0, 3, 0},
                                                                            {3, 4, 14, 1, 4, 0},
                                                                            {3, 5, 0, 0, 5, 0},
                                                                            {3, 8, 10, 1, 6, 0}}));
    // Another device with a row where METER has none.
    ASSERT_TRUE(writePeerStd(scratch.at("Data/2024/03/OTHER 03-2024.std"), {{3, 4, 9, 1, 70, 0}}));

    XCLoggerData set;
    const auto cells = load({L"Tariffs.xdct@Peak:METER.K3", L"Tariffs.xdct@Night:METER.K3",
                             L"Quiet.xdct@Peak:METER.K3", L"Tariffs.xdct@Peak:OTHER.K3"},
                            set);
    // "T": 0 outside the slot; the row of the other device has no value of
    // METER and stays empty.
    EXPECT_EQ(
        (Cells{
            {"4 07:59", 0}, {"4 08:00", 2}, {"4 13:59", 3}, {"4 14:00", 0}, {"4 23:59", 0}, {"8 10:00", 0}}),
        cells[0]);
    EXPECT_EQ(
        (Cells{
            {"4 07:59", 0}, {"4 08:00", 0}, {"4 13:59", 0}, {"4 14:00", 0}, {"4 23:59", 5}, {"8 10:00", 0}}),
        cells[1]);
    // "F": nothing outside the slot.
    EXPECT_EQ((Cells{{"4 08:00", 2}, {"4 13:59", 3}}), cells[2]);
    EXPECT_EQ((Cells{{"4 09:00", 70}}), cells[3]);
}

TEST_F(DiscriminatorColumns, ColumnsShareMatchersAndDocumentsAndRefuseMalformedReferences) {
    XCLoggerDataDiscriminator loader;
    for (const wchar_t* accepted : {L"Tariffs.xdct@Peak:METER.K3", L"Tariffs.xdct@Peak:METER.K8",
                                    L"Tariffs.xdct@Night:METER.K3", L"Tariffs.xdct@Peak:GOBACK@2:METER.K3"})
        EXPECT_TRUE(loader.addVariable(XCWString(accepted))) << std::wstring(accepted);
    for (const wchar_t* refused :
         {L"METER.K3", L"Tariffs.xdct:METER.K3", L"@Peak:METER.K3", L"Tariffs.xdct@Peak:.K3",
          L"Tariffs.xdct@Peak:METER.", L"Tariffs.xdct@Peak:GOBACK@0:METER.K3",
          L"Tariffs.xdct@Peak:GOBACK@x:METER.K3", L"Tariffs.xdct@Peak:BACK@2:METER.K3",
          L"Tariffs.xdct@Peak:GOBACK@:METER.K3"})
        EXPECT_FALSE(loader.addVariable(XCWString(refused))) << std::wstring(refused);
    EXPECT_EQ(4u, loader.entryCount());
    EXPECT_EQ(2u, loader.matcherCount());
    EXPECT_EQ(1u, loader.definitionCount());
    // One underlying variable per distinct reference.
    ASSERT_EQ(3, loader.info().variableCount());
    EXPECT_EQ(2, loader.info().indexOfVariable(XCWString(L"GOBACK@2:METER.K3")));
}

TEST_F(DiscriminatorColumns, ConditionsSelectRowsByTheValuesOfAnotherVariable) {
    Meter meter(L"METER", 60);
    // Formulas read variables that carry a property flag.
    meter.findVariableByCode(1008)->setFlagBits(2, -1);
    ASSERT_TRUE(
        writePeerStd(scratch.at("Data/2024/03/METER 03-2024.std"),
                     {{3, 4, 8, 1, 1, 2}, {3, 4, 8, 2, 2, 9}, {3, 4, 8, 3, 3, 5}, {3, 4, 8, 4, 4, 6}}));
    XCLoggerData set;
    const auto cells = load(
        {L"Weather.xdct@Hot:METER.K3", L"Weather.xdct@Always:METER.K3", L"Weather.xdct@Bad:METER.K3"}, set);
    EXPECT_EQ((Cells{{"4 08:01", 2}, {"4 08:03", 4}}), cells[0]);
    EXPECT_EQ((Cells{{"4 08:00", 1}, {"4 08:01", 2}, {"4 08:02", 3}, {"4 08:03", 4}}), cells[1]);
    // A formula that does not compile leaves its column empty, not 0.
    EXPECT_EQ(Cells{}, cells[2]);
}

TEST_F(DiscriminatorColumns, AnUnreadableDocumentLeavesItsColumnEmptyAndIsLogged) {
    Meter meter(L"METER", 60);
    ASSERT_TRUE(writePeerStd(scratch.at("Data/2024/03/METER 03-2024.std"), {{3, 4, 8, 1, 1, 0}}));
    // The index still names Peak (the document was damaged after it was
    // built), so the column binds; the document itself cannot be read.
    scratch.write("cfg/Site.Broken.xdcti", "<hourTypes><hour><name>Peak</name></hour></hourTypes>");
    scratch.write("cfg/Site.Broken.xdct", "<d><type>SLOTS</type><hourTypes>");
    initLogSystem(L"WARNING", L"CONSOLE", nullptr);
    XCLoggerData set;
    ::testing::internal::CaptureStderr();
    const auto cells = load({L"Broken.xdct@Peak:METER.K3", L"Tariffs.xdct@Peak:METER.K3"}, set);
    const std::string log = ::testing::internal::GetCapturedStderr();
    initLogSystem(L"NONE", L"", nullptr);
    EXPECT_EQ(Cells{}, cells[0]);
    EXPECT_EQ((Cells{{"4 08:00", 1}}), cells[1]);
    EXPECT_NE(std::string::npos, log.find("Discriminator 'Broken.xdct' has no readable definition")) << log;
}
