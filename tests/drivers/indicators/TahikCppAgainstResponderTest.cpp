#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../framework/StoreTestSupport.h"
#include "../lines/LinePeers.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/indicators/XCDriverDeviceTAHIKCPP.h"
#include "drivers/lines/XCConnectionRS.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCVSFlagSet.h"
#include "model/variables/XCVSVariable.h"

// The TAHIKCPP controller against the scripted controller of
// tests/peers/serial_bus_peer.py on a pty pair, which takes the frames of
// the controller's own form (maximum and average demand, relay states,
// relay writes, resets, set-up writes of function 7) and logs every
// request it receives.

namespace {

// The controller's set-up registers as it shows them (function 3).
const char* const kTahikCppHolding[] = {
    "10000=0,8", "9=0x5555",
    // integration type (Block sinc T), energy pulse, integration period,
    // decimal point, master mode
    "1=0xA5,10,15,3,0",
    // contracted power, relay number, predictive, delay, cyclic, transient
    "13=250,4,0xAA,30,0x55,5",
    // relay powers 1-4, security off, alarms, hysteresis, delays
    // (disconnection, connection)
    "25=100,110,120,130,0x55,0,201,202,203,204,11,12,13,14,21,22,23,24,31,32,33,34",
    // latches (relay 2 on), securities (relay 4 on)
    "69=0x55,0xAA,0x55,0x55,0x55,0x55,0x55,0xAA"};

// Where a function-7 write lands among the registers the set-up is read
// from (write address = read address).
std::vector<std::string> tahikCppWriteMap() {
    std::vector<std::string> map = {"7=4",   "9=5",   "5=3",   "3=2",   "1=1",   "17=15",
                                    "21=17", "13=13", "19=16", "23=18", "15=14", "33=29"};
    for (int n = 1; n <= 4; ++n) {
        const int w = 2 * (n - 1);
        for (const std::pair<int, int>& item :
             {std::make_pair(25, 24), std::make_pair(37, 30), std::make_pair(45, 34), std::make_pair(53, 38),
              std::make_pair(61, 42), std::make_pair(69, 68), std::make_pair(77, 72)})
            map.push_back(std::to_string(item.first + w) + "=" + std::to_string(item.second + n));
    }
    return map;
}

// A set-up write as the log shows it.
struct TahikCppWrite {
    int address;
    int value;
    bool operator==(const TahikCppWrite& o) const { return address == o.address && value == o.value; }
};

std::string tahikCppText(const XmlNode* node, const wchar_t* path) {
    XCWString text;
    node->getChildText(text, path, L"(none)");
    XCString narrow;
    wideToUtf8(narrow, text);
    return narrow.data();
}

class TahikCppAgainstResponder : public ::testing::Test {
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
        peer.reset();
    }
    void startController(const std::vector<std::string>& extra = {}) {
        peer.reset();
        std::remove(log.c_str());
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         std::string(TELVARO_PEERS_DIR) + "/serial_bus_peer.py",
                                         pty.slaveEnd(),
                                         "--controller",
                                         "--log",
                                         log,
                                         "--demand",
                                         "1500,1200",
                                         "--relays",
                                         "0x0A",
                                         "--inputs",
                                         "1=11500,12,345,678",
                                         "--inputs",
                                         "10000=0,8"};
        for (const char* r : kTahikCppHolding)
            argv.insert(argv.end(), {"--registers", r});
        for (const std::string& m : tahikCppWriteMap())
            argv.insert(argv.end(), {"--map", m});
        argv.insert(argv.end(), extra.begin(), extra.end());
        peer.reset(new PeerProcess(argv));
        ASSERT_EQ("READY", peer->readLine(30000)) << peer->errorOutput();
    }
    std::unique_ptr<XCDriverDeviceTAHIKCPP> makeController(int maxErrors = 2) {
        const DriverTypeRegistration* registration = modelRegistry().byName("TAHIKCPP");
        EXPECT_TRUE(registration && registration->device.create);
        std::unique_ptr<XCDriverDeviceTAHIKCPP> d(
            static_cast<XCDriverDeviceTAHIKCPP*>(registration->device.create(registration->device.variant)));
        XmlDocument config;
        XmlNode* e = config.createRoot(L"driver");
        e->setChildText(L"id", L"C1");
        e->setChildText(L"name", L"Demand");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"savePeriod", L"10");
        EXPECT_EQ(1, d->loadConfig(e));
        d->setMaxErrors(maxErrors);
        d->start();
        return d;
    }
    int cycle(XCDriverDeviceTAHIKCPP& d) {
        int calls = 1;
        while (calls < 20 && d.pollStep(&line) == 1)
            ++calls;
        return calls;
    }
    // The requests since the last call, as hex texts.
    std::vector<std::string> requests() {
        std::ifstream in(log);
        std::vector<std::string> all;
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, 4, "REQ ") == 0)
                all.push_back(l.substr(4));
        std::vector<std::string> out(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
        seen = all.size();
        return out;
    }
    static std::vector<TahikCppWrite> setupWrites(const std::vector<std::string>& frames) {
        std::vector<TahikCppWrite> out;
        for (const std::string& f : frames) {
            std::istringstream in(f);
            unsigned b[6] = {};
            for (unsigned& x : b)
                in >> std::hex >> x;
            if (b[1] == 7)
                out.push_back({static_cast<int>(b[2] << 8 | b[3]), static_cast<int>(b[4] << 8 | b[5])});
        }
        return out;
    }
    static bool wrote(const std::vector<TahikCppWrite>& writes, int address) {
        for (const TahikCppWrite& w : writes)
            if (w.address == address)
                return true;
        return false;
    }
    double value(XCDriverDeviceTAHIKCPP& d, const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = d.findVariable(name);
        if (var)
            var->getValueDouble(v);
        return v;
    }
    bool force(XCDriverDeviceTAHIKCPP& d, const wchar_t* name, double v) {
        return d.forceVariableDouble(d.findVariable(name)->getCode(), v);
    }

    PtyPair pty;
    std::unique_ptr<DataFolder> data;
    ScratchFolder logFolder;
    std::string log;
    size_t seen = 0;
    std::unique_ptr<PeerProcess> peer;
    XCDriverConnectionGRS line;
};

} // namespace

// One cycle: identification (model 8, slave mode from register 9), the
// power and energy, the demand and relay frames of the controller's own
// form; after a stored record the next cycle opens with the peak-and-average
// reset, while a tick that stores nothing leaves the demand held.
TEST_F(TahikCppAgainstResponder, PollCycleInTheControllersFrames) {
    startController();
    std::unique_ptr<XCDriverDeviceTAHIKCPP> d = makeController();
    cycle(*d);
    ASSERT_EQ(1, d->getStatus());
    EXPECT_DOUBLE_EQ(11.5, value(*d, L"API"));
    EXPECT_NEAR(12345.678, value(*d, L"AE"), 1e-9);
    EXPECT_DOUBLE_EQ(1.5, value(*d, L"APMX"));
    EXPECT_DOUBLE_EQ(1.2, value(*d, L"APAVG"));
    // 0x0A: bits 0x02 and 0x08.
    EXPECT_EQ(1.0, value(*d, L"DO1"));
    EXPECT_EQ(0.0, value(*d, L"DO2"));
    EXPECT_EQ(1.0, value(*d, L"DO3"));
    EXPECT_EQ(0.0, value(*d, L"DO4"));
    EXPECT_EQ(1.0, value(*d, L"IS_SLAVE"));
    EXPECT_TRUE(d->getSelectionFlags().test(3));
    const std::vector<std::string> first = requests();
    ASSERT_EQ(5u, first.size());
    EXPECT_EQ(0u, first[2].find("01 04 00 01 00 04"));
    EXPECT_EQ("01 02 55 55 ff ff 78 66", first[3]);
    EXPECT_EQ("01 01 00 05 55 55 d3 64", first[4]);

    const XCDateTime due = d->getNextStoreTime();
    d->onStoreTick(due);
    EXPECT_TRUE(d->isResetPeakAveragePending());
    cycle(*d);
    const std::vector<std::string> second = requests();
    ASSERT_EQ(4u, second.size());
    EXPECT_EQ("01 08 55 55 00 00 e1 d7", second[0]);
    EXPECT_FALSE(d->isResetPeakAveragePending());

    d->onStoreTick(due);
    EXPECT_FALSE(d->isResetPeakAveragePending());
    cycle(*d);
    const std::vector<std::string> third = requests();
    ASSERT_EQ(3u, third.size());
    EXPECT_EQ(second[1], third[0]);
}

// Forced relays and commands go out as their frames; a relay value other
// than 0 or 1 and a command other than 0 are dropped alone, the values
// beside them are still written and nothing stays pending.
TEST_F(TahikCppAgainstResponder, ForcedRelaysAndCommands) {
    startController();
    std::unique_ptr<XCDriverDeviceTAHIKCPP> d = makeController();
    cycle(*d);
    requests();
    const struct {
        std::vector<std::pair<const wchar_t*, double>> forced;
        std::vector<std::string> frames;
    } cases[] = {
        {{{L"DO2", 0}}, {"01 05 00 02 ff ff 6d ba"}},
        {{{L"DO2", 1}}, {"01 05 00 02 00 00 6c 0a"}},
        {{{L"RST_CNT", 0}}, {"01 06 aa aa 00 00 88 32"}},
        {{{L"RST_CNT", 1}}, {}},
        {{{L"DO1", 2}, {L"DO3", 1}, {L"RST_CNT", 0}}, {"01 05 00 03 00 00 3d ca", "01 06 aa aa 00 00 88 32"}},
    };
    for (const auto& c : cases) {
        for (const auto& f : c.forced)
            ASSERT_TRUE(force(*d, f.first, f.second));
        EXPECT_TRUE(d->isWritePending());
        cycle(*d);
        std::vector<std::string> sent = requests();
        std::vector<std::string> frames;
        for (const std::string& s : sent)
            if (s.compare(0, 5, "01 05") == 0 || s.compare(0, 5, "01 06") == 0)
                frames.push_back(s);
        EXPECT_EQ(c.frames, frames);
        EXPECT_FALSE(d->isWritePending());
        for (const auto& f : c.forced)
            EXPECT_FALSE(d->findVariable(f.first)->hasForcedValue());
    }
}

// Set-up read, edit, write, read again: every item from its register,
// progress up to 100; a write that is not predictive leaves the contracted
// power and relay powers alone and writes the relays' alarm items; a
// predictive one the reverse; the store command comes last.
TEST_F(TahikCppAgainstResponder, SetupReadEditWriteReadAgain) {
    startController();
    std::unique_ptr<XCDriverDeviceTAHIKCPP> d = makeController();
    XmlDocument doc;
    XCHttpTaskProgress progress;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &doc));
    EXPECT_EQ(100.0, progress.getPercentDone());
    XmlNode* root = doc.getRoot();
    EXPECT_EQ("CPP", tahikCppText(root, L"information/model"));
    EXPECT_EQ("3", tahikCppText(root, L"information/decimalPoint"));
    EXPECT_EQ("T", tahikCppText(root, L"configuration/modeIsMaster"));
    EXPECT_EQ("Block sinc T", tahikCppText(root, L"configuration/integrationType"));
    EXPECT_EQ("15", tahikCppText(root, L"configuration/integrationPeriod"));
    EXPECT_EQ("10", tahikCppText(root, L"configuration/energyPulse"));
    EXPECT_EQ("T", tahikCppText(root, L"configuration/controlIsPredictive"));
    EXPECT_EQ("T", tahikCppText(root, L"configuration/controlIsCyclic"));
    EXPECT_EQ("250", tahikCppText(root, L"configuration/contractedPower"));
    EXPECT_EQ("4", tahikCppText(root, L"relays/relayNumber"));
    EXPECT_EQ("F", tahikCppText(root, L"relays/securityIsEnabled"));
    XmlNode* relay3 = root->findNode(L"relays/relay?num=3?");
    ASSERT_NE(nullptr, relay3);
    EXPECT_EQ("120", tahikCppText(relay3, L"power"));
    EXPECT_EQ("203", tahikCppText(relay3, L"alarm"));
    EXPECT_EQ("13", tahikCppText(relay3, L"hysteresis"));
    EXPECT_EQ("23", tahikCppText(relay3, L"delayDisconnection"));
    EXPECT_EQ("33", tahikCppText(relay3, L"delayConnection"));
    EXPECT_EQ("T", tahikCppText(root->findNode(L"relays/relay?num=2?"), L"latch"));
    EXPECT_EQ("T", tahikCppText(root->findNode(L"relays/relay?num=4?"), L"securityIsEnabled"));
    requests();

    // Not predictive: the relay's alarm goes to 37 + 2 x 2, its latch to 73.
    root->setChildText(L"configuration/controlIsPredictive", L"F");
    root->setChildText(L"configuration/contractedPower", L"300");
    relay3->setChildText(L"alarm", L"999");
    relay3->setChildText(L"power", L"500");
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &doc));
    std::vector<TahikCppWrite> writes = setupWrites(requests());
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ((TahikCppWrite{99, 0x63}), writes.back());
    EXPECT_EQ((TahikCppWrite{17, 0x55}), writes[5]);
    for (int skipped : {13, 19, 21, 23, 25, 27, 29, 31, 33})
        EXPECT_FALSE(wrote(writes, skipped)) << skipped;
    EXPECT_TRUE(wrote(writes, 1));
    for (const TahikCppWrite& w : {TahikCppWrite{41, 999}, TahikCppWrite{73, 0x55}, TahikCppWrite{1, 0xA5}})
        EXPECT_NE(writes.end(), std::find(writes.begin(), writes.end(), w)) << w.address;
    EXPECT_EQ(100.0, progress.getPercentDone());

    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &doc));
    root = doc.getRoot();
    EXPECT_EQ("F", tahikCppText(root, L"configuration/controlIsPredictive"));
    EXPECT_EQ("250", tahikCppText(root, L"configuration/contractedPower"));
    EXPECT_EQ("999", tahikCppText(root->findNode(L"relays/relay?num=3?"), L"alarm"));
    EXPECT_EQ("120", tahikCppText(root->findNode(L"relays/relay?num=3?"), L"power"));
    requests();

    // Predictive: the contracted power and the relay's power (29) go out.
    root->setChildText(L"configuration/controlIsPredictive", L"T");
    root->setChildText(L"configuration/contractedPower", L"300");
    root->findNode(L"relays/relay?num=3?")->setChildText(L"power", L"500");
    ASSERT_EQ(0, d->deviceRequest(&line, 2, &progress, &doc));
    writes = setupWrites(requests());
    for (const TahikCppWrite& w : {TahikCppWrite{13, 300}, TahikCppWrite{29, 500}})
        EXPECT_NE(writes.end(), std::find(writes.begin(), writes.end(), w)) << w.address;
    for (int skipped : {37, 39, 41, 43, 45, 53, 61, 69, 77})
        EXPECT_FALSE(wrote(writes, skipped)) << skipped;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, &progress, &doc));
    EXPECT_EQ("300", tahikCppText(doc.getRoot(), L"configuration/contractedPower"));
    EXPECT_EQ("500", tahikCppText(doc.getRoot()->findNode(L"relays/relay?num=3?"), L"power"));
}

// A relay numbered outside 1 to 4 (its writes would land on other
// registers) or an integration type the controller does not know is
// refused with 4608 before anything is written.
TEST_F(TahikCppAgainstResponder, SetupWriteRefusesRelaysOutOfRangeAndUnknownTypes) {
    startController();
    std::unique_ptr<XCDriverDeviceTAHIKCPP> d = makeController();
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    const struct {
        const wchar_t* relayNumber;
        const wchar_t* type;
    } cases[] = {{L"0", L"Rolling"}, {L"5", L"Rolling"}, {L"x", L"Rolling"}, {L"2", L"Sliding"}, {L"2", L""}};
    for (const auto& c : cases) {
        XmlDocument edited;
        edited.createRoot(L"deviceCfg")->copyFrom(*doc.getRoot());
        edited.getRoot()->findNode(L"relays/relay?num=2?")->setChildText(L"num", c.relayNumber);
        edited.getRoot()->setChildText(L"configuration/integrationType", c.type);
        requests();
        EXPECT_EQ(4608, d->deviceRequest(&line, 2, nullptr, &edited));
        EXPECT_TRUE(setupWrites(requests()).empty());
    }
}

// A controller that never takes the second write: maxErrors attempts of two
// writes each, then 4100 and no store command.
TEST_F(TahikCppAgainstResponder, SetupWriteGivesUpAfterMaxErrorsAttempts) {
    startController({"--silent-write", "9"});
    std::unique_ptr<XCDriverDeviceTAHIKCPP> d = makeController(2);
    XmlDocument doc;
    ASSERT_EQ(0, d->deviceRequest(&line, 1, nullptr, &doc));
    requests();
    EXPECT_EQ(4100, d->deviceRequest(&line, 2, nullptr, &doc));
    std::vector<TahikCppWrite> writes = setupWrites(requests());
    ASSERT_EQ(4u, writes.size());
    EXPECT_EQ(7, writes[0].address);
    EXPECT_EQ(9, writes[1].address);
    EXPECT_EQ(7, writes[2].address);
    EXPECT_EQ(9, writes[3].address);
}
