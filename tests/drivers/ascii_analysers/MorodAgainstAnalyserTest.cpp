#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/ascii_analysers/XCDriverDeviceZelBusAnalyser.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/sys/WidePath.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSVariable.h"

// The MOROD and DILIS drivers against the analyser of tests/peers on a pty
// pair: Modbus RTU until a function-6 write switches it to ZelBus, ZelBus
// until "MBS". The peer's log shows every request in order.

namespace {

class MorodAgainstAnalyser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ready());
        data.reset(new DataFolder());
        log = logFolder.path() + "/requests.log";
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(100);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        peer.reset();
    }
    void startAnalyser(std::vector<std::string> args) {
        peer.reset();
        std::remove(log.c_str());
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         std::string(TELVARO_PEERS_DIR) + "/serial_bus_peer.py",
                                         pty.slaveEnd(),
                                         "--analyser",
                                         "--log",
                                         log};
        argv.insert(argv.end(), args.begin(), args.end());
        // Instantaneous block: phase 1 at 2 (230 V, 5.000 A, 1000 W, 200
        // varL, 0 varC, PF 0.98), line voltages at 54, frequency at 50, VAI
        // at 52, PFI at 48; energies of tariff 1 at 202; distortion at 82.
        argv.insert(argv.end(), {"--registers", "2=0,230,0,5000,0,1000,0,200,0,0,0,98", "--registers",
                                 "48=0,97,0,500,0,2000,0,400,0,401,0,402", "--registers",
                                 "202=0,12345,0,300,0,40,0,7,0,8,0,9,0,0,0,1500,0,1400", "--registers",
                                 "82=0,250,0,31,0,32,0,33,0,41,0,42,0,43"});
        peer.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", peer->readLine(30000)) << peer->errorOutput();
    }
    std::unique_ptr<XCDriverDeviceZelBusAnalyser> makeDriver(const char* type,
                                                             const wchar_t* window = L"Fixed") {
        const DriverTypeRegistration* registration = modelRegistry().byName(type);
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceZelBusAnalyser> d(static_cast<XCDriverDeviceZelBusAnalyser*>(
            registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"M1");
        e->setChildText(L"name", L"Panel");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        e->setChildText(L"mdWindow", window);
        EXPECT_EQ(1, d->loadConfig(e));
        d->start();
        return d;
    }
    int cycle(XCDriverDeviceZelBusAnalyser& d) {
        int calls = 0;
        while (calls < 20 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    std::vector<std::string> logLines() {
        std::ifstream in(log);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    // The log from now on.
    void clearLog() { std::ofstream(log, std::ios::trunc); }
    double value(XCDriverDeviceZelBusAnalyser& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        EXPECT_TRUE(var) << "no variable";
        if (var)
            var->getValueDouble(v);
        return v;
    }
    bool enabled(XCDriverDeviceZelBusAnalyser& d, const wchar_t* name) {
        XCVSVariable* var = d.findVariable(name);
        return var && var->getEnabled();
    }
    std::string text(const XmlNode* root, const wchar_t* path) {
        XCString out;
        root->getChildTextUtf8(out, path, "<none>");
        return out.data();
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    std::unique_ptr<PeerProcess> peer;
    XCDriverConnectionGRS line;
};

} // namespace

// A MOROD that starts in Modbus: the first "VER" goes unanswered, the
// function-6 write switches it, identification ends with "MBS" and the
// cycle reads the three blocks (the variant has distortion); the store
// tick writes "DrvMOROD" with header 391.
TEST_F(MorodAgainstAnalyser, IdentifiesPollsAndStores) {
    startAnalyser({});
    auto d = makeDriver("MOROD");
    cycle(*d);
    cycle(*d);
    const std::vector<std::string> expected = {"ignored zel VER", "write6 0 0", "zel VER",     "zel RPE",
                                               "zel TAR",         "zel MBS",    "read 0 62",   "read 202 54",
                                               "read 82 14",      "read 0 62",  "read 202 54", "read 82 14"};
    EXPECT_EQ(expected, logLines());
    EXPECT_EQ(1, d->getStatus());
    EXPECT_EQ(3, d->getModelIndex());
    EXPECT_EQ(21, d->getMaxDemandDeviceVar());
    EXPECT_FALSE(d->isScaleHigh());

    EXPECT_DOUBLE_EQ(230.0, value(*d, L"VI1"));
    EXPECT_DOUBLE_EQ(5.0, value(*d, L"AI1"));
    EXPECT_DOUBLE_EQ(1.0, value(*d, L"API1")); // LOW scale: x 0.001
    EXPECT_DOUBLE_EQ(0.2, value(*d, L"IPI1"));
    EXPECT_DOUBLE_EQ(0.98, value(*d, L"PFI1"));
    EXPECT_DOUBLE_EQ(230.0 * 0.001 * 5.0, value(*d, L"VAI1"));
    EXPECT_DOUBLE_EQ(50.0, value(*d, L"HZI"));
    EXPECT_DOUBLE_EQ(2.0, value(*d, L"VAI"));
    EXPECT_DOUBLE_EQ(0.97, value(*d, L"PFI"));
    EXPECT_DOUBLE_EQ(401.0, value(*d, L"VI23"));
    EXPECT_DOUBLE_EQ(230.0 / 3, value(*d, L"VI"));
    EXPECT_DOUBLE_EQ(12.345, value(*d, L"AET1"));
    EXPECT_DOUBLE_EQ(0.007, value(*d, L"NAET1"));
    EXPECT_DOUBLE_EQ(1.4, value(*d, L"MDIT1")); // B, demand factor 0.001
    EXPECT_DOUBLE_EQ(0.25, value(*d, L"ANI"));
    EXPECT_DOUBLE_EQ(3.1, value(*d, L"DVI1"));
    EXPECT_DOUBLE_EQ(4.3, value(*d, L"DAI3"));
    EXPECT_TRUE(enabled(*d, L"DVI1") && enabled(*d, L"ANI"));

    // Fixed window: the store tick shows the held demand B in MDIT and
    // MDMXT and stores it.
    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    EXPECT_DOUBLE_EQ(1.4, value(*d, L"MDMXT1"));
    wchar_t path[1024];
    d->getDataFilePath(path, 1024, due, 0);
    std::string host;
    ASSERT_TRUE(widePathToHost(XCWString(path), host));
    const std::string file = dumpStdFile(host);
    EXPECT_NE(std::string::npos, file.find("name DrvMOROD\n")) << file;
    EXPECT_NE(std::string::npos, file.find("version Alpha\n")) << file;
    EXPECT_NE(std::string::npos, file.find("187 12\n")) << file; // item 391: mdStdCode
    EXPECT_EQ(1u, recordLines(file).size()) << file;
}

// A DILIS variant without distortion or neutral current on a one-tariff
// card: step 2 is never read, the energies of tariffs 2 and 3 are off, and
// a ZelBus answer with a bad sum counts as no answer.
TEST_F(MorodAgainstAnalyser, DilisCardAndVariantDecideWhatIsRead) {
    startAnalyser({"--start", "zelbus", "--answer", "VER=DA1A", "--answer", "TAR=21000"});
    auto d = makeDriver("DILIS");
    cycle(*d);
    cycle(*d);
    const std::vector<std::string> expected = {"zel VER",   "zel RPE",     "zel TAR",   "zel MBS",
                                               "read 0 62", "read 202 54", "read 0 62", "read 202 54"};
    EXPECT_EQ(expected, logLines());
    EXPECT_EQ(2100, d->getCardNumber());
    EXPECT_FALSE(d->isDistortionStepEnabled());
    for (const wchar_t* on : {L"AET1", L"AE", L"MDIT1", L"MDMXT1"})
        EXPECT_TRUE(enabled(*d, on)) << on;
    for (const wchar_t* off : {L"AET2", L"CET3", L"NAET1", L"NAE", L"MDIT2", L"MDMXT3", L"DVI1", L"ANI"})
        EXPECT_FALSE(enabled(*d, off)) << off;
    EXPECT_DOUBLE_EQ(12.345, value(*d, L"AET1"));

    peer.reset();
    startAnalyser({"--start", "zelbus", "--bad-sum", "VER"});
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, d->verifyIdentity(&line));
}

// READ_CFG: the set-up as "deviceCfg" (a card of the first kind: two alarm
// outputs, the second one read from "RCC"), then "MBS", so the next poll
// step reads at once.
TEST_F(MorodAgainstAnalyser, ReadsTheSetupAndGoesBackToModbus) {
    startAnalyser({"--start", "zelbus"});
    auto d = makeDriver("MOROD");
    cycle(*d);
    clearLog();
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    const std::vector<std::string> expected = {
        "ignored zel VER", "write6 0 0", "zel VER",   "zel VER",   "zel TAR",   "zel RRT", "zel RPE",
        "zel RCA",         "zel RCC",    "zel RWHX3", "zel RLHX3", "zel RCHX3", "zel MBS"};
    EXPECT_EQ(expected, logLines());
    const XmlNode* root = doc.getRoot();
    ASSERT_TRUE(root);
    EXPECT_EQ("MN", text(root, L"information/model"));
    EXPECT_EQ("T", text(root, L"information/hasFourQuadrant"));
    EXPECT_EQ("500", text(root, L"information/voltageInput"));
    EXPECT_EQ("ALARMS", text(root, L"information/card"));
    EXPECT_EQ("LOW", text(root, L"transformationRelation/scale"));
    EXPECT_EQ("000400", text(root, L"transformationRelation/primaryVoltage"));
    EXPECT_EQ("110", text(root, L"transformationRelation/secondaryVoltage"));
    EXPECT_EQ("00500", text(root, L"transformationRelation/primaryCurrent"));
    EXPECT_EQ("21", text(root, L"maxDemand/varCode"));
    EXPECT_EQ("15", text(root, L"maxDemand/period"));
    EXPECT_EQ("35", text(root, L"alarms/alarm?num=0?/varCode"));
    EXPECT_EQ("000001000", text(root, L"alarms/alarm?num=0?/max"));
    EXPECT_EQ("0005", text(root, L"alarms/alarm?num=0?/delay"));
    EXPECT_EQ("16", text(root, L"alarms/alarm?num=1?/varCode"));
    EXPECT_EQ("000002000", text(root, L"alarms/alarm?num=1?/max"));
    EXPECT_EQ("<none>", text(root, L"analogOutputs"));
    EXPECT_EQ("000001002", text(root, L"energyCounters/energyCounter?tariff=2?/active"));
    EXPECT_EQ("000004001", text(root, L"energyCounters/energyCounter?tariff=1?/inductiveNegative"));
    EXPECT_EQ(2, doc.getRoot()->findNode(L"alarms")->childCount());

    clearLog();
    EXPECT_EQ(1, d->pollStep(&line));
    EXPECT_EQ((std::vector<std::string>{"read 0 62"}), logLines());
}

// WRITE_CFG: the changed blocks as fixed-width commands; a value wider than
// its field or a missing tariff fails before anything is sent.
TEST_F(MorodAgainstAnalyser, WritesTheSetupInFixedWidthFields) {
    startAnalyser({"--start", "zelbus"});
    auto d = makeDriver("MOROD");
    cycle(*d);
    XmlDocument doc;
    XmlNode* root = doc.createRoot(L"deviceCfg");
    root->addChild(L"information")->setChildText(L"hasFourQuadrant", L"T");
    XmlNode* ratio = root->addChild(L"transformationRelation");
    ratio->setChildText(L"primaryVoltage", L"400");
    ratio->setChildText(L"secondaryVoltage", L"110");
    ratio->setChildText(L"primaryCurrent", L"500");
    ratio->setChildText(L"changed", L"T");
    XmlNode* demand = root->addChild(L"maxDemand");
    demand->setChildText(L"period", L"15");
    demand->setChildText(L"varCode", L"26");
    XmlNode* alarms = root->addChild(L"alarms");
    XmlNode* a0 = alarms->addChild(L"alarm");
    a0->setChildText(L"num", L"0");
    a0->setChildText(L"varCode", L"36");
    a0->setChildText(L"max", L"1200");
    XmlNode* a1 = alarms->addChild(L"alarm");
    a1->setChildText(L"num", L"1");
    a1->setChildText(L"varCode", L"35");
    a1->setChildText(L"max", L"10");
    a1->setChildText(L"min", L"5");
    a1->setChildText(L"delay", L"3");
    XmlNode* outputs = root->addChild(L"analogOutputs");
    XmlNode* o1 = outputs->addChild(L"analogOutput");
    o1->setChildText(L"num", L"1");
    o1->setChildText(L"type", L"0-20");
    o1->setChildText(L"varCode", L"8");
    o1->setChildText(L"fullScale", L"100");
    XmlNode* counters = root->addChild(L"energyCounters");
    counters->setChildText(L"changed", L"T");
    for (int t = 0; t < 3; ++t) {
        XmlNode* c = counters->addChild(L"energyCounter");
        c->setChildInt(L"tariff", t);
        c->setChildInt(L"active", 10 + t);
        c->setChildInt(L"activeNegative", 20 + t);
    }

    // A missing tariff, then an over-wide secondary voltage: nothing sent.
    XmlNode* third = counters->findNode(L"energyCounter?tariff=2?");
    third->setName(L"spare");
    clearLog();
    EXPECT_EQ(XCDriver::REQUEST_NO_ANSWER, d->deviceRequest(&line, 2, nullptr, &doc));
    third->setName(L"energyCounter");
    ratio->setChildText(L"secondaryVoltage", L"1100");
    EXPECT_EQ(4608, d->deviceRequest(&line, 2, nullptr, &doc));
    EXPECT_TRUE(logLines().empty());

    ratio->setChildText(L"secondaryVoltage", L"110");
    EXPECT_EQ(0, d->deviceRequest(&line, 2, nullptr, &doc));
    const std::vector<std::string> expected = {
        "ignored zel VER",
        "write6 0 0",
        "zel VER",
        "zel WRT00040011000500",
        "zel WPE1526",
        "zel WCC0136000001200",
        "zel WCA0235000000010000000005"
        "0003",
        "zel WDA020008000000000000000100",
        "zel WCEX3000000010000000000000000000000000011000000000000000000000000012000000000000000000",
        "zel WCeX3000000020000000000000000000000000021000000000000000000000000022000000000000000000",
        "zel MBS"};
    EXPECT_EQ(expected, logLines());
    EXPECT_EQ(45, d->getMaxDemandStdCode()); // varCode 26: apparent power
}

// RESET_MAXDEMAND sends "VER" and "CMD" (then "MBS"); the demand variables
// reset ask for the sequence again at the next poll step, before it reads.
// A speed change: "RRS", "WRS", "INI" twice, "MBS".
TEST_F(MorodAgainstAnalyser, DemandResetAndSpeedChange) {
    startAnalyser({"--start", "zelbus"});
    auto d = makeDriver("MOROD");
    cycle(*d);
    clearLog();
    EXPECT_EQ(0, d->deviceRequest(&line, 4, nullptr, nullptr));
    EXPECT_TRUE(d->isMaxDemandResetPending());
    EXPECT_EQ(1, d->pollStep(&line));
    const std::vector<std::string> reset = {"ignored zel VER", "write6 0 0", "zel VER",         "zel VER",
                                            "zel CMD",         "zel MBS",    "ignored zel VER", "write6 0 0",
                                            "zel CMD",         "zel MBS",    "read 0 62"};
    EXPECT_EQ(reset, logLines());
    EXPECT_FALSE(d->isMaxDemandResetPending());

    clearLog();
    EXPECT_EQ(1, d->setDeviceBaudRate(&line, 0, 14));
    const std::vector<std::string> speed = {"ignored zel VER",
                                            "write6 0 0",
                                            "zel RRS",
                                            "zel WRS010811920"
                                            "9600",
                                            "zel INI",
                                            "zel INI",
                                            "zel MBS"};
    EXPECT_EQ(speed, logLines());
    EXPECT_FALSE(d->isBaudRateSupported(15));
}

// A read attempt that fails half way starts again from an empty document:
// each alarm once. A DILIS with one tariff and no fourth quadrant reads its
// counters with "RWHX0" and friends (one positive counter each).
TEST_F(MorodAgainstAnalyser, RetriedReadHoldsEachAlarmOnce) {
    startAnalyser({"--start", "zelbus", "--answer", "VER=DA1A", "--answer", "TAR=22000", "--silent-once",
                   "RCC", "--answer", "RWHX0=000001000", "--answer", "RLHX0=000002000", "--answer",
                   "RCHX0=000003000"});
    auto d = makeDriver("DILIS");
    cycle(*d);
    clearLog();
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    const std::vector<std::string> lines = logLines();
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), "zel RCA"));
    EXPECT_EQ("zel MBS", lines.back());
    const XmlNode* root = doc.getRoot();
    ASSERT_TRUE(root);
    EXPECT_EQ(2, root->findNode(L"alarms")->childCount());
    EXPECT_EQ(1, root->findNode(L"energyCounters")->childCount());
    EXPECT_EQ("DILIS-96", text(root, L"information/model"));
    EXPECT_EQ("E1-ALARMS", text(root, L"information/card"));
    EXPECT_EQ("F", text(root, L"information/hasThreeTariff"));
    EXPECT_EQ("T", text(root, L"information/hasEnergy"));
    EXPECT_EQ("000002000", text(root, L"energyCounters/energyCounter?tariff=0?/inductive"));
    EXPECT_EQ("<none>", text(root, L"energyCounters/energyCounter?tariff=0?/activeNegative"));
}

// Slicing window: MDMXT follows the device's maximum A, the period keeps
// its peak, and the first poll step after a stored record resets the
// device's demand ("VER", "CMD", "MBS") before it reads.
TEST_F(MorodAgainstAnalyser, SlicingWindowResetsTheDemandAfterEachRecord) {
    startAnalyser({"--start", "zelbus"});
    auto d = makeDriver("MOROD", L"Slicing");
    cycle(*d);
    EXPECT_EQ(1, d->getMaxDemandWindow());
    EXPECT_DOUBLE_EQ(1.4, value(*d, L"MDIT1"));
    EXPECT_DOUBLE_EQ(1.5, value(*d, L"MDMXT1"));
    EXPECT_FALSE(d->isMaxDemandResetPending());
    d->onStoreTick(d->getNextStoreTime());
    EXPECT_TRUE(d->isMaxDemandResetPending());
    EXPECT_DOUBLE_EQ(1.5, value(*d, L"MDMXT1"));
    clearLog();
    EXPECT_EQ(1, d->pollStep(&line));
    const std::vector<std::string> expected = {"ignored zel VER", "write6 0 0", "zel CMD", "zel MBS",
                                               "read 0 62"};
    EXPECT_EQ(expected, logLines());
    EXPECT_FALSE(d->isMaxDemandResetPending());
}
