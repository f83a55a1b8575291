#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "MuninSlaveFixture.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/panel_analysers/XCDriverDeviceMunin.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

// The Munin single-phase analyser polled against a pymodbus slave holding a
// Munin fixture on a pty pair; the slave's request log shows what went on
// the wire, the independent STD reader what was stored.

namespace {

XCValue muninNumber(double number) {
    XCValue value;
    value.setDouble(number);
    return value;
}

// The 21 variables of the negative direction of active power.
const wchar_t* const kMuninNegatives[] = {L"NAPI",  L"NIPI",  L"NCPI",  L"NVAI",  L"NPFI",  L"NAPMX",
                                          L"NIPMX", L"NCPMX", L"NVAMX", L"NPFMX", L"NAPMN", L"NIPMN",
                                          L"NCPMN", L"NVAMN", L"NPFMN", L"NAE",   L"NIE",   L"NCE",
                                          L"PNAE",  L"PNIE",  L"PNCE"};

class MuninAgainstSlave : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(200);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
    }
    void startSlave(const MuninFixture& fixture) {
        slave.reset();
        std::remove(log.c_str());
        std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
        for (const std::string& a : fixture.args(log))
            args.push_back(a);
        ASSERT_EQ(0, ::startSlave(slave, args));
    }
    std::unique_ptr<XCDriverDeviceMunin> makeDriver() {
        const DriverTypeRegistration* registration = modelRegistry().byName("HURUD");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceMunin> d(
            static_cast<XCDriverDeviceMunin*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"M1");
        e->setChildText(L"name", L"MUNIN1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    // Polls one whole cycle; the number of calls.
    int cycle(XCDriverDeviceMunin& d) {
        int calls = 1;
        while (calls < 40 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> requests() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, 3, "fc ") == 0 || l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    std::vector<std::string> writes() {
        std::vector<std::string> out;
        for (const std::string& l : requests())
            if (l.compare(0, 4, "set ") == 0)
                out.push_back(l);
        return out;
    }
    bool logged(const std::string& line) {
        const std::vector<std::string> all = requests();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    double value(XCDriverDeviceMunin& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    bool hasValue(XCDriverDeviceMunin& d, const wchar_t* name) {
        XCVSVariable* var = d.findVariable(name);
        return var && var->getValueStatus() != 0;
    }
    // Stores one record at the next store time; the host path of its file.
    std::string store(XCDriverDeviceMunin& d) {
        const XCDateTime due = d.getNextStoreTime();
        d.onStoreTick(due);
        wchar_t path[1024];
        d.getDataFilePath(path, 1024, due, 0);
        std::string hostPath;
        EXPECT_TRUE(widePathToHost(XCWString(path), hostPath));
        return hostPath;
    }
    static std::string text(const XmlDocument& doc, const wchar_t* path) {
        XCWString t;
        doc.getRoot()->getChildText(t, path, L"(none)");
        XCString narrow;
        wideToUtf8(narrow, t);
        return narrow.data();
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> slave;
    XCDriverConnectionGRS line;
};

// The serial number tells the model; the firmware (holding register 9000,
// with input register 2020 telling 13.1 from 13.0) whether the digital
// output exists, whether it is read in step 6 and whether it can be forced;
// register 1004 whether the negative direction is measured.
TEST_F(MuninAgainstSlave, IdentificationByItsRegisters) {
    const struct {
        uint32_t serial;
        int firmware;
        bool outputRegister;
        unsigned outputMode;
        unsigned quadrants;
        int status;
        int calls; // identification is part of the first call
        bool doEnabled;
        bool doRead;
        bool doForceable;
    } cases[] = {
        {801012345u, 13, true, 2, 1, 1, 7, true, true, true},
        {801012345u, 13, true, 1, 0, 1, 7, true, true, false},
        {801012345u, 13, false, 2, 1, 1, 6, true, false, true},
        {801012345u, 14, true, 0, 1, 1, 7, true, true, false},
        {801012345u, 12, true, 2, 1, 1, 6, false, false, false},
        {801012345u, -1, true, 2, 0, 1, 6, false, false, false},
        {801112345u, 13, true, 2, 1, 66, 1, true, false, false},
        {660012345u, 13, true, 2, 1, 66, 1, true, false, false},
    };
    for (const auto& c : cases) {
        MuninFixture fixture;
        fixture.serial = c.serial;
        fixture.firmware = c.firmware;
        fixture.outputRegister = c.outputRegister;
        fixture.outputMode = c.outputMode;
        fixture.quadrants = c.quadrants;
        startSlave(fixture);
        auto d = makeDriver();
        const std::string what = std::to_string(c.serial) + " firmware " + std::to_string(c.firmware) +
                                 (c.outputRegister ? " with 2020" : " without 2020");
        EXPECT_EQ(c.calls, cycle(*d)) << what;
        EXPECT_EQ(c.status, d->getStatus()) << what;
        if (c.status != 1)
            continue;
        // The next cycle, without identification: step 6 reads the output.
        std::remove(log.c_str());
        EXPECT_EQ(c.calls, cycle(*d)) << what;
        EXPECT_EQ(c.doRead, logged("fc 4 addr 2020 count 1")) << what;
        XCVSVariable* output = d->findVariable(L"DO");
        EXPECT_EQ(c.doEnabled, output->getEnabled()) << what;
        EXPECT_EQ(c.doForceable, c.doEnabled && output->isForceable()) << what;
        if (c.doRead) {
            EXPECT_DOUBLE_EQ(1.0, value(*d, L"DO")) << what;
        }
        for (const wchar_t* name : kMuninNegatives)
            EXPECT_EQ(c.quadrants != 0, d->findVariable(name)->getEnabled()) << what;
    }
}

// Powers, apparent power and power factor go to the pair the sign of the
// active power asks for; the power factor keeps its own sign.
TEST_F(MuninAgainstSlave, SignedValuesGoToTheirDirection) {
    const struct {
        int32_t activePower, apparentPower, powerFactor;
        double api, napi, vai, nvai, pfi, npfi;
    } cases[] = {
        {1150, 1200, 96, 11.5, 0.0, 12.0, 0.0, 0.96, 0.0},
        {-1500, 2000, -90, 0.0, 15.0, 0.0, 20.0, 0.0, -0.9},
    };
    for (const auto& c : cases) {
        MuninFixture fixture;
        fixture.activePower = c.activePower;
        fixture.apparentPower = c.apparentPower;
        fixture.powerFactor = c.powerFactor;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        EXPECT_DOUBLE_EQ(c.api, value(*d, L"API"));
        EXPECT_DOUBLE_EQ(c.napi, value(*d, L"NAPI"));
        EXPECT_DOUBLE_EQ(c.vai, value(*d, L"VAI"));
        EXPECT_DOUBLE_EQ(c.nvai, value(*d, L"NVAI"));
        EXPECT_DOUBLE_EQ(c.pfi, value(*d, L"PFI"));
        EXPECT_DOUBLE_EQ(c.npfi, value(*d, L"NPFI"));
    }
    // The rest of the fixture's load: the reactive powers by their own
    // sign, the energies and demand in hundredths, the extremes.
    MuninFixture fixture;
    startSlave(fixture);
    auto d = makeDriver();
    cycle(*d);
    EXPECT_DOUBLE_EQ(230.0, value(*d, L"VI"));
    EXPECT_DOUBLE_EQ(51.2, value(*d, L"AI"));
    EXPECT_DOUBLE_EQ(2.1, value(*d, L"IPI"));
    EXPECT_DOUBLE_EQ(0.0, value(*d, L"CPI"));
    EXPECT_DOUBLE_EQ(0.4, value(*d, L"NCPI"));
    EXPECT_DOUBLE_EQ(12.34, value(*d, L"MDI"));
    EXPECT_DOUBLE_EQ(1234.56, value(*d, L"AE"));
    EXPECT_DOUBLE_EQ(70.0, value(*d, L"NAE"));
    EXPECT_DOUBLE_EQ(0.7, value(*d, L"PNAE"));
    EXPECT_DOUBLE_EQ(241.0, value(*d, L"VMX"));
    EXPECT_DOUBLE_EQ(14.0, value(*d, L"APMX"));
    EXPECT_DOUBLE_EQ(14.5, value(*d, L"VAMX"));
    EXPECT_DOUBLE_EQ(0.99, value(*d, L"PFMX"));
    EXPECT_DOUBLE_EQ(15.0, value(*d, L"MDMX"));
    EXPECT_DOUBLE_EQ(220.0, value(*d, L"VMN"));
    EXPECT_DOUBLE_EQ(0.3, value(*d, L"VAMN"));
    EXPECT_DOUBLE_EQ(0.5, value(*d, L"PFMN"));
}

// A maxima block without a maximum yet ends the cycle there: nothing of it
// is written and the next call starts again at step 0. A two-quadrant
// device's step 2 is read but writes nothing.
TEST_F(MuninAgainstSlave, NoMaximumYetEndsTheCycleEarly) {
    MuninFixture fixture;
    fixture.noMaxima = true;
    fixture.quadrants = 0;
    startSlave(fixture);
    auto d = makeDriver();
    EXPECT_EQ(4, cycle(*d));
    EXPECT_EQ(0, d->getPollStepIndex());
    EXPECT_FALSE(hasValue(*d, L"VMX"));
    EXPECT_FALSE(hasValue(*d, L"APMX"));
    EXPECT_FALSE(d->hasNewData());
    EXPECT_TRUE(logged("fc 4 addr 32 count 16"));
    EXPECT_FALSE(hasValue(*d, L"NAE"));
    EXPECT_DOUBLE_EQ(230.0, value(*d, L"VI"));
    std::remove(log.c_str());
    d->pollStep(&line);
    ASSERT_FALSE(requests().empty());
    EXPECT_EQ("fc 4 addr 0 count 16", requests().front());
}

// The set-up document read, changed and written back: function-6 writes of
// 1002 to 1012, then the apply command 0xFF00 to 2000, and identification
// runs again. A negative alarm limit goes out as its 16-bit two's
// complement and reads back as the same number. A value its register cannot
// hold, or a document without one of its parts, writes nothing.
TEST_F(MuninAgainstSlave, SetupWriteGoesOutWithFunction6AndIdentifiesAgain) {
    MuninFixture fixture;
    fixture.oneBank = true;
    startSlave(fixture);
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    EXPECT_EQ("8010", text(doc, L"information/serial"));
    EXPECT_EQ("4", text(doc, L"information/quadrants"));
    EXPECT_EQ("MANUAL", text(doc, L"information/output"));
    EXPECT_EQ("250", text(doc, L"alarm/max"));
    EXPECT_EQ("-10", text(doc, L"alarm/min"));
    EXPECT_EQ("(none)", text(doc, L"pulses/ratio")); // only firmware 10 and older

    doc.getRoot()->findNode(L"alarm")->setChildText(L"max", L"-5");
    doc.getRoot()->findNode(L"information")->setChildText(L"quadrants", L"2");
    std::remove(log.c_str());
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_EQ((std::vector<std::string>{
                  "set 6 addr 1002 values 11", "set 6 addr 1003 values 15", "set 6 addr 1004 values 0",
                  "set 6 addr 1005 values 2", "set 6 addr 1006 values 10", "set 6 addr 1007 values 400",
                  "set 6 addr 1009 values 1", "set 6 addr 1010 values 65531", "set 6 addr 1011 values 65526",
                  "set 6 addr 1012 values 5", "set 6 addr 2000 values 65280"}),
              writes());
    EXPECT_TRUE(d->needsIdentification());
    std::remove(log.c_str());
    cycle(*d);
    EXPECT_EQ("fc 4 addr 10000 count 2", requests().front());
    EXPECT_FALSE(d->findVariable(L"NAPI")->getEnabled());

    XmlDocument back;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &back));
    EXPECT_EQ("-5", text(back, L"alarm/max"));
    EXPECT_EQ("2", text(back, L"information/quadrants"));

    const struct {
        const wchar_t* parent;
        const wchar_t* element;
        const wchar_t* value;
    } refused[] = {{L"alarm", L"max", L"-40000"},
                   {L"alarm", L"min", L"32768"},
                   {L"pulses", L"width", L"70000"},
                   {L"maxDemand", L"period", L"ten"}};
    for (const auto& r : refused) {
        XmlDocument bad;
        ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &bad));
        bad.getRoot()->findNode(r.parent)->setChildText(r.element, r.value);
        std::remove(log.c_str());
        EXPECT_EQ(XCDriverDeviceMunin::REQUEST_BAD_DOCUMENT, d->deviceRequest(&line, 2, nullptr, &bad));
        EXPECT_TRUE(writes().empty());
    }
    XmlDocument partial;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &partial));
    partial.getRoot()->removeChild(partial.getRoot()->findNode(L"alarm"));
    std::remove(log.c_str());
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, d->deviceRequest(&line, 2, nullptr, &partial));
    EXPECT_TRUE(writes().empty());

    // Another model at the station is never written to.
    fixture.serial = 801112345u;
    startSlave(fixture);
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, d->deviceRequest(&line, 2, nullptr, &back));
    EXPECT_EQ(XCDriver::REQUEST_OTHER_DEVICE, d->deviceRequest(&line, 4, nullptr, &back));
    EXPECT_TRUE(writes().empty());
}

// Forced outputs and commands: DO goes to register 2020 as 1 or 0; RPE takes
// only the command its enumeration offers (1, the maxima and minima reset)
// and writes it to 2010; the maximum-demand reset is request 4 (8 to 2010).
// A reset of a maximum asks the device for the reset before the next read;
// one of MDI or MDMX does not.
TEST_F(MuninAgainstSlave, ForcedValuesAndCommands) {
    MuninFixture fixture;
    startSlave(fixture);
    auto d = makeDriver();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());

    const struct {
        double forced;
        const char* written;
    } outputs[] = {
        {5, "set 6 addr 2020 values 1"}, {0, "set 6 addr 2020 values 0"}, {-1, "set 6 addr 2020 values 0"}};
    for (const auto& o : outputs) {
        std::remove(log.c_str());
        ASSERT_TRUE(d->forceVariable(d->findVariable(L"DO"), muninNumber(o.forced)));
        EXPECT_EQ(1, d->writePendingValues(&line));
        EXPECT_EQ(std::vector<std::string>{o.written}, writes()) << o.forced;
        EXPECT_FALSE(d->findVariable(L"DO")->hasForcedValue());
    }

    XCVSVariable* rpe = d->findVariable(L"RPE");
    std::remove(log.c_str());
    for (double refused : {8.0, 0.0, 2.0, -1.0})
        EXPECT_FALSE(d->forceVariable(rpe, muninNumber(refused))) << refused;
    EXPECT_FALSE(rpe->hasForcedValue());
    EXPECT_EQ(1, d->writePendingValues(&line));
    EXPECT_TRUE(writes().empty());
    ASSERT_TRUE(d->forceVariable(rpe, muninNumber(1.0)));
    EXPECT_EQ(1, d->writePendingValues(&line));
    EXPECT_EQ(std::vector<std::string>{"set 6 addr 2010 values 1"}, writes());

    std::remove(log.c_str());
    XmlDocument doc;
    EXPECT_EQ(0, d->deviceRequest(&line, 4, nullptr, &doc));
    EXPECT_EQ(XCDriver::REQUEST_UNSUPPORTED, d->deviceRequest(&line, 3, nullptr, &doc));
    EXPECT_EQ(XCDriver::REQUEST_UNSUPPORTED, d->deviceRequest(&line, 14, nullptr, &doc));
    EXPECT_EQ(std::vector<std::string>{"set 6 addr 2010 values 8"}, writes());

    XCDriver::VariableHandle handle = 0;
    ASSERT_TRUE(d->getVariableHandle(L"MDMX", handle));
    EXPECT_TRUE(d->resetVariable(handle));
    EXPECT_FALSE(d->isResetMaxMinPending());
    ASSERT_TRUE(d->getVariableHandle(L"VMX", handle));
    EXPECT_TRUE(d->resetVariable(handle));
    EXPECT_TRUE(d->isResetMaxMinPending());
    std::remove(log.c_str());
    d->pollStep(&line);
    ASSERT_GE(requests().size(), 2u);
    EXPECT_EQ("set 6 addr 2010 values 1", writes().front());
    EXPECT_FALSE(d->isResetMaxMinPending());
}

// "DrvMunin" as the independent reader sees it: item 391 is the record code
// of the quantity the demand follows (11 current, 18 active power); a
// four-quadrant device stores the negative direction, a two-quadrant one
// does not; the negative power factor keeps its sign.
TEST_F(MuninAgainstSlave, StoredRecordsHeaderFollowsTheDevice) {
    const struct {
        unsigned demandQuantity;
        unsigned quadrants;
        const char* item391;
    } cases[] = {{11, 1, "header 5187 11\n"}, {3, 0, "header 5187 18\n"}};
    for (const auto& c : cases) {
        MuninFixture fixture;
        fixture.demandQuantity = c.demandQuantity;
        fixture.quadrants = c.quadrants;
        fixture.activePower = -1500;
        fixture.powerFactor = -90;
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        const std::string path = store(*d);
        const std::string file = dumpStdFile(path);
        EXPECT_NE(std::string::npos, file.find("name DrvMunin\n")) << file;
        EXPECT_NE(std::string::npos, file.find(c.item391)) << file;
        // NAPI is record code 19, NPFI 43 (signed).
        EXPECT_EQ(c.quadrants != 0, file.find(" 1013 ") != std::string::npos) << file;
        EXPECT_EQ(c.quadrants != 0, file.find(" 002b ") != std::string::npos) << file;
        ASSERT_EQ(1u, recordLines(file).size()) << file;
        std::remove(path.c_str());
    }
}

// A set-up write that changes the quadrant mode and the demand quantity
// starts a new month file with the new header; the old records keep theirs
// in the file moved aside.
TEST_F(MuninAgainstSlave, ChangedSetupStartsANewFile) {
    MuninFixture fixture;
    fixture.oneBank = true;
    startSlave(fixture);
    auto d = makeDriver();
    cycle(*d);
    const std::string path = store(*d);
    const std::string before = dumpStdFile(path);
    ASSERT_NE(std::string::npos, before.find("header 5187 11\n")) << before;
    ASSERT_NE(std::string::npos, before.find(" 1013 ")) << before;

    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    doc.getRoot()->findNode(L"information")->setChildText(L"quadrants", L"2");
    doc.getRoot()->findNode(L"maxDemand")->setChildText(L"varCode", L"3");
    ASSERT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    ASSERT_EQ(18, d->getMdQuantityCode());
    ASSERT_EQ(path, store(*d));

    const std::string after = dumpStdFile(path);
    EXPECT_NE(std::string::npos, after.find("header 5187 18\n")) << after;
    EXPECT_EQ(std::string::npos, after.find(" 1013 ")) << after;
    EXPECT_EQ(1u, recordLines(after).size()) << after;
    const std::string aside = dumpStdFile(path.substr(0, path.size() - 1) + "1");
    EXPECT_NE(std::string::npos, aside.find("header 5187 11\n")) << aside;
    EXPECT_EQ(1u, recordLines(aside).size()) << aside;
}

// Station and speed: a supported speed code and a new station go to 1000
// and 1001 with function 6, then the apply command; nothing to change, or
// a speed the device does not have, writes nothing.
TEST_F(MuninAgainstSlave, StationAndSpeedChange) {
    MuninFixture fixture;
    startSlave(fixture);
    auto d = makeDriver();
    const struct {
        int station;
        int speedCode;
        int result;
        std::vector<std::string> written;
    } cases[] = {
        {0, 0, 1, {}},
        {0, 13, 1, {}}, // register 1001 holds 2 (9600 baud) already
        {0, 9, 0, {}},
        {0, 15, 0, {}},
        {5, 14, 1, {"set 6 addr 1000 values 5", "set 6 addr 1001 values 3", "set 6 addr 2000 values 65280"}},
        {0, 11, 1, {"set 6 addr 1000 values 1", "set 6 addr 1001 values 0", "set 6 addr 2000 values 65280"}},
    };
    for (const auto& c : cases) {
        std::remove(log.c_str());
        EXPECT_EQ(c.result, d->setDeviceBaudRate(&line, c.station, c.speedCode)) << c.speedCode;
        EXPECT_EQ(c.written, writes()) << c.speedCode;
    }
}

// The unit set-up: an entry sets its block (value, maximum, minimum); the
// demand variables follow the entry of the quantity the demand follows;
// the negative energies follow theirs only while measured.
TEST_F(MuninAgainstSlave, UnitSetupFollowsTheDevice) {
    for (unsigned quadrants : {0u, 1u}) {
        MuninFixture fixture;
        fixture.quadrants = quadrants;
        fixture.demandQuantity = 3; // active power
        startSlave(fixture);
        auto d = makeDriver();
        cycle(*d);
        ASSERT_EQ(1, d->getStatus());
        XmlDocument units;
        XmlNode* root = units.createRoot(L"units");
        for (const wchar_t* name : {L"A", L"AP-VA", L"AE"}) {
            XmlNode* unit = root->addChild(L"unit");
            unit->setChildText(L"name", name);
            unit->setChildText(L"factor", std::wcscmp(name, L"A") == 0 ? L"0" : L"6");
            unit->setChildText(L"decimals", std::wcscmp(name, L"A") == 0 ? L"1" : L"2");
        }
        d->applyUnits(root);
        for (const wchar_t* name : {L"API", L"APMX", L"APMN", L"NVAMN", L"MDI", L"MDMX", L"AE", L"PAE"}) {
            EXPECT_EQ(6, d->findVariable(name)->getDisplayUnitsFactor()) << quadrants;
            EXPECT_EQ(2, d->findVariable(name)->getDisplayDecimals()) << quadrants;
        }
        EXPECT_EQ(1, d->findVariable(L"AMN")->getDisplayDecimals());
        EXPECT_EQ(quadrants != 0, d->findVariable(L"NAE")->getDisplayUnitsFactor() == 6) << quadrants;
        EXPECT_EQ(quadrants != 0, d->findVariable(L"PNAE")->getDisplayUnitsFactor() == 6) << quadrants;
    }
}

} // namespace
