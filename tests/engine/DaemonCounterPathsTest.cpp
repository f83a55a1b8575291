// Every path on which the running daemon answers a counter's energy, checked
// against the meters it comes from. One Modbus/TCP slave (tests/peers,
// steered through its control port) is a BABA analyser (station 1) and a
// Generic Modbus meter (station 2); over them the daemon runs a zone, a group
// of calculated variables that stores its records and one that works them
// out when asked, each with counters gated by a discriminator's hour types;
// the stored group also keeps the meter's plain reading as a total that
// never wraps. While it runs, the meters' counters rise, go silent for
// longer than a store period (rising meanwhile to just below their maximum),
// wrap past their maximum, fall back to a low reading, rise while the
// Generic Modbus meter turns down the reads of its counter's register (the
// stored group meanwhile storing records that lack the value of its plain
// reading, which the test finds with the independent file reader), and go
// on rising while the daemon is stopped and started again on the same
// root, and again while it is down after a kill -9.
//
// The paths are not listed here: the test asks the daemon for its devices
// and, of each, for the variables whose records are read as a counter's
// (sample mode "differential"), and fails on any such variable this test
// cannot tie to a meter, naming the device type whose history reader it
// leaves unchecked. For each path, over its records from the first rise on:
//   - the energy of [first, last] equals the energy up to each record date b
//     plus that from b on;
//   - it equals what the meter's counter grew by, a fall to a low reading
//     adding nothing and a wrap adding the way up to the maximum, one count
//     to 0 and the new reading.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "../drivers/panel_analysers/BabaSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/CompactDateSeconds.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// Seconds between two stored records: of the devices (the shortest period
// a device takes) and of the stored group.
const int kDeviceStoreSeconds = 10;
const int kGroupStoreSeconds = 5;
// The Generic Modbus meter's counter wraps past this reading.
const long long kMeterMaximum = 9999;
// The analyser's energy counter wraps past this count (its model's).
const long long kAnalyserMaximum = 999999999;
// Station numbers of the two meters on the slave.
const int kAnalyserStation = 1;
const int kMeterStation = 2;
// The Generic Modbus meter's counter register (EA and its plain reading
// EAR read it).
const int kMeterCounterRegister = 8;
// Stored codes of the stored group's constant K and its plain reading I.
const int kGroupConstantCode = 2;
const int kGroupReadingCode = 5;

// A meter's counter as the test steers it, and what it grew by as a meter's
// own history counts it: a rise adds its difference, a fall from above 98 %
// of the maximum wraps (up to the maximum, one count to 0, then the new
// reading) and any other fall is a reset that adds nothing. Beside it, the
// growth of its readings taken as a total that never wraps: its rises.
struct SteeredCounter {
    int station;
    int firstRegister;
    int registers;
    long long maximum;
    long long reading;
    long long growth = 0;
    long long rises = 0;

    void moveTo(long long next) {
        if (next >= reading) {
            growth += next - reading;
            rises += next - reading;
        } else if (reading > 0.98 * maximum) {
            growth += (maximum - reading) + 1 + next;
        }
        reading = next;
    }
    std::string setCommand() const {
        std::string words = "set " + std::to_string(station) + " " + std::to_string(firstRegister) + "=";
        if (registers == 2)
            words += std::to_string((reading >> 16) & 0xFFFF) + ",";
        return words + std::to_string(reading & 0xFFFF) + "\n";
    }
};

// The meters' counters: the analyser's active energy, which the test moves,
// its inductive and capacitive energies, which hold their readings, and the
// Generic Modbus meter's active energy, which the test moves.
enum CounterId { kAnalyserActive, kAnalyserInductive, kAnalyserCapacitive, kMeterActive, kCounterCount };

// Which counter a path's energy comes from, by device name and variable id,
// how many of the path's units one count of the counter is, and whether the
// path wraps at the counter's maximum (or takes every fall for a reset).
struct PathSource {
    const char* device;
    const char* variable;
    CounterId counter;
    double unitsPerCount;
    bool wraps;
};

// The paths this test can check. A counter the daemon answers that is not
// here fails the test: a new path needs its meter named here.
const PathSource kPathSources[] = {
    {"Analyser", "AE", kAnalyserActive, 0.001, true},
    {"Analyser", "IE", kAnalyserInductive, 0.001, true},
    {"Analyser", "CE", kAnalyserCapacitive, 0.001, true},
    {"Meter", "EA", kMeterActive, 1.0, true},
    {"R$ZONE_Site", "AE", kAnalyserActive, 0.001, true},
    {"R$ZONE_Site", "IE", kAnalyserInductive, 0.001, true},
    {"R$ZONE_Site", "CE", kAnalyserCapacitive, 0.001, true},
    {"R$CAL_Stored", "E", kMeterActive, 1.0, true},
    {"R$CAL_OnTheFly", "E", kMeterActive, 1.0, true},
    {"R$CAL_OnTheFly", "R", kMeterActive, 1.0, true},
    // The meter's plain reading stored by a group as a total that never
    // wraps: every fall is a reset.
    {"R$CAL_Stored", "I", kMeterActive, 1.0, false},
    // Counters gated by an hour type that holds all day (they count as the
    // meter) and by one that never holds (they count nothing).
    {"R$CAL_Stored", "GO", kMeterActive, 1.0, true},
    {"R$CAL_OnTheFly", "GO", kMeterActive, 1.0, true},
    {"R$CAL_Stored", "GS", kMeterActive, 0.0, true},
    {"R$CAL_OnTheFly", "GS", kMeterActive, 0.0, true},
};

std::string pathsApplication(int port) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
           "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
           "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name><address>127.0.0.1</address>"
           "<socket>" +
           std::to_string(port) +
           "</socket><socketCfg>30718</socketCfg><childDevices>"
           "<childDevice><id>DA</id><driver>BABA</driver><name>Analyser</name><stNum>1</stNum>"
           "<savePeriod>" +
           std::to_string(kDeviceStoreSeconds) +
           "</savePeriod></childDevice>"
           "<childDevice><id>DM</id><driver>GMODBUS</driver><name>Meter</name><stNum>2</stNum>"
           "<savePeriod>" +
           std::to_string(kDeviceStoreSeconds) +
           "</savePeriod><variables><variable><id>EA</id><name>Active energy</name><type>NUMERIC</type>"
           "<registers>1</registers><initAddress>" +
           std::to_string(kMeterCounterRegister) +
           "</initAddress><functionCode>3</functionCode>"
           "<units>#WH</units><isCounter>T</isCounter><counterMaxValue>" +
           std::to_string(kMeterMaximum) +
           "</counterMaxValue><sampleMode>LAST</sampleMode><save>T</save><varCode>8</varCode></variable>"
           "<variable><id>EAR</id><name>Active energy "
           "reading</name><type>NUMERIC</type><registers>1</registers>"
           "<initAddress>" +
           std::to_string(kMeterCounterRegister) +
           "</initAddress><functionCode>3</functionCode><units>#WH</units>"
           "<sampleMode>LAST</sampleMode><save>T</save><varCode>9</varCode></variable>"
           "</variables></childDevice></childDevices></device></commSystem><deviceGroups/><viewSetups/>"
           "<unitSetups/><preferences/></main>";
}

// A counter over the meter's counter gated by the discriminator's hour type.
std::string gatedCounter(const char* name, int hourType, bool stored) {
    return std::string("<variable><name>") + name +
           "</name><value>[Meter.EA]</value><isCounter>T</isCounter><counterMaxValue>" +
           std::to_string(kMeterMaximum) +
           "</counterMaxValue><units>#WH</units><userDecimals>0</userDecimals>" +
           "<discriminator>Gate:" + std::to_string(hourType) + "</discriminator>" +
           (stored ? "<stdCode>" + std::to_string(2 + hourType) + "</stdCode>" : "") + "</variable>";
}

// A group that stores its records every store period, its counter beside a
// constant that is stored whatever the meter answers, and one worked out
// from the meter's records when asked: its counter over the meter's counter
// and over the meter's plain reading of the same register. The counters
// count whole units, as their meter does: one unit (their last decimal) is
// the step from their maximum to 0. Each group has the meter's counter
// gated by an hour type that holds all day and by one that never holds.
std::string pathsCalculations() {
    char period[32];
    std::snprintf(period, sizeof period, "%.6f", kGroupStoreSeconds / 60.0);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><main>"
                       "<variablesGroup><id>Stored</id><name>Stored</name><save>T</save><savePeriod>") +
           period +
           "</savePeriod><variables>"
           "<variable><name>E</name><value>[Meter.EA]</value><isCounter>T</isCounter><counterMaxValue>" +
           std::to_string(kMeterMaximum) +
           "</counterMaxValue><units>#WH</units><userDecimals>0</userDecimals><stdCode>1</stdCode></variable>"
           "<variable><name>K</name><value>1</value><units>#W</units><stdCode>" +
           std::to_string(kGroupConstantCode) +
           "</stdCode></variable>"
           "<variable><name>I</name><value>[Meter.EAR]</value><isIncremental>T</isIncremental>"
           "<evaluateEmptyValue>F</evaluateEmptyValue><units>#WH</units><userDecimals>0</userDecimals>"
           "<stdCode>" +
           std::to_string(kGroupReadingCode) + "</stdCode></variable>" + gatedCounter("GO", 1, true) +
           gatedCounter("GS", 2, true) +
           "</variables></variablesGroup>"
           "<variablesGroup><id>OnTheFly</id><name>OnTheFly</name><save>F</save><variables>"
           "<variable><name>E</name><value>[Meter.EA]</value><isCounter>T</isCounter><counterMaxValue>" +
           std::to_string(kMeterMaximum) +
           "</counterMaxValue><units>#WH</units><userDecimals>0</userDecimals></variable>"
           "<variable><name>R</name><value>[Meter.EAR]</value><isCounter>T</isCounter><counterMaxValue>" +
           std::to_string(kMeterMaximum) +
           "</counterMaxValue><units>#WH</units><userDecimals>0</userDecimals></variable>" +
           gatedCounter("GO", 1, false) + gatedCounter("GS", 2, false) +
           "</variables></variablesGroup></main>";
}

// The gate: hour type 1 (Open) holds all day, hour type 2 (Shut) never, on
// the day type of the day before, of and after the daemon's now (Unix
// seconds) in UTC, the daemon's zone (its engine file names none).
std::string pathsGate(long long daemonNow) {
    // Year, month and day of each date, one element per year and month.
    std::map<int, std::map<int, std::set<int>>> days;
    const std::time_t now = static_cast<std::time_t>(daemonNow);
    for (std::time_t t : {now - 86400, now, now + 86400}) {
        std::tm utc{};
        ::gmtime_r(&t, &utc);
        days[utc.tm_year + 1900][utc.tm_mon + 1].insert(utc.tm_mday);
    }
    std::string calendar = "<calendar>";
    for (const auto& year : days) {
        calendar += "<year><year>" + std::to_string(year.first) + "</year>";
        for (const auto& month : year.second) {
            calendar += "<month" + std::to_string(month.first) + ">";
            for (int day : month.second)
                calendar += "<day" + std::to_string(day) + ">W</day" + std::to_string(day) + ">";
            calendar += "</month" + std::to_string(month.first) + ">";
        }
        calendar += "</year>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><discriminator><id>G1</id><name>Gate</name>"
           "<type>SLOTS</type><hourTypes><hour><id>1</id><name>Open</name><color>FF8000</color></hour>"
           "<hour><id>2</id><name>Shut</name><color>00FF00</color></hour></hourTypes>"
           "<dayTypes><day><id>W</id><name>Workday</name><color>0000FF</color>"
           "<slot><id>1</id><from>00:00</from><to>24:00</to></slot></day></dayTypes>" +
           calendar + "</calendar></discriminator>";
}

const char kPathsZones[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><zones><zone><id>ZSite</id><name>Site</name>"
    "<devices><device><id>DA</id><driver>BABA</driver></device></devices></zone></zones>";

std::string pathsUrlName(const std::string& name) {
    return name.rfind("R$", 0) == 0 ? "R%24" + name.substr(2) : name;
}

// The values of one variable in a records answer, by record date (seconds).
std::map<long long, double> pathsRecordValues(const std::string& body, const std::string& variable) {
    std::map<long long, double> out;
    static const std::regex record("<record>([\\s\\S]*?)</record>");
    static const std::regex date("<dateTime>([0-9]+)</dateTime>");
    static const std::regex field("<field><id>([^<]*)</id><value>([^<]*)</value>");
    for (std::sregex_iterator r(body.begin(), body.end(), record), end; r != end; ++r) {
        const std::string text = (*r)[1];
        std::smatch when;
        if (!std::regex_search(text, when, date))
            continue;
        for (std::sregex_iterator f(text.begin(), text.end(), field); f != end; ++f)
            if ((*f)[1] == variable)
                out[compactDateSeconds(when[1])] += std::atof(std::string((*f)[2]).c_str());
    }
    return out;
}

// The records a device or group stored in its data files, as the
// independent reader of tests/peers lists them: the identifiers of the
// values each record holds (a record lacking a value has no pair for it).
std::vector<std::set<int>> pathsStoredRecords(const DaemonFixture& d, const std::string& owner) {
    std::vector<std::set<int>> out;
    const std::filesystem::path data = d.at("mnt/f1/Data");
    if (!std::filesystem::exists(data))
        return out;
    static const std::regex pair(" ([0-9-]+)=");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        const std::string file = entry.path().filename().string();
        if (!entry.is_regular_file() || file.rfind(owner + " ", 0) != 0 || entry.path().extension() != ".std")
            continue;
        const ProgramResult dump = runProgram(
            {"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump", entry.path().string()});
        std::size_t start = 0;
        while (start < dump.output.size()) {
            std::size_t end = dump.output.find('\n', start);
            if (end == std::string::npos)
                end = dump.output.size();
            const std::string line = dump.output.substr(start, end - start);
            start = end + 1;
            if (line.rfind("record ", 0) != 0)
                continue;
            std::set<int> ids;
            for (std::sregex_iterator p(line.begin(), line.end(), pair), stop; p != stop; ++p)
                ids.insert(std::stoi((*p)[1]));
            out.push_back(ids);
        }
    }
    return out;
}

// How many of the records hold `present` but lack `lacking`.
std::size_t pathsRecordsLacking(const std::vector<std::set<int>>& records, int present, int lacking) {
    std::size_t count = 0;
    for (const std::set<int>& ids : records)
        if (ids.count(present) && !ids.count(lacking))
            ++count;
    return count;
}

// One counter path found in the daemon's answers and its meter.
struct FoundCounterPath {
    std::string name; // "Device.Variable"
    const PathSource* source;
    std::string deviceType; // whose history reader answers it
};

// The site example's split of a meter's energy into the peak and off-peak
// hours of its discriminator (TF.Hours.xdct), as a group that stores its
// records every store period ("Split") and, with onTheFly, the same worked
// out from the meter's records when asked ("SplitF").
std::string splitCalculations(bool onTheFly) {
    char period[32];
    std::snprintf(period, sizeof period, "%.6f", kGroupStoreSeconds / 60.0);
    const struct {
        const char* name;
        const char* gate; // empty: none
    } rows[] = {{"E", ""}, {"PEAK", "TF:P"}, {"OFFPEAK", "TF:O"}};
    std::string counters;
    int code = 1;
    for (const auto& row : rows)
        counters +=
            std::string("<variable><name>") + row.name +
            "</name><value>[Meter.EA]</value><isCounter>T</isCounter><counterMaxValue>" +
            std::to_string(kMeterMaximum) + "</counterMaxValue>" +
            (*row.gate ? std::string("<discriminator>") + row.gate + "</discriminator>" : std::string()) +
            "<units>#WH</units><userDecimals>0</userDecimals><stdCode>" + std::to_string(code++) +
            "</stdCode></variable>";
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><main>"
                       "<variablesGroup><id>Split</id><name>Split</name><save>T</save><savePeriod>") +
           period + "</savePeriod><variables>" + counters + "</variables></variablesGroup>" +
           (onTheFly ? "<variablesGroup><id>SplitF</id><name>SplitF</name><save>F</save><variables>" +
                           counters + "</variables></variablesGroup>"
                     : std::string()) +
           "</main>";
}

// The Modbus/TCP slave of the meters (tests/peers, with its control port).
struct MeterSlave {
    std::unique_ptr<PeerProcess> peer;
    std::unique_ptr<SlaveControl> control;
    int port = -1;

    explicit MeterSlave(const DaemonFixture& d) {
        std::vector<std::string> args = {
            "/usr/bin/python3", modbusSlaveScript(), "--tcp",
            "--control",        "--station",         std::to_string(kMeterStation)};
        for (const std::string& a : BabaFixture().args(d.at("slave.log")))
            args.push_back(a);
        port = daemonStartTcpSlave(peer, args);
        if (port <= 0)
            return;
        const std::string line = peer->readLine(60000);
        if (line.rfind("CONTROL ", 0) != 0) {
            ADD_FAILURE() << "the slave gave no control port: " << peer->errorOutput();
            port = -1;
            return;
        }
        control.reset(new SlaveControl(std::stoi(line.substr(8))));
    }
};

} // namespace

// The site example's peak/off-peak split stored by a group, the site's zone
// Europe/Madrid in the engine file and the host's zone another: a daemon
// started in the hour the clocks repeat when summer time ends (02:59 CEST,
// which 02:00 CET follows) and one running across the start of summer time
// (01:59 CET, which 03:00 CEST follows). Whatever the change, PEAK + OFFPEAK
// is E over the records from the meter's first rise on, and E is what the
// meter grew by. With weekendSlots, the example's weekend day type (the
// calendar's for both changes) has those slots in place of its own, a group
// on the fly splits the same energy, and the rise after the change (80 Wh)
// must be the off-peak part of both groups, the rises before it the peak
// part: the daemon starts leadSeconds before the change.
static void splitThroughChange(const XCDateTime& at, const std::string& weekendSlots = std::string(),
                               int leadSeconds = 30) {
    std::ifstream example(std::string(TELVARO_SOURCE_DIR) + "/docs/examples/site/TF.Hours.xdct");
    std::ostringstream gate;
    gate << example.rdbuf();
    ASSERT_FALSE(gate.str().empty());
    std::string calendar = gate.str();
    const bool checkParts = !weekendSlots.empty();
    if (checkParts) {
        static const std::regex weekend(
            "(<name>Weekend</name><color>[^<]*</color>)\\s*<slot>.*?</slot></day>");
        ASSERT_TRUE(std::regex_search(calendar, weekend)) << "the example's weekend day type changed";
        calendar = std::regex_replace(calendar, weekend, "$1" + weekendSlots + "</day>",
                                      std::regex_constants::format_first_only);
    }
    DaemonFixture d;
    ASSERT_TRUE(d.useZone("Europe/Madrid")) << "the host has no zone files (tzdata)";
    MeterSlave slave(d);
    ASSERT_GT(slave.port, 0);
    SteeredCounter meter{kMeterStation, kMeterCounterRegister, 1, kMeterMaximum, 1000};
    ASSERT_EQ("OK", slave.control->send(meter.setCommand()));
    d.root().write("mnt/f1/Cfg/default.xcfg", pathsApplication(slave.port));
    d.root().write("mnt/f1/Cfg/default.xcal", splitCalculations(checkParts));
    d.root().write("mnt/f1/Cfg/TF.Hours.xdct", calendar);
    // The daemon's clock half a minute (or the lead) before the change, so
    // that it starts, works its intervals out and stores the meter's first
    // rise before the change.
    const long long change = static_cast<long long>(at.toUnixSeconds());
    d.runOnClock(change - leadSeconds);
    const pid_t pid = d.startServing({"TZ=America/New_York"});
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    auto get = [&](const std::string& request) {
        return curlAnswer({"--max-time", "60", "--digest"},
                          "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request);
    };
    const std::string vars = "var=R%24CAL_Split.E&var=R%24CAL_Split.PEAK&var=R%24CAL_Split.OFFPEAK";
    const std::string from = compactDateOf(change - 3600);
    auto newestRecord = [&] {
        const HttpAnswer a = get("user/records.xml?var=R%24CAL_Split.E&period=FILE&begin=" + from +
                                 "&end=" + compactDateOf(change + 3600));
        const std::map<long long, double> values = pathsRecordValues(a.body, "R$CAL_Split.E");
        return values.empty() ? 0LL : values.rbegin()->first;
    };
    // Moves the meter, waits until the daemon polled the new reading and
    // the group stored a record after that.
    auto step = [&](long long reading) {
        meter.moveTo(reading);
        EXPECT_EQ("OK", slave.control->send(meter.setCommand()));
        static const std::regex value("<value>([^<]*)</value>");
        std::string shown;
        EXPECT_TRUE(waitUntil(
            [&] {
                shown = get("user/values.xml?var=Meter.EA").body;
                std::smatch v;
                return std::regex_search(shown, v, value) &&
                       std::atof(std::string(v[1]).c_str()) == static_cast<double>(meter.reading);
            },
            60000))
            << shown << d.stderrText();
        const long long polled = d.clockSeconds();
        EXPECT_TRUE(waitUntil([&] { return newestRecord() > polled + 1; }, 60000)) << d.stderrText();
    };
    // The first rise gives the counters their readings; the check counts
    // from the record after its own, the newest once that is stored. A
    // record is dated at the start of its period: the next rise, polled in
    // the period the clock is in after the first, lands in a record dated
    // before the clock's now, which a check from there would leave out.
    // Then rises on both sides of the change.
    step(1100);
    const long long checkedFrom = newestRecord();
    meter.growth = 0;
    ASSERT_LT(checkedFrom + 5, change) << "the daemon started too late to meet the change";
    step(1180);
    if (checkParts) {
        ASSERT_LT(d.clockSeconds() + 2, change) << "the daemon ran too late to meet the change";
    }
    EXPECT_TRUE(waitUntil([&] { return d.clockSeconds() > change + 2; }, 120000));
    step(1260);
    const HttpAnswer all = get("user/records.xml?" + vars + "&period=FILE&begin=" + from +
                               "&end=" + compactDateOf(change + 3600));
    ASSERT_EQ(200, all.status) << all.body;
    std::set<long long> dates;
    for (const auto& r : pathsRecordValues(all.body, "R$CAL_Split.E"))
        if (r.first >= checkedFrom)
            dates.insert(r.first);
    ASSERT_GE(dates.size(), 3u) << all.body;
    const HttpAnswer span =
        get("user/records.xml?" + vars + "&period=ALL&begin=" + compactDateOf(*dates.begin()) +
            "&end=" + compactDateOf(*dates.rbegin() + 1));
    ASSERT_EQ(200, span.status) << span.body;
    std::map<std::string, double> energy;
    for (const char* name : {"E", "PEAK", "OFFPEAK"})
        for (const auto& r : pathsRecordValues(span.body, std::string("R$CAL_Split.") + name))
            energy[name] += r.second;
    std::string byRecord;
    for (const char* name : {"E", "PEAK", "OFFPEAK"}) {
        byRecord += std::string(name) + ":";
        for (const auto& r : pathsRecordValues(all.body, std::string("R$CAL_Split.") + name))
            if (r.first >= *dates.begin())
                byRecord += " " + compactDateOf(r.first).substr(8) + " " + std::to_string(r.second);
        byRecord += "\n";
    }
    EXPECT_EQ(static_cast<double>(meter.growth), energy["E"]) << byRecord;
    EXPECT_EQ(energy["E"], energy["PEAK"] + energy["OFFPEAK"])
        << "PEAK " << energy["PEAK"] << " + OFFPEAK " << energy["OFFPEAK"] << " where E is " << energy["E"]
        << "\n"
        << byRecord;
    if (checkParts) {
        EXPECT_EQ(80.0, energy["OFFPEAK"]) << byRecord;
        EXPECT_EQ(energy["E"] - 80.0, energy["PEAK"]) << byRecord;
        // The group on the fly, over the meter's records of the two hours
        // around the change, once the meter stored the last rise (it stores
        // less often than the group): every rise it sees but the last is
        // peak's.
        const std::string onTheFly =
            "var=R%24CAL_SplitF.E&var=R%24CAL_SplitF.PEAK&var=R%24CAL_SplitF.OFFPEAK";
        HttpAnswer fly;
        std::map<std::string, double> worked;
        EXPECT_TRUE(waitUntil(
            [&] {
                fly = get("user/records.xml?" + onTheFly + "&period=ALL&begin=" + from +
                          "&end=" + compactDateOf(change + 3600));
                worked.clear();
                for (const char* name : {"E", "PEAK", "OFFPEAK"})
                    for (const auto& r : pathsRecordValues(fly.body, std::string("R$CAL_SplitF.") + name))
                        worked[name] += r.second;
                return worked["E"] >= 160.0;
            },
            60000))
            << fly.body;
        ASSERT_EQ(200, fly.status) << fly.body;
        EXPECT_EQ(80.0, worked["OFFPEAK"]) << fly.body;
        EXPECT_EQ(worked["E"] - 80.0, worked["PEAK"]) << fly.body;
    }
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

TEST(DaemonCounterPaths, ThePeakAndOffPeakSplitAddsUpWhenStartedInTheHourTheEndOfSummerTimeRepeats) {
    splitThroughChange(XCDateTime(2027, 10, 31, 1, 0, 0, 0, 0));
}

// A night tariff whose off-peak slot lies inside the hour the end of summer
// time repeats: 02:00-02:58 is off-peak in its second pass (CET) as in its
// first, so the meter's rise after the clocks fell back from 02:59 CEST is
// off-peak, stored and on the fly.
TEST(DaemonCounterPaths, AnOffPeakSlotInsideTheRepeatedHourHoldsInItsSecondPass) {
    splitThroughChange(XCDateTime(2027, 10, 31, 1, 0, 0, 0, 0),
                       "<slot><id>P</id><from>00:00</from><to>02:00</to></slot>"
                       "<slot><id>O</id><from>02:00</from><to>02:58</to></slot>"
                       "<slot><id>P</id><from>02:58</from><to>00:00</to></slot>",
                       60);
}

TEST(DaemonCounterPaths, ThePeakAndOffPeakSplitAddsUpAcrossTheStartOfSummerTime) {
    splitThroughChange(XCDateTime(2027, 3, 28, 1, 0, 0, 0, 0));
}

TEST(DaemonCounterPaths, EveryPathsPeriodsAddUpAndMatchItsMeterThroughGapResetWrapStopAndKill) {
    DaemonFixture d;
    MeterSlave slave(d);
    ASSERT_GT(slave.port, 0);
    const int slavePort = slave.port;
    SlaveControl& control = *slave.control;

    // The analyser's registers as its fixture lays them out: active,
    // inductive and capacitive energy from register 60 on.
    SteeredCounter counters[kCounterCount] = {{kAnalyserStation, 60, 2, kAnalyserMaximum, 100000},
                                              {kAnalyserStation, 62, 2, kAnalyserMaximum, 100},
                                              {kAnalyserStation, 64, 2, kAnalyserMaximum, 200},
                                              {kMeterStation, 8, 1, kMeterMaximum, 1000}};
    SteeredCounter& analyser = counters[kAnalyserActive];
    SteeredCounter& meter = counters[kMeterActive];
    for (const SteeredCounter& c : counters)
        ASSERT_EQ("OK", control.send(c.setCommand()));
    const int stations[] = {kAnalyserStation, kMeterStation};

    d.root().write("mnt/f1/Cfg/default.xcfg", pathsApplication(slavePort));
    d.root().write("mnt/f1/Cfg/default.xcal", pathsCalculations());
    d.root().write("mnt/f1/Cfg/zones.xcfg", kPathsZones);
    d.root().write("mnt/f1/Cfg/Gate.0.xdct", pathsGate(d.clockSeconds()));
    pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();

    auto get = [&](const std::string& request) {
        return curlAnswer({"--max-time", "60", "--digest"},
                          "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request);
    };

    // The paths: every variable of every device the daemon lists, its
    // virtual devices included, whose records are read as a counter's.
    const HttpAnswer devices = get("user/devices.xml?info=ALL");
    ASSERT_EQ(200, devices.status) << devices.body;
    std::vector<FoundCounterPath> paths;
    std::set<const PathSource*> tied;
    // The type of a device, whose history reader answers its counters (the
    // list of names does not give it; the device's own description does).
    static const std::regex deviceType("<type>([^<]*)</type>");
    auto typeOf = [&](const std::string& device) {
        const HttpAnswer a = get("devices/deviceInfo.xml?images=F&id=" + pathsUrlName(device));
        std::smatch type;
        EXPECT_TRUE(a.status == 200 && std::regex_search(a.body, type, deviceType))
            << device << ": " << a.body;
        return type.empty() ? std::string("(none given)") : std::string(type[1]);
    };
    static const std::regex deviceName("<id>([^<]*)</id>");
    static const std::regex variable("<var>([\\s\\S]*?)</var>");
    static const std::regex variableId("<idEx>([^<]*)</idEx>");
    for (std::sregex_iterator n(devices.body.begin(), devices.body.end(), deviceName), end; n != end; ++n) {
        const std::string device = (*n)[1];
        const std::string type = typeOf(device);
        const HttpAnswer info = get("user/varInfo.xml?id=" + pathsUrlName(device));
        ASSERT_EQ(200, info.status) << device << ": " << info.body;
        for (std::sregex_iterator v(info.body.begin(), info.body.end(), variable); v != end; ++v) {
            const std::string text = (*v)[1];
            std::smatch id;
            if (text.find("<sampleMode>differential</sampleMode>") == std::string::npos ||
                !std::regex_search(text, id, variableId))
                continue;
            const std::string name = id[1];
            const PathSource* source = nullptr;
            for (const PathSource& s : kPathSources)
                if (name == std::string(s.device) + "." + s.variable)
                    source = &s;
            EXPECT_NE(nullptr, source)
                << "the daemon answers the counter " << name
                << ", which this test ties to no meter: the history reader of device type " << type
                << " is not checked";
            if (source) {
                paths.push_back({name, source, type});
                tied.insert(source);
            }
        }
    }
    for (const PathSource& s : kPathSources)
        EXPECT_EQ(1u, tied.count(&s))
            << s.device << "." << s.variable << " is not among the daemon's counters";
    ASSERT_FALSE(paths.empty());
    std::string pathNames;
    for (const FoundCounterPath& p : paths)
        pathNames += " " + p.name + " (" + p.deviceType + ")";
    std::printf("counter paths:%s\n", pathNames.c_str());
    std::fflush(stdout);

    const long long started = d.clockSeconds();
    const std::string from = compactDateOf(started - 3600);
    // The newest record date of a stored variable; 0 when it has none.
    auto newestRecord = [&](const std::string& name) {
        const HttpAnswer a = get("user/records.xml?var=" + pathsUrlName(name) + "&period=FILE&begin=" + from +
                                 "&end=" + compactDateOf(d.clockSeconds() + 3600));
        const std::map<long long, double> values = pathsRecordValues(a.body, name);
        return values.empty() ? 0LL : values.rbegin()->first;
    };
    const std::vector<std::string> stored = {"Analyser.AE", "Meter.EA", "R$CAL_Stored.K"};
    // Waits until every stored variable has a record dated after the moment
    // (a record's row is its period's start).
    auto recordsAfter = [&](long long moment) {
        return waitUntil(
            [&] {
                for (const std::string& name : stored)
                    if (newestRecord(name) +
                            (name.rfind("R$", 0) == 0 ? kGroupStoreSeconds : kDeviceStoreSeconds) <=
                        moment)
                        return false;
                return true;
            },
            120000);
    };
    // Waits until the daemon shows the steered readings of both meters.
    auto polled = [&] {
        return waitUntil(
            [&] {
                const HttpAnswer a = get("user/values.xml?var=Analyser.AE&var=Meter.EA");
                static const std::regex value("<id>([^<]*)</id>[\\s\\S]*?<value>([^<]*)</value>");
                std::map<std::string, double> live;
                for (std::sregex_iterator v(a.body.begin(), a.body.end(), value), end; v != end; ++v)
                    live[(*v)[1]] = std::atof(std::string((*v)[2]).c_str());
                return live.count("Analyser.AE") && live.count("Meter.EA") &&
                       std::fabs(live["Analyser.AE"] - analyser.reading * 0.001) < 1e-3 &&
                       live["Meter.EA"] == meter.reading;
            },
            60000);
    };
    auto steer = [&](long long analyserReading, long long meterReading) {
        analyser.moveTo(analyserReading);
        meter.moveTo(meterReading);
        for (const SteeredCounter& c : counters)
            EXPECT_EQ("OK", control.send(c.setCommand()));
    };
    // Moves the meters' counters and waits until the daemon polled the new
    // readings and stored a record after that (the stored group works its
    // formulas out again within a second).
    auto step = [&](long long analyserReading, long long meterReading) {
        steer(analyserReading, meterReading);
        EXPECT_TRUE(polled()) << get("user/values.xml?var=Analyser.AE&var=Meter.EA").body << d.stderrText();
        EXPECT_TRUE(recordsAfter(d.clockSeconds() + 1)) << d.stderrText();
    };

    // The first readings, then a rise and a record of it: from there on
    // every path's counter has a reading (a calculated counter has none
    // until its formula first rises), and the check counts what the meters
    // grow by from there.
    ASSERT_TRUE(polled()) << get("user/values.xml?var=Analyser.AE&var=Meter.EA").body << d.stderrText();
    step(100500, 1500);
    // Each path's check begins after the newest record it had stored by
    // then: that one holds every reading taken before the meters move on,
    // and any later record only readings taken since. (A record is dated by
    // its period's start, and a period may begin before the meters move
    // and end after: a store tick that comes a period late, behind a line
    // turn that held it up, stores the due period's record with the
    // readings of that turn, as it does for a read the meter held.)
    std::string vars;
    for (const FoundCounterPath& p : paths)
        vars += "var=" + pathsUrlName(p.name) + "&";
    std::map<std::string, long long> checkedAfter;
    {
        const HttpAnswer before = get("user/records.xml?" + vars + "period=FILE&begin=" + from +
                                      "&end=" + compactDateOf(d.clockSeconds() + 3600));
        ASSERT_EQ(200, before.status) << before.body;
        for (const FoundCounterPath& p : paths) {
            const std::map<long long, double> values = pathsRecordValues(before.body, p.name);
            // A path with no value stored yet (a gated counter that counts
            // nothing) is checked from the first instant asked for.
            checkedAfter[p.name] = values.empty() ? started - 3600 - 1 : values.rbegin()->first;
        }
    }
    for (SteeredCounter& c : counters)
        c.growth = c.rises = 0;
    // A gap: both meters silent for longer than a device's store period,
    // rising meanwhile to just below their maximum. The devices store no
    // record meanwhile; the stored group goes on.
    for (int station : stations)
        ASSERT_EQ("OK", control.send("silent " + std::to_string(station) + "\n"));
    const long long silent = d.clockSeconds();
    steer(kAnalyserMaximum - 9, kMeterMaximum - 9);
    // A stored group's record dated a whole device period after the
    // silence began.
    EXPECT_TRUE(waitUntil(
        [&] { return newestRecord("R$CAL_Stored.K") + kGroupStoreSeconds > silent + kDeviceStoreSeconds; },
        120000))
        << d.stderrText();
    for (int station : stations)
        ASSERT_EQ("OK", control.send("answer " + std::to_string(station) + "\n"));
    EXPECT_TRUE(polled()) << d.stderrText();
    EXPECT_TRUE(recordsAfter(d.clockSeconds() + 1)) << d.stderrText();
    // A wrap past the maximum, then a reset to a lower reading.
    step(30, 30);
    step(20, 20);
    // The meter turns down the reads of its counter's register: its poll
    // stops at that request, so it is out of reach and stores no record,
    // and the stored group, which goes on storing, has no value for the
    // meter's plain reading. Its counter rises meanwhile, and every path
    // counts that rise once, the group's plain reading across its records
    // lacking the value.
    const std::size_t groupLackingBefore =
        pathsRecordsLacking(pathsStoredRecords(d, "R$CAL_Stored"), kGroupConstantCode, kGroupReadingCode);
    ASSERT_EQ("OK", control.send("refuse " + std::to_string(kMeterStation) + " " +
                                 std::to_string(kMeterCounterRegister) + " 1\n"));
    steer(300, 300);
    EXPECT_TRUE(waitUntil(
        [&] {
            return pathsRecordsLacking(pathsStoredRecords(d, "R$CAL_Stored"), kGroupConstantCode,
                                       kGroupReadingCode) >= groupLackingBefore + 2;
        },
        120000))
        << "the stored group stored no records lacking its plain reading\n"
        << d.stderrText();
    ASSERT_EQ("OK", control.send("accept " + std::to_string(kMeterStation) + "\n"));
    EXPECT_TRUE(polled()) << d.stderrText();
    EXPECT_TRUE(recordsAfter(d.clockSeconds() + 1)) << d.stderrText();
    // A stop: the meters go on while the daemon is down.
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
    steer(520, 520);
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_TRUE(polled()) << d.stderrText();
    EXPECT_TRUE(recordsAfter(d.clockSeconds() + 1)) << d.stderrText();
    // A crash: a rise recorded, then kill -9; the meters go on while the
    // daemon is down, and every path counts that growth once after the
    // start.
    step(640, 640);
    ASSERT_EQ(0, ::kill(pid, SIGKILL));
    int killed = 0;
    ASSERT_TRUE(d.waitExit(pid, 30000, killed));
    steer(900, 900);
    pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_TRUE(polled()) << d.stderrText();
    EXPECT_TRUE(recordsAfter(d.clockSeconds() + 1)) << d.stderrText();

    // Every record of every path after the one it began after (a path on
    // the fly answers one per record of its sources).
    const HttpAnswer all = get("user/records.xml?" + vars + "period=FILE&begin=" + from +
                               "&end=" + compactDateOf(d.clockSeconds() + 3600));
    ASSERT_EQ(200, all.status) << all.body;
    std::set<long long> dates;
    // Each path's first instant: just after its record the check began after.
    std::map<std::string, long long> firstOf;
    std::set<long long> firsts;
    for (const FoundCounterPath& p : paths) {
        firstOf[p.name] = checkedAfter[p.name] + 1;
        firsts.insert(firstOf[p.name]);
        for (const auto& r : pathsRecordValues(all.body, p.name))
            if (r.first > checkedAfter[p.name])
                dates.insert(r.first);
    }
    ASSERT_GE(dates.size(), 3u) << all.body;
    // Up to and with the last record.
    const long long last = *dates.rbegin() + 1;
    // The energy of each path over [its first instant or `begin`, end), one
    // value for the span.
    auto energies = [&](long long begin, long long end) {
        std::map<std::string, double> out;
        for (long long start : begin > 0 ? std::set<long long>{begin} : firsts) {
            const HttpAnswer a = get("user/records.xml?" + vars + "period=ALL&begin=" + compactDateOf(start) +
                                     "&end=" + compactDateOf(end));
            EXPECT_EQ(200, a.status) << a.body;
            for (const FoundCounterPath& p : paths)
                if (begin > 0 || firstOf[p.name] == start)
                    for (const auto& r : pathsRecordValues(a.body, p.name))
                        out[p.name] += r.second;
        }
        return out;
    };
    auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); };
    std::map<std::string, double> whole = energies(0, last);
    std::string faults;
    for (const FoundCounterPath& p : paths) {
        const SteeredCounter& counted = counters[p.source->counter];
        const double due = (p.source->wraps ? counted.growth : counted.rises) * p.source->unitsPerCount;
        if (!same(whole[p.name], due))
            faults += p.name + " [" + compactDateOf(firstOf[p.name]) + ", " + compactDateOf(last) +
                      "): " + std::to_string(whole[p.name]) + " where its meter grew " + std::to_string(due) +
                      "\n";
    }
    for (long long b : dates) {
        if (b <= *firsts.rbegin() || b >= last)
            continue;
        std::map<std::string, double> before = energies(0, b);
        std::map<std::string, double> after = energies(b, last);
        for (const FoundCounterPath& p : paths)
            if (!same(before[p.name] + after[p.name], whole[p.name]))
                faults += p.name + " split at " + compactDateOf(b) + ": " + std::to_string(before[p.name]) +
                          " + " + std::to_string(after[p.name]) + " where the whole is " +
                          std::to_string(whole[p.name]) + "\n";
    }
    // Beside the faults, each record's increment of the paths they name,
    // the one the check began after first.
    for (const FoundCounterPath& p : paths) {
        if (faults.find(p.name + " ") == std::string::npos)
            continue;
        faults += p.name + " by record:";
        for (const auto& r : pathsRecordValues(all.body, p.name))
            if (r.first >= checkedAfter[p.name])
                faults += " " + compactDateOf(r.first).substr(8) + " " + std::to_string(r.second);
        faults += "\n";
    }
    EXPECT_EQ("", faults);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}
