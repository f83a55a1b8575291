// The GEPED serial driver against the analyser responder of tests/peers on
// a pty: the passwords, identification by model code and options, the clock
// and time mode, the speed and station, and the poll step ("VPS").
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "GepedSetupImage.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/lines/XCZelBusTransaction.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/tcp/XCDriverTCPDeviceGEPEDEolico.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/xml/XmlDocument.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"
#include "support/RunProgram.h"
#include "support/SameText.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

// The data folder of the driver's work file, inside the pty pair's root.
class GepedPollSettings : public DriverSettings {
public:
    GepedPollSettings() : m_data(L"/data/") {}
    XCWString getCfgPath() const override { return m_data; }
    XCWString getDataPath() const override { return m_data; }
    int isParkingProduct() const override { return 0; }
    bool isLocalProduct() const override { return false; }
    ParkingSettings getParkingSettings() const override { return m_parking; }
    void setParkingSettings(const ParkingSettings& settings) override { m_parking = settings; }
    XCWString getDriverDisplayNameByType(const XCWString& name) const override { return name; }
    const XmlNode* findDeviceNode(const XCWString&) const override { return nullptr; }

private:
    XCWString m_data;
    ParkingSettings m_parking;
};

// A fixed wall clock for the tests that compare clocks: 2026-06-01 12:00:00.
const int64_t kGepedPollNow = 1780315200;
int64_t gepedPollWall() {
    return kGepedPollNow * 1000000;
}
// Puts the fixed clock in place for its lifetime.
struct GepedPollFixedClock {
    GepedPollFixedClock() { XCClock::setWallSource(&gepedPollWall); }
    ~GepedPollFixedClock() { XCClock::setWallSource(nullptr); }
};

// The responder as a whole analyser at station 1, its state in a file the
// test rewrites between two polls, and a RUMIN or VEVI driver on the line.
struct GepedPollRig {
    ScratchFolder folder;
    PtyPair pty;
    GepedPollSettings settings;
    std::unique_ptr<PeerProcess> peer;
    XCDriverConnectionGRS line;
    std::unique_ptr<XCDriverDeviceGEPED> driver;

    explicit GepedPollRig(int variant, const wchar_t* zone = L"UTC", int evqWord = -1) {
        GepedImageSpec spec;
        spec.evqWord = evqWord;
        spec.blocks = 3;
        spec.inputs = 4;
        spec.standardMarks = true;
        spec.storePeriod = 300;
        const std::vector<uint8_t> image = gepedImage(spec);
        folder.write("STD-PROG.SET", std::string(image.begin(), image.end()));
        state("");
        peer.reset(new PeerProcess({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/geped_analyser.py",
                                    "--tty", pty.slaveEnd(), "--folder", folder.path(), "--state",
                                    folder.at("state.json")}));
        EXPECT_EQ("READY", peer->readLine(30000)) << peer->errorOutput();
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(300);
        EXPECT_EQ(1, line.open());
        driver.reset(new XCDriverDeviceGEPED(variant));
        XmlDocument doc;
        XmlNode* e = doc.createRoot(L"driver");
        e->setChildText(L"id", L"Q1");
        e->setChildText(L"name", L"Q1");
        e->setChildText(L"stNum", L"1");
        e->setChildText(L"olsonZone", zone);
        EXPECT_EQ(1, driver->loadConfig(e));
        driver->start();
    }
    ~GepedPollRig() { driver.reset(); }
    // The analyser's state: passwords 4321/8765, the given JSON members.
    void state(const std::string& members) {
        folder.write("state.json",
                     "{\"passwords\": [\"4321\", \"8765\"]" + (members.empty() ? "" : ", " + members) + "}");
    }
    // The requests the responder saw since the last call: every one before
    // a "MARK" the test sends itself.
    std::vector<std::string> requests() {
        XCZelBusTransaction t;
        t.buildShortCommand(1, "MARK", -1, true);
        line.execute(&t, true);
        std::vector<std::string> seen;
        for (;;) {
            const std::string l = peer->readLine(30000);
            if (l.empty() || l == "zel MARK")
                return seen;
            seen.push_back(l);
        }
    }
    XCVSVariable* variable(const wchar_t* name) { return driver->getVariables()->findVariableByName(name); }
    double value(const wchar_t* name) {
        double v = -1;
        XCVSVariable* var = variable(name);
        if (var == nullptr || var->getValueStatus() == 0)
            return -1;
        var->getValueDouble(v);
        return v;
    }
    bool enabled(uint32_t code) { return driver->getVariables()->getVariable(code)->isEnabled(); }
};

bool gepedPollSent(const std::vector<std::string>& seen, const std::string& prefix) {
    for (const std::string& l : seen)
        if (l.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

TEST(GepedPoll, IdentifiesByModelCodeAndOptions) {
    struct Case {
        const char* what;
        int variant;
        const char* tar; // bytes 0 to 3 in hex
        bool identified;
        int status;
        bool vni, ani, ai1;
        int maxArmonic; // highest voltage harmonic order enabled
    } cases[] = {
        {"RUMIN, model 1, harmonics 40", 0, "00000001", true, 1, true, true, true, 40},
        {"RUMIN without neutral (6)", 0, "01000006", true, 1, false, false, true, 15},
        {"VEVI with neutral voltage (5)", 1, "03000005", true, 1, true, false, false, 50},
        {"VEVI, model 0", 1, "02000000", true, 1, false, false, false, 25},
        {"a VEVI answering a RUMIN driver", 0, "00000005", false, 66, true, true, true, 0},
        {"a RUMIN answering a VEVI driver", 1, "00000002", false, 66, true, true, true, 0},
        {"no GEPED code (7)", 0, "00000007", false, 66, true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GepedPollRig rig(c.variant);
        rig.state(std::string("\"tar\": \"") + c.tar + "\"");
        EXPECT_EQ(2, rig.driver->pollStep(&rig.line));
        EXPECT_EQ(c.status, rig.driver->getStatus());
        EXPECT_EQ(!c.identified, rig.driver->needsIdentification());
        const std::vector<std::string> seen = rig.requests();
        // The passwords come from "PAS"; every later read carries the read one.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ("zel 8461PAS", seen[0]);
        EXPECT_EQ("zel 4321TAR", seen[1]);
        if (!c.identified) {
            // Another model counts no error: the next poll tries again.
            EXPECT_EQ(0, rig.driver->getErrorCount());
            EXPECT_FALSE(gepedPollSent(seen, "zel 4321VPS"));
            continue;
        }
        EXPECT_TRUE(gepedPollSent(seen, "zel 4321SZCSTD-PROG.SET"));
        EXPECT_TRUE(gepedPollSent(seen, "zel 4321VPS"));
        EXPECT_EQ(c.vni, rig.enabled(55));
        EXPECT_EQ(c.ani, rig.enabled(54));
        EXPECT_EQ(c.ai1, rig.variable(L"AI1")->isEnabled());
        EXPECT_EQ(c.ai1, rig.variable(L"AE")->isEnabled());
        // Voltage harmonics of order h are codes 101 + 3(h - 1) to 103 + 3(h - 1).
        EXPECT_TRUE(rig.enabled(101 + 3 * (c.maxArmonic - 1) + 2));
        if (c.maxArmonic < 50) {
            EXPECT_FALSE(rig.enabled(101 + 3 * c.maxArmonic));
        }
        // Current harmonics only on RUMIN.
        EXPECT_EQ(c.variant == 0, rig.enabled(251));
        // The set-up's store period (300 s) and its four inputs.
        XCTimeSpan period;
        rig.driver->getStorePeriod(period);
        EXPECT_EQ(300, period.getTotalSeconds());
        EXPECT_EQ(300, rig.driver->getDownload(XCDriverDeviceGEPED::STD).recordPeriod.load());
    }
}

TEST(GepedPoll, TheEvqPeriodComesFromTheSetUpUnlessItsWordIsZero) {
    const struct {
        int word;
        double period;
    } cases[] = {{5, 2.0}, {0, 0.02}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        GepedPollRig rig(0, L"UTC", c.word);
        rig.state("\"tar\": \"00000001\"");
        EXPECT_EQ(2, rig.driver->pollStep(&rig.line));
        EXPECT_EQ(1, rig.driver->getStatus());
        EXPECT_DOUBLE_EQ(c.period, rig.driver->getDownload(XCDriverDeviceGEPED::EVQ).recordPeriod);
    }
}

TEST(GepedPoll, ClockRecordsAndTimeModeFollowTheZone) {
    // "UTC": the device goes to UTC mode, its records D and A are set to the
    // dummy text where they differ (letter case does not count), and a clock
    // 31 s off is set; another zone only leaves UTC mode.
    GepedPollFixedClock clock;
    {
        GepedPollRig rig(0);
        rig.state("\"tar\": \"00000001\", \"clock\": " + std::to_string(kGepedPollNow + 31) +
                  ", \"records\": {\"D\": \"00/00/92/00:00:00 0000 00/00/92/00:00:00 0000\"}");
        rig.driver->pollStep(&rig.line);
        const std::vector<std::string> seen = rig.requests();
        EXPECT_TRUE(gepedPollSent(seen, "zel 8765WUT1"));
        EXPECT_FALSE(gepedPollSent(seen, "zel 8765WCD"));
        EXPECT_TRUE(gepedPollSent(seen, "zel 8765WCA00/00/92/00:00:00 0000 00/00/92/00:00:00 0000"));
        EXPECT_TRUE(gepedPollSent(seen, "zel 8765WCL01/06/2026 12:00:00"));
    }
    {
        GepedPollRig rig(0);
        rig.state("\"tar\": \"00100001\", \"clock\": " + std::to_string(kGepedPollNow - 30) +
                  ", \"records\": {\"D\": \"00/00/92/00:00:00 0000 00/00/92/00:00:00 0000\","
                  " \"A\": \"00/00/92/00:00:00 0000 00/00/92/00:00:00 0000\"}");
        rig.driver->pollStep(&rig.line);
        const std::vector<std::string> seen = rig.requests();
        EXPECT_FALSE(gepedPollSent(seen, "zel 8765WUT"));
        EXPECT_FALSE(gepedPollSent(seen, "zel 8765WC")) << ::testing::PrintToString(seen);
    }
    {
        GepedPollRig rig(0, L"LTC");
        rig.state("\"tar\": \"00100001\", \"clock\": " + std::to_string(kGepedPollNow - 3600));
        rig.driver->pollStep(&rig.line);
        const std::vector<std::string> seen = rig.requests();
        EXPECT_TRUE(gepedPollSent(seen, "zel 8765WUT0"));
        EXPECT_FALSE(gepedPollSent(seen, "zel 4321RC"));
    }
}

// One "VPS" answer per case, after an identification: the length the
// answer must have, the inputs only from an answer that holds them, the
// clock kept within 30 s, malformed and badly checked answers refused.
TEST(GepedPoll, PollAnswersTable) {
    GepedPollFixedClock clock;
    GepedPollRig rig(0);
    // Digital inputs (byte 1 bit 2), in UTC mode.
    const std::string base = "\"tar\": \"00140001\", \"clock\": " + std::to_string(kGepedPollNow);
    rig.state(base);
    ASSERT_EQ(2, rig.driver->pollStep(&rig.line));
    ASSERT_EQ(1, rig.driver->getStatus());
    rig.requests();

    struct Case {
        const char* what;
        std::string state;
        int result;    // of the poll step
        double vi1;    // -7: left as it was
        double di2;    // DI2 after the poll
        bool setClock; // "WCL" sent
    } cases[] = {
        {"469 characters", ", \"vps_length\": 469, \"vps\": {\"V0\": 1111}", 1, -7, -1, false},
        {"470 characters: values, no inputs", ", \"vps_length\": 470, \"inputs\": [3, 2]", 2, 230.1, -1,
         false},
        {"478 characters: inputs", ", \"inputs\": [3, 2]", 2, 230.1, 1, false},
        {"21 inputs are none", ", \"inputs\": [21, 0]", 2, 230.1, 1, false},
        {"a bad check", ", \"bad_check\": [\"VPS\"], \"vps\": {\"V0\": 1111}", 1, -7, 1, false},
        {"a malformed field", ", \"vps_text\": {\"30\": \"G\"}, \"vps\": {\"V0\": 1111}", 1, -7, 1, false},
        {"clock 31 s ahead", ", \"clock_offset\": 31", 2, 230.1, 1, true},
        {"clock 30 s behind", ", \"clock_offset\": -30", 2, 230.1, 1, false},
        {"clock 31 s behind", ", \"clock_offset\": -31", 2, 230.1, 1, true},
        {"no date (month 0)", ", \"vps_date\": 0", 2, 230.1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.state(base + c.state);
        // Values that a failed poll must not overwrite.
        rig.variable(L"VI1")->setValueDoubleAlias(-7);
        EXPECT_EQ(c.result, rig.driver->pollStep(&rig.line));
        EXPECT_EQ(c.result == 1 ? 1 : 0, rig.driver->getErrorCount());
        EXPECT_DOUBLE_EQ(c.vi1, rig.value(L"VI1"));
        EXPECT_DOUBLE_EQ(c.di2, rig.value(L"DI2"));
        const std::vector<std::string> seen = rig.requests();
        EXPECT_EQ(c.setClock, gepedPollSent(seen, "zel 8765WCL01/06/2026 12:00:00")) << seen.size();
        if (c.result == 1) { // back to a good answer
            rig.state(base);
            EXPECT_EQ(2, rig.driver->pollStep(&rig.line));
            rig.requests();
        }
    }
}

TEST(GepedPoll, ValuesSplitBySignAndEventCountersPulse) {
    GepedPollRig rig(0);
    const std::string base = "\"tar\": \"00000001\", ";
    // Phase 1 generates: its power and power factor and the apparent power
    // go to the generated variables.
    const std::string values = "\"vps\": {\"P0\": -1500, \"P1\": 2500, \"EP\": 0, \"PF0\": 95, \"S\": -4000, "
                               "\"Q0\": -700, \"C1\": 300, \"E0\": 123, \"E0m\": 456, \"EE\": 0, \"A2\": 52, "
                               "\"EA\": -1, \"VN\": 12, \"EVN\": 0, \"HZ\": 4998, \"EF\": -2}";
    rig.state(base + values + ", \"counters\": [5, 0, 0, 0, 0, 0, 0, 0, 9]");
    ASSERT_EQ(2, rig.driver->pollStep(&rig.line));
    struct Expect {
        const wchar_t* name;
        double value;
    } expected[] = {{L"API1", 0},     {L"NAPI1", 1.5}, {L"API2", 2.5},   {L"NAPI2", 0},  {L"PFI1", 0},
                    {L"NPFI1", 0.95}, {L"PFI2", 0.95}, {L"VAI", 0},      {L"NVAI", 4.0}, {L"IPI1", 0},
                    {L"NIPI1", 0.7},  {L"CPI2", 0.3},  {L"AE", 123.456}, {L"AI3", 5.2},  {L"VNI", 12},
                    {L"HZI", 49.98},  {L"VI1", 230.1}, {L"VI12", -1}};
    for (const Expect& e : expected)
        EXPECT_NEAR(e.value, rig.value(e.name), 1e-9) << e.name;
    // The first poll after start raises no pulse, whatever the counters.
    EXPECT_EQ(0, rig.value(L"ALEVEI1"));
    EXPECT_EQ(0, rig.value(L"ALEVEO3"));
    rig.state(base + values + ", \"counters\": [6, 0, 0, 0, 0, 0, 0, 0, 9]");
    ASSERT_EQ(2, rig.driver->pollStep(&rig.line));
    EXPECT_EQ(1, rig.value(L"ALEVEI1"));
    EXPECT_EQ(0, rig.value(L"ALEVEO3"));
    // The store tick keeps the pulse for its hold (5000 ms).
    rig.driver->onStoreTick(XCDateTime());
    EXPECT_EQ(1, rig.value(L"ALEVEI1"));
}

TEST(GepedPoll, PasswordsNeedAGoodAnswerAndShortOrBadOnesFailIdentification) {
    {
        // "PAS" good only at the third try still gives the passwords.
        GepedPollRig rig(0);
        rig.state("\"tar\": \"00000001\", \"spoil\": {\"PAS\": 2}");
        EXPECT_EQ(2, rig.driver->pollStep(&rig.line));
        EXPECT_EQ(1, rig.driver->getStatus());
        EXPECT_TRUE(gepedPollSent(rig.requests(), "zel 4321VPS"));
    }
    struct Case {
        const char* what;
        std::string state;
        int identity; // verifyIdentity afterwards
    } cases[] = {
        // Three tries for the poll's identification, three for the check.
        {"PAS never checked right", "\"spoil\": {\"PAS\": 6}", 4100},
        {"TAR of 12 characters", "\"tar\": \"000000\"", 4100},
        {"TAR with no hex digits", "\"tar\": \"00G00001\"", 4100},
        {"record D unanswered", "\"tar\": \"00000001\", \"silent\": [\"RCD\"]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GepedPollRig rig(0);
        rig.state(c.state);
        EXPECT_EQ(1, rig.driver->pollStep(&rig.line));
        EXPECT_TRUE(rig.driver->needsIdentification());
        EXPECT_EQ(1, rig.driver->getErrorCount());
        EXPECT_EQ(4, rig.driver->getStatus());
        EXPECT_EQ(c.identity, rig.driver->verifyIdentity(&rig.line));
    }
}

TEST(GepedPoll, IdentityAndSpeedAndStation) {
    GepedPollRig rig(1);
    struct Case {
        const char* tar;
        int result;
    } identities[] = {{"00000005", 0}, {"00000000", 0}, {"00000002", 4104}, {"00000009", 4104}};
    for (const auto& c : identities) {
        SCOPED_TRACE(c.tar);
        rig.state(std::string("\"tar\": \"") + c.tar + "\"");
        EXPECT_EQ(c.result, rig.driver->verifyIdentity(&rig.line));
    }
    rig.requests();
    struct Speed {
        const char* what;
        const char* current;
        int station, code, result;
        const char* sent; // "WRS" text, null: none
    } speeds[] = {
        {"no new station, speed kept: nothing to write", "1920", 0, 0, 1, nullptr},
        {"new station, speed kept", "9600", 5, 0, 1, "zel 8765WRS0508196009600"},
        {"unknown speed text: 19200", "4800", 7, 0, 1, "zel 8765WRS0708119201920"},
        {"a speed on a line that is not COM_RS", "1920", 0, 14, 0, nullptr},
    };
    for (const Speed& s : speeds) {
        SCOPED_TRACE(s.what);
        rig.state(std::string("\"speed\": \"") + s.current + "\"");
        EXPECT_EQ(s.result, rig.driver->setDeviceBaudRate(&rig.line, s.station, s.code));
        const std::vector<std::string> seen = rig.requests();
        if (s.sent)
            EXPECT_TRUE(gepedPollSent(seen, s.sent)) << s.sent;
        else
            EXPECT_FALSE(gepedPollSent(seen, "zel 8765WRS"));
    }
}

} // namespace

namespace {

// Packed record date of the analyser's files: years since the base 2026,
// month, day, hour, minute, second.
uint32_t gepedDownloadPacked(int month, int day, int hour, int minute) {
    return (((((0u * 16 + month) * 32 + day) * 32 + hour) * 64 + minute) * 64);
}

// Writes an STD-format file of the analyser into the responder's folder:
// the date (code 4409), a double of id 4 and, with extra, a double of id 5.
void gepedDownloadStdFile(GepedPollRig& rig, const std::string& name, const std::vector<int>& minutes,
                          bool extra = false) {
    std::string json = "{\"name\":\"GEPEDSTD\",\"version\":\"1.0\",\"header\":[[20780,26]],"
                       "\"records\":{\"codes\":[4409,28676" +
                       std::string(extra ? ",28677" : "") + "],\"rows\":[";
    for (size_t i = 0; i < minutes.size(); ++i)
        json += std::string(i ? "," : "") + "[" +
                std::to_string(gepedDownloadPacked(6, 1, 10 + minutes[i] / 60, minutes[i] % 60)) + "," +
                std::to_string(minutes[i]) + (extra ? ",7" : "") + "]";
    json += "]}}";
    const ProgramResult w = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", rig.folder.at(name)}, json);
    ASSERT_EQ(0, w.exitCode) << w.output;
}

// The records of a month file as "value" texts (the double of id 4).
std::vector<std::string> gepedDownloadRecords(const std::string& path) {
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = r.output.find("\nrecord ", at)) != std::string::npos) {
        const size_t end = r.output.find('\n', at + 1);
        // "record <position> <valid> <date> <id 4> ..."
        std::istringstream line(r.output.substr(at + 1, end - at - 1));
        std::string word;
        for (int i = 0; i < 5 && line >> word; ++i) {
        }
        out.push_back(word);
        at = end;
    }
    return out;
}

const char* const kGepedDownloadMonth = "/data/2026/06/Q1 06-2026.";

} // namespace

TEST(GepedDownload, RecordFilesReachTheMonthFilesOnceAndAChangedLayoutMovesTheOldAside) {
    GepedPollFixedClock clock; // 2026-06-01 12:00:00
    GepedPollRig rig(0);
    rig.driver->setHistoric(true);
    rig.driver->setTransferTimes(100, ceilingMs(30000), ceilingMs(60000));
    ASSERT_TRUE(rig.driver->readPasswords(&rig.line));
    const std::string month = rig.pty.root() + kGepedDownloadMonth;
    gepedDownloadStdFile(rig, "a.std", {60, 70, 80});     // 11:00, 11:10, 11:20
    gepedDownloadStdFile(rig, "b.std", {60, 70, 80, 90}); // one more at 11:30
    gepedDownloadStdFile(rig, "c.std", {60, 100}, true);  // another layout

    struct Step {
        const char* what;
        int kind;
        const char* dif; // first and last record of the analyser
        const char* file;
        int result;
        const char* window; // the "SZP" request, null: none
        std::vector<std::string> records;
        const char* ext;
    } steps[] = {
        // No month file: 11 months back, then from the analyser's first
        // record minus a minute up to its last.
        {"first",
         0,
         "[\"01/06/26 11:00:00\", \"01/06/26 11:20:00\"]",
         "a.std",
         2,
         "zel 4321SZPSTD-PROG.STD01/06/26 10:58:5901/06/26 11:19:59",
         {"60.0", "70.0", "80.0"},
         "std"},
        {"nothing new",
         0,
         "[\"01/06/26 11:00:00\", \"01/06/26 11:20:00\"]",
         "a.std",
         2,
         nullptr,
         {"60.0", "70.0", "80.0"},
         "std"},
        {"one more: only it is taken",
         0,
         "[\"01/06/26 11:00:00\", \"01/06/26 11:30:00\"]",
         "b.std",
         2,
         "zel 4321SZPSTD-PROG.STD01/06/26 11:19:5901/06/26 11:29:59",
         {"60.0", "70.0", "80.0", "90.0"},
         "std"},
        {"no records at all",
         0,
         "[\"00/00/00 00:00:00\", \"00/00/00 00:00:00\"]",
         "b.std",
         2,
         nullptr,
         {"60.0", "70.0", "80.0", "90.0"},
         "std"},
        {"another kind, window cut to two hours",
         1,
         "[\"01/06/26 06:00:00\", \"01/06/26 11:30:00\"]",
         "b.std",
         1,
         "zel 4321SZPSTD-PROG.EVQ01/06/26 05:58:5901/06/26 07:58:59",
         {"60.0", "70.0", "80.0", "90.0"},
         "evq"},
        {"daily file",
         2,
         "[\"01/06/26 11:00:00\", \"01/06/26 11:20:00\"]",
         "a.std",
         2,
         "zel 4321SZPSTD-PROG.H2401/06/26 10:58:5901/06/26 11:19:59",
         {"60.0", "70.0", "80.0"},
         "h24"},
        {"a new layout",
         0,
         "[\"01/06/26 11:00:00\", \"01/06/26 11:40:00\"]",
         "c.std",
         2,
         "zel 4321SZPSTD-PROG.STD01/06/26 11:29:5901/06/26 11:39:59",
         {"100.0"},
         "std"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        rig.state(std::string("\"dif\": {\"STD\": ") + s.dif + ", \"EVQ\": " + s.dif + ", \"H24\": " + s.dif +
                  "}, \"files\": {\"STD\": \"" + s.file + "\", \"EVQ\": \"" + s.file + "\", \"H24\": \"" +
                  s.file + "\"}");
        EXPECT_EQ(s.result, rig.driver->downloadRecordFile(s.kind, &rig.line));
        const std::vector<std::string> seen = rig.requests();
        if (s.window)
            EXPECT_TRUE(gepedPollSent(seen, s.window)) << (seen.empty() ? "" : seen.back());
        else
            EXPECT_FALSE(gepedPollSent(seen, "zel 4321SZP"));
        EXPECT_EQ(s.records, gepedDownloadRecords(month + s.ext));
    }
    // The file of the old layout, moved aside with a digit.
    EXPECT_EQ((std::vector<std::string>{"60.0", "70.0", "80.0", "90.0"}),
              gepedDownloadRecords(month + "st1"));
    // The work file does not outlive the transfer.
    EXPECT_NE(0, ::access((rig.pty.root() + "/data/GEPEDWORK/Q1.TMP").c_str(), F_OK));
}

TEST(GepedDownload, EventFileReachesItsMonthFile) {
    GepedPollFixedClock clock;
    GepedPollRig rig(0);
    rig.driver->setHistoric(true);
    rig.driver->setTransferTimes(100, ceilingMs(30000), ceilingMs(60000));
    ASSERT_TRUE(rig.driver->readPasswords(&rig.line));
    const ProgramResult w = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", "eve", rig.folder.at("e.eve")},
        "{\"name\":\"GEPEDEVE\",\"version\":\"1.0\",\"device\":\"RUMIN\",\"mode\":0,\"base\":2026,"
        "\"records\":[[\"2026-06-01 11:00:00\", 3], [\"2026-06-01 11:05:00\", 9]]}");
    ASSERT_EQ(0, w.exitCode) << w.output;
    rig.state("\"dif\": {\"EVE\": [\"01/06/26 11:00:00\", \"01/06/26 11:05:00\"]}, \"files\": {\"EVE\": "
              "\"e.eve\"}");
    EXPECT_EQ(2, rig.driver->downloadEventFile(&rig.line));
    // Events from the analyser's first one on: no minute taken off.
    EXPECT_TRUE(gepedPollSent(rig.requests(), "zel 4321SZPSTD-PROG.EVE01/06/26 10:59:5901/06/26 11:04:59"));
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "dump", "eve",
                                        rig.pty.root() + kGepedDownloadMonth + "eve"});
    EXPECT_NE(std::string::npos, r.output.find("2026-06-01 11:05:00")) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("GEPEDEVE")) << r.output;
}

// On demand, between two dates: the window narrowed to what the analyser
// holds (and kept narrowed for the next kind), records already stored not
// taken twice, nothing asked for outside the analyser's period.
TEST(GepedDownload, RangesNarrowToTheAnalysersPeriodAndAddOnlyNewRecords) {
    GepedPollFixedClock clock; // 2026-06-01 12:00:00
    GepedPollRig rig(0);
    rig.driver->setHistoric(true);
    rig.driver->setTransferTimes(100, ceilingMs(30000), ceilingMs(60000));
    ASSERT_TRUE(rig.driver->readPasswords(&rig.line));
    const std::string month = rig.pty.root() + kGepedDownloadMonth;
    gepedDownloadStdFile(rig, "a.std", {60, 70, 80}); // 11:00, 11:10, 11:20
    const ProgramResult w = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", "eve", rig.folder.at("e.eve")},
        "{\"name\":\"GEPEDEVE\",\"version\":\"1.0\",\"device\":\"RUMIN\",\"mode\":0,\"base\":2026,"
        "\"records\":[[\"2026-06-01 11:00:00\", 3], [\"2026-06-01 11:05:00\", 9]]}");
    ASSERT_EQ(0, w.exitCode) << w.output;
    const std::string held = "[\"01/06/26 11:00:00\", \"01/06/26 11:20:00\"]";
    rig.state("\"dif\": {\"STD\": " + held + ", \"EVE\": " + held +
              ", \"EVQ\": [\"00/00/00 00:00:00\", "
              "\"00/00/00 00:00:00\"]}, \"files\": {\"STD\": \"a.std\", \"EVE\": \"e.eve\"}");

    XCHttpTaskProgress progress;
    struct Step {
        const char* what;
        int kind;
        XCDateTime begin, end;
        int result;
        const char* window; // the "SZP" request, null: none
        XCDateTime narrowedBegin, narrowedEnd;
    } steps[] = {
        {"wider than the analyser's period", XCDriverDeviceGEPED::STD, XCDateTime(2026, 6, 1, 9, 0, 0, 0, 0),
         XCDateTime(2026, 6, 1, 12, 0, 0, 0, 0), 0,
         "zel 4321SZPSTD-PROG.STD01/06/26 10:58:5901/06/26 11:20:01", XCDateTime(2026, 6, 1, 10, 59, 0, 0, 0),
         XCDateTime(2026, 6, 1, 11, 20, 0, 0, 0)},
        {"the same period again adds nothing", XCDriverDeviceGEPED::STD,
         XCDateTime(2026, 6, 1, 10, 0, 0, 0, 0), XCDateTime(2026, 6, 1, 11, 30, 0, 0, 0), 1,
         "zel 4321SZPSTD-PROG.STD", XCDateTime(2026, 6, 1, 10, 59, 0, 0, 0),
         XCDateTime(2026, 6, 1, 11, 20, 0, 0, 0)},
        {"after the analyser's last record", XCDriverDeviceGEPED::STD,
         XCDateTime(2026, 6, 1, 11, 20, 0, 0, 0), XCDateTime(2026, 6, 1, 12, 0, 0, 0, 0), 1, nullptr,
         XCDateTime(2026, 6, 1, 11, 20, 0, 0, 0), XCDateTime(2026, 6, 1, 12, 0, 0, 0, 0)},
        {"an analyser without records", XCDriverDeviceGEPED::EVQ, XCDateTime(2026, 6, 1, 9, 0, 0, 0, 0),
         XCDateTime(2026, 6, 1, 12, 0, 0, 0, 0), 0, nullptr, XCDateTime(2026, 6, 1, 9, 0, 0, 0, 0),
         XCDateTime(2026, 6, 1, 12, 0, 0, 0, 0)},
        {"events", XCDriverDeviceGEPED::EVE, XCDateTime(2026, 6, 1, 9, 0, 0, 0, 0),
         XCDateTime(2026, 6, 1, 12, 0, 0, 0, 0), 0,
         "zel 4321SZPSTD-PROG.EVE01/06/26 10:58:5901/06/26 11:20:01", XCDateTime(2026, 6, 1, 10, 59, 0, 0, 0),
         XCDateTime(2026, 6, 1, 11, 20, 0, 0, 0)},
        {"a kind not in the table", 6, XCDateTime(2026, 6, 1, 9, 0, 0, 0, 0),
         XCDateTime(2026, 6, 1, 12, 0, 0, 0, 0), 2, nullptr, XCDateTime(2026, 6, 1, 9, 0, 0, 0, 0),
         XCDateTime(2026, 6, 1, 12, 0, 0, 0, 0)},
    };
    for (Step& s : steps) {
        SCOPED_TRACE(s.what);
        progress.setPercentDone(0);
        const int result =
            s.kind == XCDriverDeviceGEPED::EVE
                ? rig.driver->downloadEventFileRange(s.begin, s.end, &rig.line, &progress)
                : rig.driver->downloadRecordFileRange(s.kind, s.begin, s.end, &rig.line, &progress);
        EXPECT_EQ(s.result, result);
        const std::vector<std::string> seen = rig.requests();
        if (s.window) {
            EXPECT_TRUE(gepedPollSent(seen, s.window)) << ::testing::PrintToString(seen);
            EXPECT_EQ(100.0, progress.getPercentDone());
        } else {
            EXPECT_FALSE(gepedPollSent(seen, "zel 4321SZP")) << ::testing::PrintToString(seen);
        }
        EXPECT_TRUE(s.begin == s.narrowedBegin) << s.begin.toUnixTime();
        EXPECT_TRUE(s.end == s.narrowedEnd) << s.end.toUnixTime();
        EXPECT_EQ((std::vector<std::string>{"60.0", "70.0", "80.0"}), gepedDownloadRecords(month + "std"));
    }
    const ProgramResult r =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "dump", "eve", month + "eve"});
    EXPECT_NE(std::string::npos, r.output.find("2026-06-01 11:05:00")) << r.output;
}

// An analyser keeping a zone's time: the window goes out in its time and
// the records are stored in UTC, by the periodic and the on-demand
// downloads alike, so that neither takes the other's records again.
TEST(GepedDownload, ZoneTimesAreStoredInUtcByBothDownloads) {
    GepedPollFixedClock clock; // 2026-06-01 12:00:00 UTC
    GepedPollRig rig(0, L"Europe/Vienna");
    rig.driver->setHistoric(true);
    rig.driver->setTransferTimes(100, ceilingMs(30000), ceilingMs(60000));
    ASSERT_TRUE(rig.driver->readPasswords(&rig.line));
    // The zone's offset as the server knows it (whole hours here).
    const XCDateTime noonUtc(2026, 6, 1, 12, 0, 0, 0, 0);
    const int offsetHours =
        static_cast<int>((XCDateTime::utcToLocalInZone(noonUtc, XCWString(L"Europe/Vienna"), true) - noonUtc)
                             .getTotalSeconds() /
                         3600);
    ASSERT_NE(0, offsetHours);
    // The analyser's records at 12:00, 12:10, 12:20 and 12:30 of its clock.
    gepedDownloadStdFile(rig, "a.std", {120, 130, 140});
    gepedDownloadStdFile(rig, "b.std", {120, 130, 140, 150});
    rig.state("\"dif\": {\"STD\": [\"01/06/26 12:00:00\", \"01/06/26 12:20:00\"]}, \"files\": {\"STD\": "
              "\"a.std\"}");
    EXPECT_EQ(2, rig.driver->downloadRecordFile(XCDriverDeviceGEPED::STD, &rig.line));
    EXPECT_TRUE(gepedPollSent(rig.requests(), "zel 4321SZPSTD-PROG.STD01/06/26 11:58:5901/06/26 12:19:59"));
    rig.state("\"dif\": {\"STD\": [\"01/06/26 12:00:00\", \"01/06/26 12:30:00\"]}, \"files\": {\"STD\": "
              "\"b.std\"}");
    // Asked for in UTC: the analyser's period in UTC, its window in its own
    // time again.
    XCDateTime begin(2026, 6, 1, 12 - offsetHours - 3, 0, 0, 0, 0),
        end(2026, 6, 1, 12 - offsetHours + 1, 0, 0, 0, 0);
    EXPECT_EQ(0,
              rig.driver->downloadRecordFileRange(XCDriverDeviceGEPED::STD, begin, end, &rig.line, nullptr));
    const std::vector<std::string> onDemand = rig.requests();
    EXPECT_TRUE(gepedPollSent(onDemand, "zel 4321SZPSTD-PROG.STD01/06/26 11:58:5901/06/26 12:30:01"))
        << ::testing::PrintToString(onDemand);
    EXPECT_TRUE(begin == XCDateTime(2026, 6, 1, 11 - offsetHours, 59, 0, 0, 0)) << begin.toUnixTime();
    EXPECT_TRUE(end == XCDateTime(2026, 6, 1, 12 - offsetHours, 30, 0, 0, 0)) << end.toUnixTime();
    // Each record once, dated in UTC.
    const std::string path = rig.pty.root() + kGepedDownloadMonth + "std";
    EXPECT_EQ((std::vector<std::string>{"120.0", "130.0", "140.0", "150.0"}), gepedDownloadRecords(path));
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    for (const auto& expected : {std::make_pair(0, "120.0"), std::make_pair(30, "150.0")})
        EXPECT_NE(std::string::npos,
                  r.output.find(" " +
                                std::to_string(gepedDownloadPacked(6, 1, 12 - offsetHours, expected.first)) +
                                " " + expected.second))
            << r.output;
}

TEST(GepedDownload, TcpEvqRecordsGetTheirStartAndDurationOrLeaveThemOutOnAZeroDivisor) {
    GepedPollFixedClock clock;
    PtyPair root; // only its host root: the data folder
    GepedPollSettings settings;
    ScratchFolder folder;
    folder.write("state.json",
                 "{\"passwords\": [\"4321\", \"8765\"], \"dif\": {\"EVQ\": [\"01/06/26 11:00:00\", "
                 "\"01/06/26 11:10:00\"]}, \"files\": {\"EVQ\": \"q.evq\"}}");
    // Date, f (343), start fraction (362), duration (344), a value (id 4).
    const ProgramResult w =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "write", folder.at("q.evq")},
                   "{\"name\":\"GEPEDEVQ\",\"version\":\"1.0\",\"header\":[[20780,26]],\"records\":{"
                   "\"codes\":[4409,29015,"
                   "29034,29016,28676],\"rows\":[[" +
                       std::to_string(gepedDownloadPacked(6, 1, 11, 0)) + ",10,1,4,5],[" +
                       std::to_string(gepedDownloadPacked(6, 1, 11, 10)) + ",0,1,4,6]]}}");
    ASSERT_EQ(0, w.exitCode) << w.output;
    PeerProcess peer({"/usr/bin/python3", TELVARO_PEERS_DIR "/geped_analyser.py", "--tcp", "--folder",
                      folder.path(), "--state", folder.at("state.json")});
    const std::string ready = peer.readLine(30000);
    ASSERT_EQ(0u, ready.rfind("PORT ", 0)) << ready << peer.errorOutput();

    XCDriverTCPDeviceGEPEDEolico driver;
    XmlDocument doc;
    XmlNode* e = doc.createRoot(L"device");
    e->setChildText(L"id", L"Q2");
    e->setChildText(L"name", L"Q2");
    e->setChildText(L"stNum", L"1");
    e->setChildText(L"type", L"TCP");
    e->setChildText(L"address", L"127.0.0.1");
    e->setChildTextUtf8(L"socket", ready.substr(5).c_str());
    e->setChildText(L"socketCfg", L"0");
    e->setChildText(L"timeOut", L"2000");
    ASSERT_EQ(1, driver.loadConfig(e));
    XCDriverConnection* line = driver.getConnection();
    ASSERT_NE(nullptr, line);
    ASSERT_TRUE(waitUntil([&] { return line->open() == 1 || line->isOpen(); }, 30000));
    ASSERT_TRUE(driver.readPasswords(line));
    driver.setHistoric(true);
    driver.setTransferTimes(100, ceilingMs(30000), ceilingMs(60000));
    EXPECT_EQ(2, driver.downloadRecordFile(XCDriverTCPDeviceGEPEDEolico::EVQ, line));
    const ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump",
                                        root.root() + "/data/2026/06/Q2 06-2026.evq"});
    // 362 and 344 become 976 and 977 (32-bit numbers): 1 / (10 / 5) s is
    // 500 ms, 4 / (10 / 5) s 2000 ms (the file keeps both in thousandths);
    // with f = 0 both stay empty.
    EXPECT_NE(std::string::npos, r.output.find("codes 1139 7157 03d0 03d1 7004")) << r.output;
    EXPECT_NE(std::string::npos, r.output.find(" 10.0 500000 2000000 5.0")) << r.output;
    EXPECT_NE(std::string::npos, r.output.find(" 0.0 0 0 6.0")) << r.output;
    driver.stop();
}

namespace {

// A password as request documents carry it: scrambled hex text.
XCWString gepedRequestScrambled(const wchar_t* clear) {
    wchar_t buffer[64];
    std::wcsncpy(buffer, clear, 63);
    buffer[63] = 0;
    scrambleToHexText(buffer, 64);
    return XCWString(buffer);
}

} // namespace

// The download request: the kinds of the hexadecimal mask fetched over the
// period (STD and EVE for "11"), "isValid" when none failed; malformed
// dates refused before anything is sent.
TEST(GepedRequests, DownloadRequestFetchesTheKindsOfTheMaskAndRefusesMalformedDates) {
    GepedPollFixedClock clock; // 2026-06-01 12:00:00
    GepedPollRig rig(0);
    rig.driver->setHistoric(true);
    rig.driver->setTransferTimes(100, ceilingMs(30000), ceilingMs(60000));
    ASSERT_TRUE(rig.driver->readPasswords(&rig.line));
    gepedDownloadStdFile(rig, "a.std", {60, 70, 80});
    const ProgramResult w = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/event_file.py", "write", "eve", rig.folder.at("e.eve")},
        "{\"name\":\"GEPEDEVE\",\"version\":\"1.0\",\"device\":\"RUMIN\",\"mode\":0,\"base\":2026,"
        "\"records\":[[\"2026-06-01 11:05:00\", 9]]}");
    ASSERT_EQ(0, w.exitCode) << w.output;
    const std::string held = "[\"01/06/26 11:00:00\", \"01/06/26 11:20:00\"]";
    rig.state("\"tar\": \"00000001\", \"dif\": {\"STD\": " + held + ", \"EVE\": " + held +
              "}, \"files\": {\"STD\": \"a.std\", \"EVE\": \"e.eve\"}");
    struct Case {
        const char* what;
        const wchar_t* begin;
        const wchar_t* end;
        const wchar_t* files; // null: absent
        int result;
        const wchar_t* answer; // the root's child
        std::vector<std::string> sent;
    } cases[] = {
        {"STD and EVE",
         L"01062026090000",
         L"01062026120000",
         L"11",
         0,
         L"downloadCfg/isValid",
         {"zel 4321SZPSTD-PROG.STD01/06/26 10:58:5901/06/26 11:20:01",
          "zel 4321SZPSTD-PROG.EVE01/06/26 10:58:5901/06/26 11:20:01"}},
        {"no mask", L"01062026090000", L"01062026120000", nullptr, 0, L"downloadCfg/isValid", {}},
        {"a begin of 13 digits", L"0106202609000", L"01062026120000", L"11", 4100, L"errors", {}},
        {"an end of 13 digits", L"01062026090000", L"0106202612000", L"11", 4100, L"errors", {}},
        {"no such day", L"31062026090000", L"01062026120000", L"11", 4100, L"errors", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        XmlNode* root = doc.createRoot(L"downloadCfg");
        root->setChildText(L"dateBegin", c.begin);
        root->setChildText(L"dateEnd", c.end);
        if (c.files)
            root->setChildText(L"files", c.files);
        EXPECT_EQ(c.result, rig.driver->deviceRequest(&rig.line, 42, nullptr, &doc));
        EXPECT_EQ(1, doc.getRoot()->childCount());
        EXPECT_NE(nullptr, doc.getRoot()->findNode(c.answer));
        const std::vector<std::string> seen = rig.requests();
        for (const std::string& s : c.sent)
            EXPECT_TRUE(gepedPollSent(seen, s)) << ::testing::PrintToString(seen);
        if (c.sent.empty()) {
            EXPECT_FALSE(gepedPollSent(seen, "zel 4321SZP")) << ::testing::PrintToString(seen);
        }
    }
    EXPECT_EQ((std::vector<std::string>{"60.0", "70.0", "80.0"}),
              gepedDownloadRecords(rig.pty.root() + kGepedDownloadMonth + "std"));
}

// Reading the options: the set-up file as the analyser holds it, the
// model's channels, and never the passwords. Writing: a new password must be
// 4 printable characters without "$" (else nothing is sent), an absent one
// is kept; with nothing changed no command follows the identity check. The
// clock request belongs to the local variant only.
TEST(GepedRequests, OptionsPasswordsAndClock) {
    GepedPollFixedClock clock;
    GepedPollRig rig(1); // VEVI
    ASSERT_TRUE(rig.driver->readPasswords(&rig.line));
    rig.state("\"tar\": \"00000005\"");
    rig.driver->setTransferTimes(100, ceilingMs(30000), ceilingMs(60000));
    {
        XmlDocument doc;
        EXPECT_EQ(0, rig.driver->deviceRequest(&rig.line, 1, nullptr, &doc));
        const XmlNode* info = doc.getRoot()->findNode(L"information");
        ASSERT_NE(nullptr, info);
        EXPECT_TRUE(info->childTextEquals(L"hasCurrent", L"F"));
        EXPECT_TRUE(info->childTextEquals(L"hasNeutralCurrent", L"F"));
        EXPECT_EQ(nullptr, info->findNode(L"readPassword"));
        EXPECT_EQ(nullptr, info->findNode(L"writePassword"));
        XCString setup;
        info->getChildTextUtf8(setup, L"setupFile", "");
        const ProgramResult decoded = runProgram({"/usr/bin/base64", "-d"}, setup.data());
        EXPECT_SAME_TEXT(rig.folder.read("STD-PROG.SET"), decoded.output);
    }
    rig.requests();
    struct Case {
        const char* what;
        const wchar_t* read;  // null: absent
        const wchar_t* write; // null: absent
        int result;
        const char* sent; // null: no WPS
    } cases[] = {
        {"three characters", L"123", L"5678", 4100, nullptr},
        {"the frame's start", L"12$4", L"5678", 4100, nullptr},
        {"a line feed", L"12\n4", L"5678", 4100, nullptr},
        {"only the write password", nullptr, L"5678", 0, "zel 8765WPS43215678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        XmlNode* info = doc.createRoot(L"deviceCfg")->addChild(L"information");
        info->setChildText(L"passwordChanged", L"T");
        if (c.read)
            info->setChildText(L"readPassword", gepedRequestScrambled(c.read));
        if (c.write)
            info->setChildText(L"writePassword", gepedRequestScrambled(c.write));
        EXPECT_EQ(c.result, rig.driver->deviceRequest(&rig.line, 2, nullptr, &doc));
        const std::vector<std::string> seen = rig.requests();
        if (c.sent)
            EXPECT_TRUE(gepedPollSent(seen, c.sent)) << ::testing::PrintToString(seen);
        else
            EXPECT_FALSE(gepedPollSent(seen, "zel 8765WPS")) << ::testing::PrintToString(seen);
    }
    {
        XmlDocument doc;
        doc.createRoot(L"deviceCfg")->addChild(L"information");
        EXPECT_EQ(0, rig.driver->deviceRequest(&rig.line, 2, nullptr, &doc));
        // Only the identity check and the passwords of a device not yet
        // identified.
        for (const std::string& l : rig.requests())
            EXPECT_TRUE(l == "zel 8461PAS" || l == "zel 4321TAR") << l;
    }
    {
        // The set-up file of the options read, written back: received by
        // the analyser's rz, then taken into use.
        const std::string image = rig.folder.read("STD-PROG.SET");
        XCWString encoded;
        encoded.assignBase64(image.data(), static_cast<int32_t>(image.size()));
        XmlDocument doc;
        XmlNode* info = doc.createRoot(L"deviceCfg")->addChild(L"information");
        info->setChildText(L"setupFileChanged", L"T");
        info->setChildText(L"setupFile", encoded);
        EXPECT_EQ(0, rig.driver->deviceRequest(&rig.line, 2, nullptr, &doc));
        const std::vector<std::string> seen = rig.requests();
        EXPECT_TRUE(gepedPollSent(seen, "rz-exit 0")) << ::testing::PrintToString(seen);
        EXPECT_TRUE(gepedPollSent(seen, "zel 8765AST")) << ::testing::PrintToString(seen);
        EXPECT_SAME_TEXT(image, rig.folder.read("in/STD-PROG.SET"));
    }
    XmlDocument none;
    EXPECT_EQ(4097, rig.driver->deviceRequest(&rig.line, 9, nullptr, &none));
}
