#include <gtest/gtest.h>

#include <functional>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "../../drivers/framework/FrameworkTestDrivers.h"
#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/DriverSettings.h"
#include "formulas/virtual/XCDriverVirtualDiscriminator.h"
#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/XCWorkerControl.h"
#include "formulas/virtual/XCVirtualVariableCalculated.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCVSValueInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "model/variables/XCVSVariableCounter.h"
#include "platform/XCClock.h"
#include "platform/XCHostPath.h"
#include "support/DataStopLines.h"
#include "support/RunProgram.h"
#include "support/RunningTotalCase.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

class CalTestSettings : public DriverSettings {
public:
    XCWString getCfgPath() const override { return m_cfg; }
    XCWString getDataPath() const override { return m_data; }
    int isParkingProduct() const override { return 0; }
    bool isLocalProduct() const override { return false; }
    ParkingSettings getParkingSettings() const override { return m_parking; }
    void setParkingSettings(const ParkingSettings& settings) override { m_parking = settings; }
    XCWString getDriverDisplayNameByType(const XCWString& name) const override { return name; }
    const XmlNode* findDeviceNode(const XCWString&) const override { return nullptr; }

    XCWString m_cfg{L"/cfg/"};
    XCWString m_data{L"/data/"};
    ParkingSettings m_parking;
};

std::atomic<int64_t> g_calWallUs{0};
int64_t calWall() {
    return g_calWallUs.load();
}

// 2024-03-15 10:00:30 UTC.
const int64_t kCalNowSeconds = 1710496830LL;

XCDateTime calAt(int y, int mo, int d, int h, int mi, int s) {
    return XCDateTime(y, mo, d, h, mi, s, 0, 0);
}

std::string calGroup(const std::string& head, const std::string& variables) {
    return "<variablesGroup>" + head + "<variables>" + variables + "</variables></variablesGroup>";
}

std::string calVariable(const std::string& name, const std::string& formula, const std::string& extra = "") {
    return "<variable><name>" + name + "</name><value>" + formula + "</value>" + extra + "</variable>";
}

// A host root in a scratch folder, the set-up's folders "/cfg/" and
// "/data/", a device "D" whose V1 the formulas read, and a fixed wall clock.
class CalculatedVariablesTest : public DriverEventsFixture {
protected:
    void SetUp() override {
        DriverEventsFixture::SetUp();
        XCHostPath::setRoot(scratch.path());
        scratch.makeDirs("cfg");
        g_calWallUs.store(kCalNowSeconds * 1000000);
        XCClock::setWallSource(&calWall);
        settings.reset(new CalTestSettings());
        device.setName(L"D");
        device.setId(L"D-1");
        device.registerName();
        device.findVariableByCode(kCodeV1)->setFlagBits(2, 4, 5, 6, -1);
        setValue(device, kCodeV1, 21.0);
    }
    void TearDown() override {
        // Every group's thread ends before any group goes: a group's
        // formulas may read another group.
        for (const auto& group : groups)
            group->stop();
        groups.clear();
        settings.reset();
        XCClock::setWallSource(nullptr);
        XCHostPath::resetRoot();
        DriverEventsFixture::TearDown();
    }

    // Loads a group element; null when it is refused. Accepted groups are
    // registered and kept until the end of the test.
    XCDriverVirtualCalculatedVariables* load(const std::string& xml) {
        XmlDocument document;
        EXPECT_TRUE(document.parse(xml.c_str())) << xml;
        std::unique_ptr<XCDriverVirtualCalculatedVariables> group(new XCDriverVirtualCalculatedVariables());
        if (!group->LoadCfg(document.getRoot()))
            return nullptr;
        group->registerName();
        groups.push_back(std::move(group));
        return groups.back().get();
    }

    static double number(XCDriver& driver, const wchar_t* name, bool* has = nullptr) {
        XCVSVariable* variable = driver.findVariable(name);
        EXPECT_NE(variable, nullptr);
        if (variable == nullptr)
            return 0.0;
        XCValue value;
        const bool present =
            driver.getVariableStatus(variable) != 0 && driver.getVariableValue(variable, value);
        if (has != nullptr)
            *has = present;
        return value.getDouble();
    }

    std::string dump(const std::string& relative) {
        const ProgramResult result = runProgram(
            {"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump", scratch.at(relative)});
        EXPECT_EQ(0, result.exitCode) << result.output;
        return result.output;
    }
    void writeFile(const std::string& relative, const std::string& json) {
        scratch.makeDirs(relative.substr(0, relative.rfind('/')));
        const ProgramResult result = runProgram(
            {"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "write", scratch.at(relative)}, json);
        ASSERT_EQ(0, result.exitCode) << result.output;
    }

    // The saving group "Rec" (C = 2 x D.V1 under code 11, a record a
    // minute), started until its thread has published C, then stopped: its
    // records fall due at the cycles and ticks the test drives. Null when it
    // is refused.
    XCDriverVirtualCalculatedVariables* ranRecordingGroup() {
        XCDriverVirtualCalculatedVariables* group =
            load(calGroup("<id>G1</id><name>Rec</name><save>T</save><savePeriod>1</savePeriod>",
                          calVariable("C", "[D.V1]*2", "<stdCode>11</stdCode>")));
        if (group == nullptr)
            return nullptr;
        EXPECT_EQ(1, group->start());
        EXPECT_TRUE(waitUntil([&] { return number(*group, L"C") == 42.0; }, 10000));
        group->stop();
        return group;
    }

    // The stored files of group `name` with the running-total case's
    // readings under `code` (none for a record without the value) and the
    // pairs `more` gives for each record.
    void writeCaseFiles(const std::string& name, int code,
                        const std::function<std::string(const RunningTotalCaseRecord&)>& more) {
        std::string months[2];
        for (const RunningTotalCaseRecord& r : runningTotalCaseRecords()) {
            std::string& records = months[r.end.getMonth() - 2];
            char line[96];
            std::snprintf(line, sizeof line, "[%.1f, [[%d, %.1f]", r.end.toUnixTime(), code, r.reading);
            if (std::isnan(r.reading))
                std::snprintf(line, sizeof line, "[%.1f, [[0, 0.0]", r.end.toUnixTime());
            records += (records.empty() ? "" : ", ") + std::string(line) + more(r) + "]]";
        }
        for (int m = 0; m < 2; ++m)
            writeFile("data/2024/0" + std::to_string(m + 2) + "/R$CAL_" + name + " 0" +
                          std::to_string(m + 2) + "-2024.std",
                      R"({"format": "1.0", "period": 900, "name": "R$CAL_)" + name + R"(", "records": [)" +
                          months[m] + "]}");
    }

    ScratchFolder scratch;
    std::unique_ptr<CalTestSettings> settings;
    TestDriver device;
    std::vector<std::unique_ptr<XCDriverVirtualCalculatedVariables>> groups;
};

size_t calRecordCount(const std::string& dump) {
    size_t n = 0;
    for (size_t p = dump.find("\nrecord "); p != std::string::npos; p = dump.find("\nrecord ", p + 1))
        ++n;
    return n;
}

XCVSFlagSet calBits(std::initializer_list<int> bits) {
    XCVSFlagSet set;
    for (int bit : bits)
        set.set(bit);
    return set;
}

// The raw rows of the set, each as "<hour>:<minute>" and its first
// `columns` cells with one decimal ("-" for a cell without a value).
std::vector<std::string> calRows(XCLoggerData& data, int columns) {
    std::vector<std::string> seen;
    LoggerDataRecordList* rows = data.recordsForPeriod(XCTimeSpan());
    EXPECT_NE(rows, nullptr);
    if (rows == nullptr)
        return seen;
    for (LoggerDataRecord& row : *rows) {
        std::string line = std::to_string(row.date.getHour()) + ":" + std::to_string(row.date.getMinute());
        for (int c = 0; c < columns; ++c) {
            const LoggerDataRecord::Cell* cell = row.cell(c);
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, " %.1f", cell != nullptr ? cell->value.getDouble() : 0.0);
            line += cell != nullptr && cell->isSet ? std::string(buffer) : std::string(" -");
        }
        seen.push_back(line);
    }
    return seen;
}

TEST_F(CalculatedVariablesTest, GroupsWithUnsafeIdsOrNamesOrWithoutVariablesAreRefused) {
    struct Case {
        const char* head;
        bool accepted;
    } cases[] = {
        {"<id>G1</id><name>Plant</name>", true},   {"<id>../escape</id><name>Plant</name>", false},
        {"<id>a/b</id><name>Plant</name>", false}, {"<id>G1</id><name>..</name>", false},
        {"<id>G1</id><name>a\\b</name>", false},   {"<id>G1</id><name>x\ty</name>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, load(calGroup(c.head, calVariable("A", "1"))) != nullptr) << c.head;
    XmlDocument document;
    ASSERT_TRUE(document.parse("<variablesGroup><id>G2</id><name>NoList</name></variablesGroup>"));
    XCDriverVirtualCalculatedVariables bare;
    EXPECT_FALSE(bare.LoadCfg(document.getRoot()));
    // A refused group never writes a forced-values file with its id.
    bare.stop();
    EXPECT_FALSE(scratch.exists("escape.xcal.xaux"));
}

TEST_F(CalculatedVariablesTest, LoadingNamesCodesPeriodAndThreadSleep) {
    XCDriverVirtualCalculatedVariables* group =
        load(calGroup("<id>G1</id><name>Plant</name><save>T</save><savePeriod>0.5</savePeriod>",
                      calVariable("A", "1") + calVariable("A", "2") + calVariable("B", "3") + "<variable/>"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(XCWString(L"R$CAL_Plant"), group->getName());
    EXPECT_EQ(2, group->getCalculatedVariableCount());
    EXPECT_EQ(0u, group->findVariable(L"A")->getCode());
    EXPECT_EQ(1u, group->findVariable(L"B")->getCode());
    EXPECT_EQ(30, group->getPeriod().getTotalSeconds());
    EXPECT_TRUE(group->matchesDeviceName(L"R$CAL_Plant"));
    EXPECT_FALSE(group->matchesDeviceName(L"R$CAL_Plant2"));

    XCDriverVirtualCalculatedVariables* unsaved =
        load(calGroup("<id>G2</id><name>Other</name><savePeriod>0.5</savePeriod>", calVariable("A", "1")));
    ASSERT_NE(unsaved, nullptr);
    EXPECT_EQ(900, unsaved->getPeriod().getTotalSeconds());

    const struct {
        int variables;
        unsigned sleep;
    } sleeps[] = {{0, 50}, {100, 525}, {200, 1000}, {400, 1000}};
    for (const auto& s : sleeps) {
        unsaved->computeThreadSleep(s.variables);
        EXPECT_EQ(s.sleep, unsaved->getThreadSleep()) << s.variables;
    }
}

// A counter and an incremental variable read a running total: DIFFERENTIAL
// (8) whatever "sampleMode" names; the other variables keep theirs (AVERAGE
// when none is named).
TEST_F(CalculatedVariablesTest, CountersAndIncrementalVariablesAreDifferentialWhateverTheirSampleMode) {
    const struct {
        const char* name;
        const char* extra;
        int32_t kind;
    } cases[] = {
        {"C", "<isCounter>T</isCounter><sampleMode>AVERAGE</sampleMode>", 8},
        {"CL", "<isCounter>T</isCounter><sampleMode>LAST</sampleMode>", 8},
        {"I", "<isIncremental>T</isIncremental><sampleMode>LAST</sampleMode>", 8},
        {"IA", "<isIncremental>T</isIncremental>", 8},
        {"L", "<sampleMode>LAST</sampleMode>", 7},
        {"A", "", 3},
    };
    std::string variables;
    for (const auto& c : cases)
        variables += calVariable(c.name, "[D.V1]", c.extra);
    XCDriverVirtualCalculatedVariables* group = load(calGroup("<id>G1</id><name>Kinds</name>", variables));
    ASSERT_NE(group, nullptr);
    for (const auto& c : cases) {
        XCVSVariable* variable = group->findVariable(XCWString(c.name).data());
        ASSERT_NE(variable, nullptr) << c.name;
        ASSERT_NE(variable->getValueInfoConst(), nullptr) << c.name;
        EXPECT_EQ(c.kind, variable->getValueInfoConst()->getAggregation()) << c.name;
    }
}

TEST_F(CalculatedVariablesTest, FormulasComputeFromADeviceAndCyclesStopOnlyTheirVariables) {
    XCDriverVirtualCalculatedVariables* group =
        load(calGroup("<id>G1</id><name>G</name>",
                      calVariable("A", "[R$CAL_G.B]+1") + calVariable("B", "[R$CAL_G.A]+1") +
                          calVariable("C", "[D.V1]*2") + calVariable("E", "[R$CAL_G.C]+1") +
                          calVariable("BAD", "1+") + calVariable("BACK", "[GOBACK@1:D.V1]+1")));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(1, group->start());
    bool has = false;
    EXPECT_TRUE(waitUntil(
        [&] {
            bool c = false, e = false;
            return number(*group, L"C", &c) == 42.0 && number(*group, L"E", &e) == 43.0 && c && e;
        },
        10000));
    setValue(device, kCodeV1, 5.0);
    EXPECT_TRUE(waitUntil([&] { return number(*group, L"E") == 11.0; }, 10000));
    group->stop();
    EXPECT_TRUE(group->isStopped());

    for (const wchar_t* name : {L"A", L"B"}) {
        XCVirtualVariableCalculated* v = group->findCalculatedVariable(group->findVariable(name)->getCode());
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->isCircular() && v->isInError() && v->isPrepared()) << std::wstring(name);
        number(*group, name, &has);
        EXPECT_FALSE(has) << std::wstring(name);
    }
    // A syntax error and a reference with a GOBACK part are errors, retried
    // and never published: the latter passes the reference check but is no
    // program for the evaluator.
    for (const wchar_t* name : {L"BAD", L"BACK"}) {
        XCVirtualVariableCalculated* v = group->findCalculatedVariable(group->findVariable(name)->getCode());
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->isInError() && !v->isCircular()) << std::wstring(name);
        number(*group, name, &has);
        EXPECT_FALSE(has) << std::wstring(name);
    }
    XCVirtualVariableCalculated* back =
        group->findCalculatedVariable(group->findVariable(L"BACK")->getCode());
    XCVSFlagSet flags;
    EXPECT_EQ(0, back->compile(flags, XCDriverVirtualCalculatedVariables::mask()));
    EXPECT_FALSE(back->evaluate(XCDriverVirtualCalculatedVariables::mask()));
    EXPECT_TRUE(back->isInError());
}

TEST_F(CalculatedVariablesTest, ResultFlagsAreTheCommonBitsOfTheReferences) {
    device.findVariableByCode(kCodeV2)->setFlagBits(2, 5, 9, -1);
    setValue(device, kCodeV2, 1.0);
    XCDriverVirtualCalculatedVariables* unsaved =
        load(calGroup("<id>G1</id><name>G</name>", calVariable("S", "[D.V1]+[D.V2]")));
    XCDriverVirtualCalculatedVariables* saved =
        load(calGroup("<id>G2</id><name>H</name><save>T</save>", calVariable("S", "[D.V1]+[D.V2]")));
    ASSERT_TRUE(unsaved != nullptr && saved != nullptr);
    XCVSFlagSet flags;
    XCVirtualVariableCalculated* a = unsaved->findCalculatedVariable(0);
    ASSERT_EQ(0, a->prepare(flags, XCDriverVirtualCalculatedVariables::mask()));
    EXPECT_EQ(calBits({2, 5}), flags);
    XCVirtualVariableCalculated* b = saved->findCalculatedVariable(0);
    ASSERT_EQ(0, b->prepare(flags, XCDriverVirtualCalculatedVariables::mask()));
    EXPECT_EQ(calBits({2, 4, 5, 6}), flags);
    ASSERT_TRUE(a->evaluate(XCDriverVirtualCalculatedVariables::mask()));
    ASSERT_TRUE(a->publish());
    EXPECT_EQ(22.0, number(*unsaved, L"S"));
}

TEST_F(CalculatedVariablesTest, RememberedForcedValuesSurviveARestart) {
    const std::string xml = calGroup(
        "<id>G1</id><name>F</name>",
        calVariable("SET", "5", "<isForced>T</isForced><rememberLastValue>T</rememberLastValue><id>S1</id>") +
            calVariable("TMP", "6", "<isForced>T</isForced><id>S2</id>") +
            calVariable("DBL", "[R$CAL_F.SET]*2"));
    {
        XCDriverVirtualCalculatedVariables* group = load(xml);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(5.0, number(*group, L"SET"));
        ASSERT_EQ(1, group->start());
        ASSERT_TRUE(group->forceVariableDouble(group->findVariable(L"SET")->getCode(), 42.5));
        ASSERT_TRUE(group->forceVariableDouble(group->findVariable(L"TMP")->getCode(), 7.0));
        EXPECT_TRUE(waitUntil([&] { return number(*group, L"DBL") == 85.0; }, 10000));
        // Saved at once, atomically, for the variable that remembers only.
        const std::string saved = scratch.read("cfg/G1.xcal.xaux");
        EXPECT_NE(std::string::npos, saved.find("<lastValue>42.500000</lastValue>")) << saved;
        EXPECT_EQ(std::string::npos, saved.find("S2")) << saved;
        groups.clear();
    }
    XCDriverVirtualCalculatedVariables* again = load(xml);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(1, again->start());
    EXPECT_EQ(42.5, number(*again, L"SET"));
    EXPECT_EQ(6.0, number(*again, L"TMP"));
    groups.clear();

    // Without rememberLastValue the element goes at the next stop.
    std::string forgetting = xml;
    forgetting.replace(forgetting.find("<rememberLastValue>T"), 20, "<rememberLastValue>F");
    XCDriverVirtualCalculatedVariables* third = load(forgetting);
    ASSERT_NE(third, nullptr);
    ASSERT_EQ(1, third->start());
    EXPECT_EQ(5.0, number(*third, L"SET"));
    third->stop();
    EXPECT_EQ(std::string::npos, scratch.read("cfg/G1.xcal.xaux").find("S1"));
}

TEST_F(CalculatedVariablesTest, PeriodicRecordsRealignAfterAClockJumpAndAFailedWriteLosesOneRecord) {
    XCDriverVirtualCalculatedVariables* group = load(calGroup(
        "<id>G1</id><name>Rec</name><save>T</save><savePeriod>1</savePeriod>",
        calVariable("C", "[D.V1]*2", "<stdCode>11</stdCode>") +
            calVariable("K", "[D.V2]", "<stdCode>12</stdCode><evaluateEmptyValue>F</evaluateEmptyValue>")));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(1, group->start());
    EXPECT_TRUE(group->getNextStoreTime() == calAt(2024, 3, 15, 10, 1, 0));
    EXPECT_TRUE(waitUntil([&] { return number(*group, L"C") == 42.0; }, 10000));
    group->stop();

    // Due: one record dated at the boundary that ended the period.
    group->runCycle();
    group->onSecondTick(calAt(2024, 3, 15, 10, 1, 0));
    EXPECT_TRUE(group->getNextStoreTime() == calAt(2024, 3, 15, 10, 2, 0));
    // The clock jumps 3 hours forward: one record, then the next boundary.
    group->runCycle();
    group->onSecondTick(calAt(2024, 3, 15, 13, 5, 20));
    EXPECT_TRUE(group->getNextStoreTime() == calAt(2024, 3, 15, 13, 6, 0));
    group->runCycle();
    group->onSecondTick(calAt(2024, 3, 15, 13, 5, 21));
    group->onSecondTick(calAt(2024, 3, 15, 13, 5, 22));

    const std::string file = "data/2024/03/R$CAL_Rec 03-2024.std";
    const std::string out = dump(file);
    EXPECT_NE(std::string::npos, out.find("period 60\nname R$CAL_Rec\n")) << out;
    EXPECT_NE(std::string::npos, out.find(" 1710496860.0 11=42.0\n")) << out;
    EXPECT_NE(std::string::npos, out.find(" 1710507900.0 11=42.0\n")) << out;
    EXPECT_EQ(2u, calRecordCount(out)) << out;

    // The group's own history reads those records back, labelled with the
    // start of the period each covers.
    XCLoggerInfo info;
    info.addVariable(XCWString(L"R$CAL_Rec.C"));
    XCLoggerData data;
    data.setInfo(info);
    ASSERT_TRUE(data.setPeriod(calAt(2024, 3, 15, 9, 0, 0), calAt(2024, 3, 15, 14, 0, 0)));
    LoggerDataRecordList* rows = data.recordsForPeriod(XCTimeSpan());
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(2u, rows->size());
    EXPECT_TRUE(rows->begin()->date == calAt(2024, 3, 15, 10, 0, 0));
    EXPECT_EQ(42.0, rows->begin()->cell(0)->value.getDouble());

    // A month folder that cannot be made loses that record and nothing else.
    scratch.write("data/2024/04", "not a folder");
    group->runCycle();
    group->onSecondTick(calAt(2024, 4, 1, 0, 0, 5));
    EXPECT_FALSE(scratch.exists("data/2024/04/R$CAL_Rec 04-2024.std"));
    ASSERT_EQ(0, ::unlink(scratch.at("data/2024/04").c_str()));
    group->runCycle();
    group->onSecondTick(calAt(2024, 4, 1, 0, 1, 5));
    EXPECT_NE(std::string::npos, dump("data/2024/04/R$CAL_Rec 04-2024.std").find("record "));
}

// After the wall clock went back, running or while stopped, a saving group
// holds its records until the clock passes its last one, and says so: no
// record goes among later-dated ones, where it would count a period twice.
TEST_F(CalculatedVariablesTest, AGroupHoldsItsRecordsWhileTheClockIsBehindItsLastOne) {
    XCDriverVirtualCalculatedVariables* group = ranRecordingGroup();
    ASSERT_NE(group, nullptr);
    DataStopLines stops;
    const std::string file = "data/2024/03/R$CAL_Rec 03-2024.std";
    group->runCycle();
    group->onSecondTick(calAt(2024, 3, 15, 10, 1, 0));
    ASSERT_EQ(1u, calRecordCount(dump(file)));

    // Back by half an hour while running: held, told once.
    for (int minute = 30; minute < 33; ++minute) {
        group->runCycle();
        group->onSecondTick(calAt(2024, 3, 15, 9, minute, 0));
    }
    EXPECT_EQ(1u, calRecordCount(dump(file)));
    EXPECT_EQ(1u, DataStopLines::count(
                      "Wall clock behind the records: R$CAL_Rec holds its record of 2024-03-15 09:30:00"))
        << DataStopLines::all();
    group->runCycle();
    group->onSecondTick(calAt(2024, 3, 15, 10, 2, 0));
    EXPECT_EQ(2u, calRecordCount(dump(file)));
    EXPECT_EQ(1u, DataStopLines::count("Records stored again after the wall clock went back (R$CAL_Rec)"))
        << DataStopLines::all();

    // Started again with the clock behind the file's last record (it went
    // back while the group was stopped): the file's later records hold it.
    g_calWallUs.store(calAt(2024, 3, 15, 9, 0, 10).toUnixSeconds() * 1000000LL);
    ASSERT_EQ(1, group->start());
    group->stop();
    group->runCycle();
    group->onSecondTick(calAt(2024, 3, 15, 9, 1, 0));
    std::string out = dump(file);
    EXPECT_EQ(2u, calRecordCount(out)) << out;
    EXPECT_EQ(std::string::npos, out.find(" 1710493260.0 ")) << out;
    EXPECT_EQ(1u, DataStopLines::count(
                      "Wall clock behind the records: R$CAL_Rec holds its record of 2024-03-15 09:01:00 "
                      "UTC, its file has later records"))
        << DataStopLines::all();
    EXPECT_EQ(3u, DataStopLines::lines().size()) << DataStopLines::all();
}

// While the editor's import holds the group's files (it renames them), a
// record that falls due is not written under the name the import may put
// back: it is kept with its date and written once the files are free,
// before the next one.
TEST_F(CalculatedVariablesTest, ARecordDueWhileTheFilesAreHeldIsWrittenAtItsDateOnceTheyAreFree) {
    XCDriverVirtualCalculatedVariables* group = ranRecordingGroup();
    ASSERT_NE(group, nullptr);
    const std::string file = "data/2024/03/R$CAL_Rec 03-2024.std";
    group->runCycle();
    group->onSecondTick(calAt(2024, 3, 15, 10, 1, 0));
    ASSERT_EQ(1u, calRecordCount(dump(file)));
    {
        CSyncLock held(&group->getFileMutex());
        ASSERT_EQ(1, held.lock(1000));
        group->setFilesHeld(true);
        for (int minute = 2; minute < 4; ++minute) {
            group->runCycle();
            group->onSecondTick(calAt(2024, 3, 15, 10, minute, 0));
        }
        EXPECT_EQ(1u, calRecordCount(dump(file)));
        group->setFilesHeld(false);
    }
    group->runCycle();
    group->onSecondTick(calAt(2024, 3, 15, 10, 3, 1));
    const std::string out = dump(file);
    EXPECT_EQ(3u, calRecordCount(out)) << out;
    for (int minute = 1; minute < 4; ++minute)
        EXPECT_NE(std::string::npos,
                  out.find(" " + std::to_string(calAt(2024, 3, 15, 10, minute, 0).toUnixSeconds()) + ".0 "))
            << minute << "\n"
            << out;
}

// A hook for the group's thread before its first cycle: it says the thread
// came there and holds it until a stop is asked for, which that cycle then
// meets (its working-out of the flags cut short at once).
std::function<void(XCWorkerControl&)> calHoldFirstCycleUntilStop(std::atomic<bool>& reached) {
    return [&reached](XCWorkerControl& control) {
        reached.store(true);
        control.waitForStopRequest(120000);
    };
}

// Started again, a saving group keeps its variables' flags in its selection
// from the start on: a record due before its thread's first cycle has worked
// them out again is written, not dropped without a word.
TEST_F(CalculatedVariablesTest, AGroupStartedAgainWritesARecordDueBeforeItsFirstCycle) {
    XCDriverVirtualCalculatedVariables* group = ranRecordingGroup();
    ASSERT_NE(group, nullptr);

    std::atomic<bool> held{false};
    group->setFirstCycleHook(calHoldFirstCycleUntilStop(held));
    ASSERT_EQ(1, group->start());
    ASSERT_TRUE(waitUntil([&] { return held.load(); }, 10000));
    EXPECT_EQ(calBits({2, 4, 5, 6}), group->getSelectionFlags());
    group->onSecondTick(calAt(2024, 3, 15, 10, 1, 0));
    group->stop();
    const std::string file = "data/2024/03/R$CAL_Rec 03-2024.std";
    ASSERT_TRUE(scratch.exists(file));
    const std::string out = dump(file);
    EXPECT_NE(std::string::npos, out.find(" 1710496860.0 11=42.0\n")) << out;
    EXPECT_EQ(1u, calRecordCount(out)) << out;
}

// A stop that cuts the thread's working-out of the flags short leaves it to
// the next cycle: the selection follows a source whose flags grew since the
// start at that cycle, not once the next working-out falls due.
TEST_F(CalculatedVariablesTest, FlagsAStopLeftUnfinishedAreWorkedOutByTheNextCycle) {
    device.findVariableByCode(kCodeV1)->setFlagBits(2, -1);
    XCDriverVirtualCalculatedVariables* group =
        load(calGroup("<id>G1</id><name>G</name>", calVariable("S", "[D.V1]")));
    ASSERT_NE(group, nullptr);
    std::atomic<bool> held{false};
    group->setFirstCycleHook(calHoldFirstCycleUntilStop(held));
    ASSERT_EQ(1, group->start());
    ASSERT_TRUE(waitUntil([&] { return held.load(); }, 10000));
    EXPECT_EQ(calBits({2}), group->getSelectionFlags());
    device.findVariableByCode(kCodeV1)->setFlagBits(2, 4, 5, 6, -1);
    group->stop();
    EXPECT_EQ(calBits({2}), group->getSelectionFlags());
    group->runCycle();
    EXPECT_EQ(calBits({2, 4, 5, 6}), group->getSelectionFlags());
}

TEST_F(CalculatedVariablesTest, StopWaitsForTheThreadWithinItsBound) {
    std::string variables;
    for (int i = 0; i < 250; ++i)
        variables += calVariable("V" + std::to_string(i), "[D.V1]+" + std::to_string(i));
    XCDriverVirtualCalculatedVariables* group = load(calGroup("<id>G1</id><name>Big</name>", variables));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(1000u, group->getThreadSleep());
    ASSERT_EQ(1, group->start());
    EXPECT_TRUE(waitUntil([&] { return number(*group, L"V249") == 270.0; }, 120000));
    const auto begin = std::chrono::steady_clock::now();
    group->stop();
    EXPECT_TRUE(group->isStopped());
    EXPECT_LT(std::chrono::steady_clock::now() - begin,
              std::chrono::milliseconds(XCDriverVirtualCalculatedVariables::kStopLimitMs));
}

// The counter history of a saving group from files written by the
// independent writer: differences, a wrap past the maximum, a reset, an
// absent value and the previous month's last record. A variable condensed
// as DIFFERENTIAL is answered as its increments too, though it says nothing
// of a counter.
TEST_F(CalculatedVariablesTest, SavedHistoryTurnsCounterReadingsIntoIncrements) {
    XCDriverVirtualCalculatedVariables* group = load(calGroup(
        "<id>G1</id><name>Cnt</name><save>T</save><savePeriod>15</savePeriod>",
        calVariable("E", "[D.V1]",
                    "<isCounter>T</isCounter><counterMaxValue>9999.9</counterMaxValue>"
                    "<userDecimals>1</userDecimals><stdCode>7</stdCode>") +
            calVariable("P", "[D.V1]", "<stdCode>8</stdCode>") +
            calVariable("R", "[D.V1]", "<sampleMode>DIFFERENTIAL</sampleMode><stdCode>9</stdCode>")));
    ASSERT_NE(group, nullptr);
    // 2024-02-29 23:45 (end of the last February period), then March.
    writeFile("data/2024/02/R$CAL_Cnt 02-2024.std",
              R"({"format": "1.0", "period": 900, "name": "R$CAL_Cnt",
                  "records": [[1709250300.0, [[7, 9999.0], [8, 1.5]]]]})");
    const double t0 = 1709251200.0; // 2024-03-01 00:00
    writeFile("data/2024/03/R$CAL_Cnt 03-2024.std",
              "{\"format\": \"1.0\", \"period\": 0, \"name\": \"R$CAL_Cnt\", \"records\": [" +
                  std::string("[") + std::to_string(t0 + 900) + ", [[7, 9999.5], [8, 2.5], [9, 2.0]]]," +
                  "[" + std::to_string(t0 + 1800) + ", [[7, 0.3], [9, 5.0]]]," + "[" +
                  std::to_string(t0 + 2700) + ", [[8, 3.5]]]," + "[" + std::to_string(t0 + 3600) +
                  ", [[7, 500.0], [9, 9.0]]]," + "[" + std::to_string(t0 + 4500) +
                  ", [[7, 0.3], [9, 4.0]]]," + "[" + std::to_string(t0 + 5400) + ", [[7, 1.3], [9, 6.0]]]]}");
    XCLoggerInfo info;
    info.addVariable(XCWString(L"R$CAL_Cnt.E"));
    info.addVariable(XCWString(L"[R$CAL_Cnt.P]"));
    info.addVariable(XCWString(L"R$CAL_Cnt.R"));
    XCLoggerData data;
    data.setInfo(info);
    ASSERT_TRUE(data.setPeriod(calAt(2024, 3, 1, 0, 0, 0), calAt(2024, 3, 2, 0, 0, 0)));
    const std::vector<std::string> seen = calRows(data, 3);
    ASSERT_GE(seen.size(), 4u);
    // February's last 9999.0 is the reading before the first of March; R
    // has none there.
    EXPECT_EQ("0:0 0.5 2.5 -", seen[0]);
    // 9999.5 -> 0.3 wrapped at 9999.9: 0.4 + 0.1 + 0.3.
    EXPECT_EQ("0:15 0.8 - 3.0", seen[1]);
    // No reading: no cell, the previous reading stays.
    EXPECT_EQ("0:30 - 3.5 -", seen[2]);
    EXPECT_EQ("0:45 499.7 - 4.0", seen[3]);
    ASSERT_EQ(6u, seen.size());
    // 500.0 -> 0.3 is a reset (500 is not above 0.98 x the maximum): no
    // cell; so is 9.0 -> 4.0.
    EXPECT_EQ("1:0 - - -", seen[4]);
    EXPECT_EQ("1:15 1.0 - 2.0", seen[5]);
}

// The sum of the first cells of a set's raw rows over [from, to).
double calEnergy(const XCWString& variable, const XCDateTime& from, const XCDateTime& to) {
    XCLoggerInfo info;
    info.addVariable(variable);
    XCLoggerData data;
    data.setInfo(info);
    EXPECT_TRUE(data.setPeriod(from, to));
    double sum = 0.0;
    LoggerDataRecordList* rows = data.recordsForPeriod(XCTimeSpan());
    if (rows != nullptr)
        for (LoggerDataRecord& row : *rows)
            if (row.hasValue(0))
                sum += row.cell(0)->value.getDouble();
    return sum;
}

// A stored counter's reading before a period is the last record that holds
// it, past a record without it (a save at which its formula could not be
// worked out) and into the month before: a period's energy is the
// readings' growth and the sum of its parts.
TEST_F(CalculatedVariablesTest, SavedCounterEnergyAddsUpAcrossGapsAndMonths) {
    ASSERT_NE(nullptr,
              load(calGroup("<id>G1</id><name>Gap</name><save>T</save><savePeriod>15</savePeriod>",
                            calVariable("E", "[D.V1]", "<isCounter>T</isCounter><stdCode>7</stdCode>") +
                                calVariable("P", "[D.V1]", "<stdCode>8</stdCode>"))));
    writeCaseFiles("Gap", 7, [](const RunningTotalCaseRecord&) { return std::string(", [8, 1.0]"); });
    expectRunningTotalCaseAddsUp([](const XCDateTime& from, const XCDateTime& to) {
        return calEnergy(XCWString(L"R$CAL_Gap.E"), from, to);
    });
}

// A counter worked out on the fly from a source holding an absolute reading
// that is not a counter takes the source's reading before the period: its
// first increment is not dropped, gaps or not.
TEST_F(CalculatedVariablesTest, OnTheFlyCounterOfAnAbsoluteReadingTakesTheReadingBeforeThePeriod) {
    XCDriverVirtualCalculatedVariables* source =
        load(calGroup("<id>G1</id><name>Abs</name><save>T</save><savePeriod>15</savePeriod>",
                      calVariable("X", "[D.V1]", "<stdCode>3</stdCode>")));
    XCDriverVirtualCalculatedVariables* fly = load(calGroup(
        "<id>G2</id><name>AbsFly</name>", calVariable("E", "[R$CAL_Abs.X]", "<isCounter>T</isCounter>")));
    ASSERT_TRUE(source != nullptr && fly != nullptr);
    ASSERT_EQ(1, source->start());
    ASSERT_EQ(1, fly->start());
    writeCaseFiles("Abs", 3, [](const RunningTotalCaseRecord&) { return std::string(); });
    expectRunningTotalCaseAddsUp([](const XCDateTime& from, const XCDateTime& to) {
        return calEnergy(XCWString(L"R$CAL_AbsFly.E"), from, to);
    });
}

// A counter worked out on the fly whose formula is not linear (energy times
// a changing price) answers every period with the same readings whatever
// its begin: each split of a period adds up to the whole.
TEST_F(CalculatedVariablesTest, OnTheFlyCounterOfANonLinearFormulaAddsUpWhateverTheBegin) {
    XCDriverVirtualCalculatedVariables* source =
        load(calGroup("<id>G1</id><name>Meter</name><save>T</save><savePeriod>15</savePeriod>",
                      calVariable("EA", "[D.V1]", "<isCounter>T</isCounter><stdCode>7</stdCode>") +
                          calVariable("Price", "[D.V1]", "<stdCode>8</stdCode>")));
    XCDriverVirtualCalculatedVariables* fly =
        load(calGroup("<id>G2</id><name>Cost</name>",
                      calVariable("C", "[R$CAL_Meter.EA]*[R$CAL_Meter.Price]", "<isCounter>T</isCounter>")));
    ASSERT_TRUE(source != nullptr && fly != nullptr);
    ASSERT_EQ(1, source->start());
    ASSERT_EQ(1, fly->start());
    writeCaseFiles("Meter", 7, [](const RunningTotalCaseRecord& r) {
        const int minutes = r.end.getHour() * 60 + r.end.getMinute();
        const double price = r.end.getMonth() == 2 ? 0.1 : minutes <= 75 ? 0.25 : minutes < 150 ? 0.2 : 0.3;
        char pair[32];
        std::snprintf(pair, sizeof pair, ", [8, %.2f]", price);
        return std::string(pair);
    });
    expectRunningTotalCaseSplitsAddUp([](const XCDateTime& from, const XCDateTime& to) {
        return calEnergy(XCWString(L"R$CAL_Cost.C"), from, to);
    });
}

// A group that does not save: a computed variable from a saving group's
// history, and a forced constant once a minute, bounded by the cell limit.
TEST_F(CalculatedVariablesTest, UnsavedGroupsComputeTheirHistoryOnTheFly) {
    XCDriverVirtualCalculatedVariables* source =
        load(calGroup("<id>G1</id><name>Src</name><save>T</save><savePeriod>15</savePeriod>",
                      calVariable("X", "[D.V1]", "<stdCode>3</stdCode>")));
    XCDriverVirtualCalculatedVariables* derived =
        load(calGroup("<id>G2</id><name>Der</name>",
                      calVariable("Y", "[R$CAL_Src.X]*2") + calVariable("K", "4", "<isForced>T</isForced>")));
    ASSERT_TRUE(source != nullptr && derived != nullptr);
    ASSERT_EQ(1, source->start());
    ASSERT_EQ(1, derived->start());
    const double t0 = 1709251200.0; // 2024-03-01 00:00
    writeFile("data/2024/03/R$CAL_Src 03-2024.std",
              "{\"format\": \"1.0\", \"period\": 900, \"name\": \"R$CAL_Src\", \"records\": [[" +
                  std::to_string(t0 + 900) + ", [[3, 1.5]]], [" + std::to_string(t0 + 1800) +
                  ", [[3, 4.0]]]]}");
    XCLoggerInfo info;
    info.addVariable(XCWString(L"R$CAL_Der.Y"));
    XCLoggerData data;
    data.setInfo(info);
    ASSERT_TRUE(data.setPeriod(calAt(2024, 3, 1, 0, 0, 0), calAt(2024, 3, 1, 1, 0, 0)));
    LoggerDataRecordList* rows = data.recordsForPeriod(XCTimeSpan());
    ASSERT_NE(rows, nullptr);
    std::vector<double> values;
    for (LoggerDataRecord& row : *rows)
        if (row.cell(0) != nullptr && row.cell(0)->isSet)
            values.push_back(row.cell(0)->value.getDouble());
    EXPECT_EQ((std::vector<double>{3.0, 8.0}), values);

    // The forced constant: its value every minute up to "to", at most as
    // many rows as the set's cell limit allows.
    XCLoggerInfo constant;
    constant.addVariable(XCWString(L"R$CAL_Der.K"));
    XCLoggerData bounded;
    bounded.setCellLimit(100);
    bounded.setInfo(constant);
    bounded.setPeriod(calAt(2024, 3, 15, 8, 0, 0), calAt(2024, 3, 15, 9, 0, 0));
    LoggerDataRecordList* minutes = bounded.recordsForPeriod(XCTimeSpan());
    ASSERT_NE(minutes, nullptr);
    EXPECT_EQ(60u, minutes->size());
    EXPECT_EQ(4.0, minutes->begin()->cell(0)->value.getDouble());
    XCLoggerData capped;
    capped.setCellLimit(30);
    capped.setInfo(constant);
    capped.setPeriod(calAt(2024, 3, 14, 0, 0, 0), calAt(2024, 3, 15, 0, 0, 0));
    EXPECT_LE(capped.rawRecords().size(), 30u);
    EXPECT_GT(capped.rawRecords().size(), 0u);
}

// A group that does not save answers a counter or an incremental variable,
// at each row of its sources, with the growth of its formula over their
// readings, as a stored record would: a counter's readings are its
// increments summed, so a formula over counters grows by its formula over
// their increments, at rows where only some of them were recorded too; a
// variable that is not a running total grows from its first row.
TEST_F(CalculatedVariablesTest, UnsavedCountersGrowByTheirFormulaOverTheirSourcesReadings) {
    const std::string counter = "<isCounter>T</isCounter>", incremental = "<isIncremental>T</isIncremental>";
    XCDriverVirtualCalculatedVariables* source =
        load(calGroup("<id>G1</id><name>Src</name><save>T</save><savePeriod>15</savePeriod>",
                      calVariable("C", "[D.V1]", counter + "<stdCode>1</stdCode>") +
                          calVariable("E", "[D.V1]", counter + "<stdCode>2</stdCode>") +
                          calVariable("X", "[D.V1]", "<stdCode>3</stdCode>")));
    // Z has a zone's form: a sum of its members condensed as DIFFERENTIAL.
    XCDriverVirtualCalculatedVariables* fly = load(calGroup(
        "<id>G2</id><name>Fly</name>",
        calVariable("E1", "[R$CAL_Src.C]", incremental) + calVariable("E2", "[R$CAL_Src.C]*2", counter) +
            calVariable("S", "[R$CAL_Src.C]+[R$CAL_Src.E]", counter) +
            calVariable("Z", "(normalize([R$CAL_Src.C],0)+normalize([R$CAL_Src.E],0))",
                        "<sampleMode>DIFFERENTIAL</sampleMode>") +
            calVariable("K", "[R$CAL_Src.C]+1000", incremental) +
            calVariable("P", "[R$CAL_Src.X]", incremental)));
    ASSERT_TRUE(source != nullptr && fly != nullptr);
    ASSERT_EQ(1, source->start());
    ASSERT_EQ(1, fly->start());
    // The source's readings (C and E counters, X not): the rows hold C's and
    // E's increments and X's values.
    const double t0 = 1709251200.0; // 2024-03-01 00:00
    const struct {
        double end;
        const char* values;
    } stored[] = {{t0 + 900, "[1, 100.0], [2, 50.0], [3, 7.0]"},
                  {t0 + 1800, "[1, 110.0], [3, 9.0]"},
                  {t0 + 2700, "[2, 60.0]"},
                  {t0 + 3600, "[1, 125.0], [2, 65.0], [3, 8.0]"},
                  {t0 + 4500, "[1, 130.0], [3, 12.0]"}};
    std::string records;
    for (const auto& r : stored)
        records +=
            std::string(records.empty() ? "" : ", ") + "[" + std::to_string(r.end) + ", [" + r.values + "]]";
    writeFile("data/2024/03/R$CAL_Src 03-2024.std",
              "{\"format\": \"1.0\", \"period\": 900, \"name\": \"R$CAL_Src\", \"records\": [" + records +
                  "]}");
    XCLoggerInfo info;
    for (const wchar_t* name :
         {L"R$CAL_Fly.E1", L"R$CAL_Fly.E2", L"R$CAL_Fly.S", L"R$CAL_Fly.Z", L"R$CAL_Fly.K", L"R$CAL_Fly.P"})
        info.addVariable(XCWString(name));
    XCLoggerData data;
    data.setInfo(info);
    ASSERT_TRUE(data.setPeriod(calAt(2024, 3, 1, 0, 0, 0), calAt(2024, 3, 1, 2, 0, 0)));
    const std::vector<std::string> expected = {// The first record: C and E begin to count; X's first value.
                                               "0:0 - - - - - -",
                                               // C grew by 10, X by 2.
                                               "0:15 10.0 20.0 10.0 10.0 10.0 2.0",
                                               // Only E was recorded: it grew by 10.
                                               "0:30 - - 10.0 10.0 - -",
                                               // C by 15, E by 5; X fell (a reset): no growth.
                                               "0:45 15.0 30.0 20.0 20.0 15.0 -",
                                               "1:0 5.0 10.0 5.0 5.0 5.0 4.0"};
    EXPECT_EQ(expected, calRows(data, 6));

    // Over an hour, each answers the sum of its increments.
    LoggerDataRecordList* hours = data.recordsForPeriod(XCTimeSpan(0, 1, 0, 0, 0, 0));
    ASSERT_NE(hours, nullptr);
    ASSERT_FALSE(hours->begin() == hours->end());
    const double hourly[] = {25.0, 50.0, 40.0, 40.0, 25.0, 2.0};
    for (int c = 0; c < 6; ++c) {
        ASSERT_TRUE(hours->begin()->hasValue(c)) << c;
        EXPECT_EQ(hourly[c], hours->begin()->cell(c)->value.getDouble()) << c;
    }
}

// Each formula that cannot work is named in one line with the file, its
// group and variable, the formula and why, however often the group's thread
// retries it; a working formula, a forced value and a text are not named.
TEST_F(CalculatedVariablesTest, AFormulaThatCannotWorkIsNamedOnceWithWhy) {
    startCapture();
    XmlDocument document;
    ASSERT_TRUE(
        document.parse(calGroup("<id>G1</id><name>G</name>",
                                calVariable("TYPO", "[D.NOPE]", "<isCounter>T</isCounter>") +
                                    calVariable("BAD", "[D.V1]*/2") + calVariable("OPEN", "([D.V1]+1") +
                                    calVariable("A", "[R$CAL_G.B]+1") + calVariable("B", "[R$CAL_G.A]+1") +
                                    calVariable("USES", "[R$CAL_G.BAD]+1") +
                                    calVariable("BACK", "[GOBACK@1:D.V1]+1") + calVariable("EMPTY", "") +
                                    calVariable("NAMED", "[D.V1]*rate") + calVariable("DOTTED", "D.V1*2") +
                                    calVariable("FN", "sqrtt([D.V1])") + calVariable("OK", "[D.V1]*2") +
                                    calVariable("SET", "[D.NOPE]", "<isForced>T</isForced>") +
                                    calVariable("SETBAD", "5+", "<isForced>T</isForced>") +
                                    calVariable("EV", "[D.V1]", "<emptyValue>1+</emptyValue>") +
                                    calVariable("TXT", "Hello world", "<isText>T</isText>"))
                           .c_str()));
    document.setPath(L"/cfg/default.xcal");
    std::unique_ptr<XCDriverVirtualCalculatedVariables> owned(new XCDriverVirtualCalculatedVariables());
    ASSERT_TRUE(owned->LoadCfg(document.getRoot()));
    owned->registerName();
    groups.push_back(std::move(owned));
    XCDriverVirtualCalculatedVariables* group = groups.back().get();
    ASSERT_EQ(1, group->start());
    EXPECT_TRUE(waitUntil([&] { return number(*group, L"OK") == 42.0; }, 10000));
    // Many more cycles, here once the thread has stopped: each retries
    // every formula in error.
    group->stop();
    for (int i = 0; i < 5; ++i)
        group->runCycle();
    const std::string log = captured();

    const std::string head = "/cfg/default.xcal: calculated variables group 'R$CAL_G', variable '";
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"TYPO", "TYPO': formula '[D.NOPE]' cannot work: no device has the variable 'D.NOPE'; the variable "
                 "has no value\n"},
        {"BAD", "BAD': formula '[D.V1]*/2' cannot work: its syntax breaks at character 8, at '/2'; the "
                "variable has no value\n"},
        {"OPEN", "OPEN': formula '([D.V1]+1' cannot work: its syntax breaks at its end; the variable has no "
                 "value\n"},
        {"A", "A': formula '[R$CAL_G.B]+1' cannot work: it reads itself through R$CAL_G.A -> R$CAL_G.B -> "
              "R$CAL_G.A; the variable has no value\n"},
        {"B", "B': formula '[R$CAL_G.A]+1' cannot work: it reads itself through R$CAL_G.B -> R$CAL_G.A -> "
              "R$CAL_G.B; the variable has no value\n"},
        {"USES", "USES': formula '[R$CAL_G.BAD]+1' cannot work: it reads 'R$CAL_G.BAD', whose formula cannot "
                 "work; the variable has no value\n"},
        {"BACK",
         "BACK': formula '[GOBACK@1:D.V1]+1' cannot work: a live value reads no engine or past "
         "period: its syntax breaks at character 2, at 'GOBACK@1:D.V1]+1'; the variable has no value\n"},
        {"EMPTY", "EMPTY': formula '' cannot work: it is empty; the variable has no value\n"},
        {"NAMED",
         "NAMED': formula '[D.V1]*rate' cannot work: 'rate' is no function, and a variable is written "
         "in square brackets; the variable has no value\n"},
        {"DOTTED", "DOTTED': formula 'D.V1*2' cannot work: its syntax breaks at character 2, at '.V1*2': a "
                   "variable is written in square brackets, '[D.V1]'; the variable has no value\n"},
        {"FN", "FN': formula 'sqrtt([D.V1])' cannot work: its syntax breaks at character 6, at '([D.V1])': "
               "'sqrtt' is no function the formula language knows; the variable has no value\n"},
        {"SETBAD",
         "SETBAD': formula '5+' cannot work: its syntax breaks at its end; the variable has no value "
         "until it is forced\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(1, countOf(log, head + c.line)) << log;
        EXPECT_EQ(1, countOf(log, "variable '" + std::string(c.name) + "'")) << log;
        bool has = true;
        const std::wstring name(c.name, c.name + std::strlen(c.name));
        number(*group, name.c_str(), &has);
        EXPECT_FALSE(has) << c.name;
    }
    EXPECT_EQ(1,
              countOf(log, head + "EV', empty value: formula '1+' cannot work: its syntax breaks at its end; "
                                  "no value is stored while the variable has none\n"))
        << log;
    // Forced, it has a value, 0 included.
    ASSERT_TRUE(group->forceVariableDouble(group->findVariable(L"SETBAD")->getCode(), 0.0));
    group->runCycle();
    bool forced = false;
    EXPECT_EQ(0.0, number(*group, L"SETBAD", &forced));
    EXPECT_TRUE(forced);
    for (const char* quiet : {"'OK'", "'SET'", "'TXT'", "works now"})
        EXPECT_EQ(0, countOf(log, quiet)) << quiet << "\n" << log;
}

// A formula that read a variable no device had works once the device
// appears, and one line says so.
TEST_F(CalculatedVariablesTest, AFormulaThatStartsToWorkIsNamedOnce) {
    XCDriverVirtualCalculatedVariables* group =
        load(calGroup("<id>G1</id><name>Late</name>", calVariable("L", "[X.V1]*2")));
    ASSERT_NE(group, nullptr);
    startCapture();
    ASSERT_EQ(1, group->start());
    XCVirtualVariableCalculated* late = group->findCalculatedVariable(0);
    EXPECT_TRUE(waitUntil([&] { return !late->getProblem().isEmpty(); }, 10000));
    // Made whole before the group's thread can find it.
    TestDriver appeared(L"X", L"X-1");
    appeared.findVariableByCode(kCodeV1)->setFlagBits(2, 4, 5, 6, -1);
    setValue(appeared, kCodeV1, 4.0);
    appeared.registerName();
    EXPECT_TRUE(waitUntil([&] { return number(*group, L"L") == 8.0; }, 10000));
    group->stop();
    for (int i = 0; i < 3; ++i)
        group->runCycle();
    const std::string log = captured();
    const std::string head = "calculated variables group 'R$CAL_Late', variable 'L': formula '[X.V1]*2' ";
    EXPECT_EQ(1, countOf(log, head + "cannot work: no device has the variable 'X.V1'; the variable has no "
                                     "value\n"))
        << log;
    EXPECT_EQ(1, countOf(log, head + "works now\n")) << log;
    EXPECT_TRUE(late->getProblem().isEmpty());
}

// The records of a saving group hold no value for a formula that cannot
// work, a counter's included, nor for a forced variable whose first value
// cannot be had: never an empty value or a start reading. A working formula
// without a value yet still stores its empty value.
TEST_F(CalculatedVariablesTest, AFormulaThatCannotWorkStoresNoValue) {
    XCDriverVirtualCalculatedVariables* group =
        load(calGroup("<id>G1</id><name>Rec</name><save>T</save><savePeriod>1</savePeriod>",
                      calVariable("TYPO", "[D.NOPE]", "<isCounter>T</isCounter><stdCode>1</stdCode>") +
                          calVariable("BAD", "[D.V1]*/2", "<isCounter>T</isCounter><stdCode>2</stdCode>") +
                          calVariable("NC", "[D.V1]*/2", "<stdCode>3</stdCode>") +
                          calVariable("C", "[D.V1]*2", "<stdCode>4</stdCode>") +
                          calVariable("K", "[D.V2]", "<stdCode>5</stdCode>") +
                          calVariable("SET", "5+", "<isForced>T</isForced><stdCode>6</stdCode>")));
    ASSERT_NE(group, nullptr);
    startCapture();
    ASSERT_EQ(1, group->start());
    EXPECT_TRUE(waitUntil([&] { return number(*group, L"C") == 42.0; }, 10000));
    group->stop();
    captured();
    group->runCycle();
    for (const wchar_t* name : {L"TYPO", L"BAD", L"NC", L"K", L"SET"}) {
        bool has = true;
        number(*group, name, &has);
        EXPECT_FALSE(has) << std::wstring(name);
    }
    group->onSecondTick(calAt(2024, 3, 15, 10, 1, 0));
    const std::string out = dump("data/2024/03/R$CAL_Rec 03-2024.std");
    EXPECT_NE(std::string::npos, out.find(" 1710496860.0 4=42.0 5=0.0\n")) << out;
    EXPECT_EQ(1u, calRecordCount(out)) << out;
}

// The day of 2024-03-01 has one hour type, Peak, from 01:00 to 02:00; a
// condition, Running, is another discriminator's.
const char kGateCalendar[] =
    "<discriminator><name>tariff</name><id>T1</id><type>SLOTS</type>"
    "<hourTypes><hour><name>Peak</name><id>1</id><color>red</color></hour></hourTypes>"
    "<dayTypes><day><name>Work</name><id>W</id><color>green</color>"
    "<slot><id>1</id><from>01:00</from><to>02:00</to></slot></day></dayTypes>"
    "<calendar><year><year>2024</year><month3><day1>W</day1></month3></year></calendar></discriminator>";
const char kGateConditions[] =
    "<discriminator><name>plant</name><id>P1</id><type>CONDITIONS</type>"
    "<conditions><condition><name>Running</name><id>1</id><value>[D.V2]</value></condition></conditions>"
    "</discriminator>";

// A counter gated by an hour type adds, worked out on the fly, only the
// increments of the rows that start where the type's state was 1, as the
// same counter does live and so in its stored records (to within the live
// counter's one sample at each end of the slot).
TEST_F(CalculatedVariablesTest, OnTheFlyCounterGatedByAnHourTypeAddsAsItsLiveCounter) {
    const char* savedTz = std::getenv("TZ");
    const std::string oldTz = savedTz != nullptr ? savedTz : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    scratch.write("cfg/Tariff.0.xdct", kGateCalendar);
    XmlDocument definition;
    ASSERT_TRUE(definition.parse(kGateCalendar));
    XCDriverVirtualDiscriminator tariff;
    ASSERT_EQ(1, tariff.LoadCfg(definition.getRoot()));
    tariff.registerName();
    const std::string gate = "<isCounter>T</isCounter><discriminator>Tariff:1</discriminator>";
    XCDriverVirtualCalculatedVariables* source =
        load(calGroup("<id>G1</id><name>Src</name><save>T</save><savePeriod>15</savePeriod>",
                      calVariable("X", "[D.V1]", "<stdCode>3</stdCode>")));
    XCDriverVirtualCalculatedVariables* live =
        load(calGroup("<id>G2</id><name>Live</name><save>T</save>",
                      calVariable("E", "[D.V1]", gate + "<stdCode>1</stdCode>")));
    XCDriverVirtualCalculatedVariables* fly =
        load(calGroup("<id>G3</id><name>Fly</name>", calVariable("E", "[R$CAL_Src.X]", gate)));
    ASSERT_TRUE(source != nullptr && live != nullptr && fly != nullptr);
    ASSERT_EQ(1, source->start());
    ASSERT_EQ(1, fly->start());

    // The readings at the end of each quarter hour from 00:00 to 03:00,
    // stored by the source, and read live once a minute along straight
    // lines between them.
    const double readings[] = {0, 10, 20, 35, 50, 80, 120, 150, 195, 200, 230, 240, 260};
    const double t0 = calAt(2024, 3, 1, 0, 0, 0).toUnixTime();
    std::string records;
    for (int q = 1; q <= 12; ++q)
        records += (q > 1 ? ", [" : "[") + std::to_string(t0 + 900 * q) + ", [[3, " +
                   std::to_string(readings[q]) + "]]]";
    writeFile("data/2024/03/R$CAL_Src 03-2024.std",
              R"({"format": "1.0", "period": 900, "name": "R$CAL_Src", "records": [)" + records + "]}");
    XCVirtualVariableCalculated* counter = live->findCalculatedVariable(0);
    XCVSFlagSet flags;
    ASSERT_EQ(0, counter->prepare(flags, XCDriverVirtualCalculatedVariables::mask()));
    static_cast<XCVSVariableCounter*>(counter->getVariable())->restart(0.0);
    for (int minute = 0; minute <= 180; ++minute) {
        g_calWallUs.store((static_cast<int64_t>(t0) + 60 * minute) * 1000000);
        tariff.tick();
        const int q = minute / 15;
        const double reading =
            q == 12 ? readings[12] : readings[q] + (readings[q + 1] - readings[q]) * (minute % 15) / 15.0;
        setValue(device, kCodeV1, reading);
        if (counter->evaluate(XCDriverVirtualCalculatedVariables::mask()))
            counter->publish();
    }
    const double liveGrowth = number(*live, L"E");
    const double onTheFly =
        calEnergy(XCWString(L"R$CAL_Fly.E"), calAt(2024, 3, 1, 0, 0, 0), calAt(2024, 3, 1, 3, 0, 0));
    // Rows 01:00 to 01:45: 195 - 50. The live counter differs by its one
    // sample at each end of the slot: it counts the minute before the slot
    // opens (the reading grew 1 in it) and not the slot's last minute (3).
    EXPECT_NEAR(145.0, onTheFly, 1e-9);
    EXPECT_NEAR(onTheFly + 1.0 - 3.0, liveGrowth, 1e-9);
    // The groups' threads, which read the gate, end before the discriminator.
    for (const auto& group : groups)
        group->stop();
    if (savedTz != nullptr)
        setenv("TZ", oldTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A gate whose past state is not kept (a condition) cannot be applied to a
// history worked out on the fly: loading the group says so once.
TEST_F(CalculatedVariablesTest, OnTheFlyGroupSaysOnceThatAConditionGateIsNotApplied) {
    scratch.write("cfg/Plant.0.xdct", kGateConditions);
    startCapture();
    XCDriverVirtualCalculatedVariables* fly = load(calGroup(
        "<id>G3</id><name>Fly</name>",
        calVariable("E", "[D.V1]", "<isCounter>T</isCounter><discriminator>Plant:1</discriminator>")));
    const std::string log = captured();
    ASSERT_NE(fly, nullptr);
    EXPECT_EQ(1, countOf(log, "calculated variables group 'R$CAL_Fly', variable 'E': discriminator 'Plant:1' "
                              "is the condition 'R$DISC_plant.COND.Running.STATE', whose past state is not "
                              "kept: the gate is not applied when its history is worked out on the fly\n"))
        << log;
}

// A gate that names nothing usable is named once at each load with why; the
// variable then has no value (taken as ungated, each part of a tariff's
// split counted every increment: PEAK = OFFPEAK = E).
TEST_F(CalculatedVariablesTest, AGateThatCannotWorkIsNamedAtEachLoadAndLeftOut) {
    scratch.write("cfg/Tariff.0.xdct", kGateCalendar);
    scratch.write("cfg/Plant.0.xdct", kGateConditions);
    scratch.write("cfg/Broken.0.xdct", "<discriminator><name>broken</name><hourTypes>");
    const struct {
        const char* setting;
        const char* why;
    } cases[] = {
        {"NOPE:1", "no discriminator has the id 'NOPE' (no file 'NOPE.<name>.xdct' in the configuration "
                   "folder)"},
        {"Tariff:9", "the discriminator 'Tariff' has no hour type with the id '9'"},
        {"Plant:99", "the discriminator 'Plant' has no condition with the id '99'"},
        // The file's place is said by the discriminators' own load, once.
        {"Broken:1", "the discriminator 'Broken' is not loaded: its file does not read"},
        {"Tariff", "it is not written as '<discriminator id>:<hour type or condition id>'"},
        {"../x:1", "its discriminator id may not hold '/', '\\', '..', a wildcard or a control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const std::string group = calGroup(
            "<id>G1</id><name>Gated</name>",
            calVariable("E", "[D.V1]",
                        std::string("<isCounter>T</isCounter><discriminator>") + c.setting +
                            "</discriminator>") +
                calVariable("P", "[D.V1]", std::string("<discriminator>") + c.setting + "</discriminator>"));
        const std::string head = "calculated variables group 'R$CAL_Gated', variable '";
        const std::string tail = std::string("': discriminator '") + c.setting + "' cannot work: " + c.why;
        // A start and a reload: each load names it once.
        for (int round = 0; round < 2; ++round) {
            startCapture();
            XCDriverVirtualCalculatedVariables* gated = load(group);
            const std::string log = captured();
            ASSERT_NE(gated, nullptr);
            for (const char* name : {"E", "P"})
                EXPECT_EQ(1, countOf(log, head + name + tail +
                                              "; the variable has no value until its gate can work\n"))
                    << log;
            // Its operand has a value: ungated it would have one too.
            setValue(device, kCodeV1, 10.0);
            for (uint64_t handle : {0u, 1u}) {
                XCVirtualVariableCalculated* variable = gated->findCalculatedVariable(handle);
                EXPECT_TRUE(variable->isGateRefused());
                XCVSFlagSet flags;
                const XCVSFlagSet& mask = XCDriverVirtualCalculatedVariables::mask();
                ASSERT_EQ(0, variable->prepare(flags, mask));
                EXPECT_FALSE(variable->evaluate(mask)) << handle;
            }
            groups.clear();
        }
    }
}

// A gated variable keeps its last value while the gate is not 1; a gated
// counter keeps taking readings but adds no increase for those cycles.
TEST_F(CalculatedVariablesTest, AGateHoldsValuesAndCounterIncreases) {
    device.findVariableByCode(kCodeV2)->setFlagBits(2, 4, 5, 6, -1);
    XCDriverVirtualCalculatedVariables* group =
        load(calGroup("<id>G1</id><name>Gate</name>",
                      calVariable("N", "[D.V1]") + calVariable("E", "[D.V1]", "<isCounter>T</isCounter>")));
    ASSERT_NE(group, nullptr);
    XCVirtualVariableCalculated* n = group->findCalculatedVariable(0);
    XCVirtualVariableCalculated* e = group->findCalculatedVariable(1);
    static_cast<XCVSVariableCounter*>(e->getVariable())->restart(0.0);
    XCVSFlagSet flags;
    const XCVSFlagSet& mask = XCDriverVirtualCalculatedVariables::mask();
    ASSERT_EQ(0, n->prepare(flags, mask));
    ASSERT_EQ(0, e->prepare(flags, mask));
    n->setConditionReference(XCWString(L"D.V2"));
    e->setConditionReference(XCWString(L"D.V2"));
    auto cycle = [&](double gate, double reading) {
        setValue(device, kCodeV2, gate);
        setValue(device, kCodeV1, reading);
        for (XCVirtualVariableCalculated* v : {n, e})
            if (v->evaluate(mask))
                v->publish();
    };
    const struct {
        double gate, reading, n, e;
    } steps[] = {{1, 10, 10, 0}, {1, 15, 15, 5}, {0, 20, 15, 5}, {0, 30, 15, 5}, {1, 32, 32, 7}};
    for (const auto& step : steps) {
        cycle(step.gate, step.reading);
        EXPECT_EQ(step.n, number(*group, L"N")) << step.reading;
        EXPECT_EQ(step.e, number(*group, L"E")) << step.reading;
    }
}

// A stored group's counter E over D.V1 (wrapping past the maximum when one
// is given) and a remembered forced value, as a site's energy total is set
// up.
std::string calResumingGroup(const std::string& maximum = "", const std::string& formula = "[D.V1]") {
    return calGroup(
        "<id>G1</id><name>Site</name><save>T</save><savePeriod>1</savePeriod>",
        calVariable("E", formula,
                    "<isCounter>T</isCounter><stdCode>1</stdCode>" +
                        (maximum.empty() ? "" : "<counterMaxValue>" + maximum + "</counterMaxValue>")) +
            calVariable("SET", "5",
                        "<isForced>T</isForced><rememberLastValue>T</rememberLastValue><id>S1</id>"));
}

const char kSiteFile[] = "data/2024/03/R$CAL_Site 03-2024.std";

// The counter E holds the value and has taken the reading (the group's
// thread evaluates it on its own).
bool calCounterReaches(XCDriverVirtualCalculatedVariables& group, double value, double reading) {
    return waitUntil(
        [&] {
            CSyncLock lock(&group.getDriverMutex());
            if (lock.lock(1000) == 0)
                return false;
            XCVSVariableCounter* counter = static_cast<XCVSVariableCounter*>(group.findVariable(L"E"));
            double current = 0.0;
            counter->getValueDouble(current);
            return counter->getValueStatus() != 0 && std::fabs(current - value) < 1e-9 &&
                   counter->getLastReading() == reading;
        },
        10000);
}

// A stored counter goes on after a stop (or a reload, which stops the group
// and loads it anew) from where it was at the stop, adding what its formula
// grew by meanwhile by the counter's own rule: its growth, a wrap past the
// maximum, a falling reading taken as a reset. The forced value the same
// file remembers is kept.
TEST_F(CalculatedVariablesTest, AStoredCounterResumesWithWhatItsFormulaGrewByWhileStopped) {
    const struct {
        const char* name;
        const char* maximum;
        double down;
        double resumed;
    } cases[] = {
        // Stopped at 15 with the reading 36, then 50: 14 more.
        {"growth", "", 50, 29},
        {"unchanged", "", 36, 15},
        // 15 + 14 passes 20: 20 and one unit (0.001) make 0.
        {"wrap", "20", 50, 8.999},
        // The reading fell: the source began again, which adds nothing.
        {"reset", "", 4, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(scratch.at("cfg/G1.xcal.xaux").c_str());
        ::unlink(scratch.at(kSiteFile).c_str());
        setValue(device, kCodeV1, 21.0);
        XCDriverVirtualCalculatedVariables* group = load(calResumingGroup(c.maximum));
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(1, group->start());
        ASSERT_TRUE(calCounterReaches(*group, 0.0, 21.0));
        ASSERT_TRUE(group->forceVariableDouble(group->findVariable(L"SET")->getCode(), 42.5));
        setValue(device, kCodeV1, 31.0);
        ASSERT_TRUE(calCounterReaches(*group, 10.0, 31.0));
        group->onSecondTick(calAt(2024, 3, 15, 10, 1, 0));
        const std::string records = dump(kSiteFile);
        ASSERT_NE(std::string::npos, records.find(" 1710496860.0 1=10.0 ")) << records;
        // Growth after the record, before the stop.
        setValue(device, kCodeV1, 36.0);
        ASSERT_TRUE(calCounterReaches(*group, 15.0, 36.0));
        groups.clear();

        setValue(device, kCodeV1, c.down);
        XCDriverVirtualCalculatedVariables* again = load(calResumingGroup(c.maximum));
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(1, again->start());
        EXPECT_TRUE(calCounterReaches(*again, c.resumed, c.down)) << number(*again, L"E");
        EXPECT_EQ(42.5, number(*again, L"SET"));
        const std::string kept = scratch.read("cfg/G1.xcal.xaux");
        EXPECT_NE(std::string::npos, kept.find("<lastValue>42.500000</lastValue>")) << kept;
        groups.clear();
    }
}

// A state file that is there but cannot be read is named in one line and
// moved aside, never written over (an earlier one kept aside stays too);
// the forced value starts from its formula and the counter from its last
// record, as without the file, and the group keeps a new state file.
TEST_F(CalculatedVariablesTest, AStateFileThatCannotBeReadIsKeptAsideAndNeverWrittenOver) {
    const struct {
        const char* name;
        std::string content;
        const char* where; // the XML reader's place and reason
    } cases[] = {
        {"empty", "", "line 1, column 1: no element found"},
        {"cut short", "<?xml version=\"1.0\"?>\n<main><forced><id>S1</id><lastValue>42.5",
         "line 2, column 41: no element found"},
        {"not XML", "forced S1 = 42.5\n", "line 1, column 1: syntax error"},
    };
    scratch.write("cfg/G1.xcal.xaux.unreadable", "kept from before\n");
    int kept = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++kept;
        ::unlink(scratch.at(kSiteFile).c_str());
        scratch.write("cfg/G1.xcal.xaux", c.content);
        setValue(device, kCodeV1, 21.0);
        startCapture();
        XCDriverVirtualCalculatedVariables* group = load(calResumingGroup());
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(1, group->start());
        ASSERT_TRUE(calCounterReaches(*group, 0.0, 21.0));
        EXPECT_EQ(5.0, number(*group, L"SET"));
        groups.clear();
        const std::string log = captured();
        const std::string aside = "cfg/G1.xcal.xaux.unreadable." + std::to_string(kept);
        EXPECT_EQ(1,
                  countOf(log, "/cfg/G1.xcal.xaux: calculated variables group 'R$CAL_Site': its state file "
                               "cannot be read (not a well-formed XML document at " +
                                   std::string(c.where) + "): it is kept as '/" + aside +
                                   "', and its forced values and counters start as without it\n"))
            << log;
        EXPECT_EQ(1, countOf(log, "state file")) << log;
        ASSERT_TRUE(scratch.exists(aside));
        EXPECT_SAME_TEXT(c.content, scratch.read(aside));
        EXPECT_EQ("kept from before\n", scratch.read("cfg/G1.xcal.xaux.unreadable"));
        // The stop kept a state file of its own beside.
        EXPECT_NE(std::string::npos, scratch.read("cfg/G1.xcal.xaux").find("<main")) << c.name;
    }
}

// A crash leaves the counters' kept readings and the last record in one of
// these states; a start counts each growth of the formula once and loses
// none that the records and the kept readings both saw. Without a kept
// reading it may use, the counter goes on from its last record, its next
// reading the reference.
TEST_F(CalculatedVariablesTest, AfterACrashAStoredCounterCountsEachGrowthOnce) {
    XCDriverVirtualCalculatedVariables* group = load(calResumingGroup());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(1, group->start());
    ASSERT_TRUE(calCounterReaches(*group, 0.0, 21.0));
    setValue(device, kCodeV1, 31.0);
    ASSERT_TRUE(calCounterReaches(*group, 10.0, 31.0));
    group->onSecondTick(calAt(2024, 3, 15, 10, 1, 0));
    const std::string firstRecord = scratch.read(kSiteFile);
    const std::string firstKept = scratch.read("cfg/G1.xcal.xaux");
    setValue(device, kCodeV1, 41.0);
    ASSERT_TRUE(calCounterReaches(*group, 20.0, 41.0));
    group->onSecondTick(calAt(2024, 3, 15, 10, 2, 0));
    const std::string secondRecord = scratch.read(kSiteFile);
    const std::string secondKept = scratch.read("cfg/G1.xcal.xaux");
    ASSERT_NE(firstKept, secondKept);
    groups.clear();
    setValue(device, kCodeV1, 45.0);

    const struct {
        const char* name;
        std::string records;
        std::string kept;
        std::string formula;
        double resumed;
    } cases[] = {
        // Killed between the kept readings and their record: the record
        // before, 10, is outdated by the reading 41 behind 20.
        {"kept, record lost", firstRecord, secondKept, "[D.V1]", 24},
        {"kept and recorded", secondRecord, secondKept, "[D.V1]", 24},
        // Readings older than the last record (their write failed): the
        // record's 20 stands and the growth since it is not counted twice.
        {"recorded, kept before", secondRecord, firstKept, "[D.V1]", 20},
        {"no auxiliary file", secondRecord, "", "[D.V1]", 20},
        // Another formula's reading says nothing of this one's.
        {"formula changed", secondRecord, secondKept, "[D.V1]*1", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.write(kSiteFile, c.records);
        if (c.kept.empty())
            ::unlink(scratch.at("cfg/G1.xcal.xaux").c_str());
        else
            scratch.write("cfg/G1.xcal.xaux", c.kept);
        setValue(device, kCodeV1, 45.0);
        XCDriverVirtualCalculatedVariables* again = load(calResumingGroup("", c.formula));
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(1, again->start());
        EXPECT_TRUE(calCounterReaches(*again, c.resumed, 45.0)) << number(*again, L"E");
        // The next growth counts from the reading it went on from.
        setValue(device, kCodeV1, 46.0);
        EXPECT_TRUE(calCounterReaches(*again, c.resumed + 1.0, 46.0)) << number(*again, L"E");
        groups.clear();
    }
}

// A counter forced to a value goes on counting from it, and its value and
// reading are kept at once: killed before its next record, a start goes on
// from the forced value, not from what was kept at the record before.
TEST_F(CalculatedVariablesTest, AForcedStoredCounterGoesOnFromTheForcedValueAfterACrash) {
    XCDriverVirtualCalculatedVariables* group = load(calResumingGroup());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(1, group->start());
    ASSERT_TRUE(calCounterReaches(*group, 0.0, 21.0));
    setValue(device, kCodeV1, 31.0);
    ASSERT_TRUE(calCounterReaches(*group, 10.0, 31.0));
    group->onSecondTick(calAt(2024, 3, 15, 10, 1, 0));
    ASSERT_TRUE(group->forceVariableDouble(group->findVariable(L"E")->getCode(), 100.0));
    // The forced value with the next reading as its reference, then its
    // first growth.
    ASSERT_TRUE(calCounterReaches(*group, 100.0, 31.0)) << number(*group, L"E");
    setValue(device, kCodeV1, 33.0);
    ASSERT_TRUE(calCounterReaches(*group, 102.0, 33.0)) << number(*group, L"E");
    // A crash now: the file as the force left it (the stop below writes
    // it again).
    const std::string kept = scratch.read("cfg/G1.xcal.xaux");
    groups.clear();
    scratch.write("cfg/G1.xcal.xaux", kept);

    setValue(device, kCodeV1, 40.0);
    XCDriverVirtualCalculatedVariables* again = load(calResumingGroup());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(1, again->start());
    // From 100 the reading after the force is the reference: 40 adds
    // nothing and the next growth counts.
    EXPECT_TRUE(calCounterReaches(*again, 100.0, 40.0)) << number(*again, L"E");
    setValue(device, kCodeV1, 41.0);
    EXPECT_TRUE(calCounterReaches(*again, 101.0, 41.0)) << number(*again, L"E");
}

// Without kept readings a counter goes on from its last stored value: that
// of the last record holding it, when the newest records lack it (its
// formula could not be worked out then), in the month before if need be.
TEST_F(CalculatedVariablesTest, WithoutKeptReadingsACounterGoesOnFromTheLastRecordHoldingIt) {
    // 2024-02-29 23:59, then 2024-03-15 09:00 and 10:00 with SET only.
    writeFile("data/2024/02/R$CAL_Site 02-2024.std",
              R"({"format": "1.0", "period": 60, "name": "R$CAL_Site",
                  "records": [[1709251140.0, [[1, 25.0], [0, 5.0]]]]})");
    writeFile(kSiteFile, R"({"format": "1.0", "period": 60, "name": "R$CAL_Site",
                             "records": [[1710493200.0, [[0, 5.0]]], [1710496800.0, [[0, 5.0]]]]})");
    XCDriverVirtualCalculatedVariables* group = load(calResumingGroup());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(1, group->start());
    EXPECT_TRUE(calCounterReaches(*group, 25.0, 21.0)) << number(*group, L"E");
    setValue(device, kCodeV1, 22.0);
    EXPECT_TRUE(calCounterReaches(*group, 26.0, 22.0)) << number(*group, L"E");
}

} // namespace
