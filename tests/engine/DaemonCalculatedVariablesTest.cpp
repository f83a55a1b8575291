// The daemon runs a calculated-variables group over a Generic Modbus device
// polled from the pymodbus slave and over the system variables, writes its
// periodic records, and keeps a remembered forced value across SIGTERM and
// a restart. The records are read back by the independent reader and, once
// the daemon has stopped, through the group's history. A device out of
// reach (the slave silent or stopped) answers "-" as a formula that cannot
// work does, and a stored group over it stores its empty value.

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <regex>
#include <signal.h>
#include <string>
#include <vector>

#include "datafiles/recordsets/LoggerDataRecord.h"
#include "datafiles/recordsets/LoggerDataRecordList.h"
#include "datafiles/recordsets/XCLoggerData.h"
#include "datafiles/recordsets/XCLoggerInfo.h"
#include "drivers/framework/DriverSettings.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "formulas/virtual/XCDriverVirtualCalculatedVariables.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/XCHostPath.h"
#include "support/CompactDateSeconds.h"
#include "support/HttpProbe.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/TestText.h"
#include "support/WaitUntil.h"

namespace {

const char kCalGroupXml[] =
    "<variablesGroup><id>G1</id><name>Plant</name><save>T</save>"
    "<savePeriod>1</savePeriod><variables>"
    "<variable><name>Twice</name><value>[Meter.V]*2</value><stdCode>1</stdCode></variable>"
    "<variable><name>Set</name><value>3</value><isForced>T</isForced>"
    "<rememberLastValue>T</rememberLastValue><id>S1</id><stdCode>2</stdCode></variable>"
    "<variable><name>Sys</name><value>[R$SYS.NEVE]+5</value><stdCode>3</stdCode>"
    "</variable></variables></variablesGroup>";

class CalDaemonSettings : public DriverSettings {
public:
    XCWString getCfgPath() const override { return m_cfg; }
    XCWString getDataPath() const override { return m_data; }
    int isParkingProduct() const override { return 0; }
    bool isLocalProduct() const override { return false; }
    ParkingSettings getParkingSettings() const override { return m_parking; }
    void setParkingSettings(const ParkingSettings& settings) override { m_parking = settings; }
    XCWString getDriverDisplayNameByType(const XCWString& name) const override { return name; }
    const XmlNode* findDeviceNode(const XCWString&) const override { return nullptr; }

    XCWString m_cfg{L"/mnt/f1/Cfg/"};
    XCWString m_data{L"/mnt/f1/Data/"};
    ParkingSettings m_parking;
};

// The slave on Modbus/TCP with the extra arguments; its port, or -1.
int startCalSlave(std::unique_ptr<PeerProcess>& peer, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--tcp"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    peer.reset(new PeerProcess(argv));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

void writeCalApplication(const DaemonFixture& d, int port) {
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_MBTCP</driver><name>Line</name>"
                   "<address>127.0.0.1</address><socket>" +
                       std::to_string(port) +
                       "</socket><socketCfg>30718</socketCfg><childDevices><childDevice><id>D1</id>"
                       "<driver>GMODBUS</driver><name>Meter</name><stNum>1</stNum><variables>"
                       "<variable><id>V</id><type>NUMERIC</type><registers>1</registers>"
                       "<initAddress>20</initAddress></variable>"
                       "</variables></childDevice></childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    d.root().write("mnt/f1/Cfg/default.xcal",
                   std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><main>") + kCalGroupXml +
                       "</main>");
    // The value a user forced before the last stop.
    d.root().write("mnt/f1/Cfg/G1.xcal.xaux",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><forceVariable>"
                   "<id>S1</id><lastValue>7.250000</lastValue></forceVariable></main>");
}

// The relative path of the group's data file of this month by the daemons'
// clock (set mid-month, so that the test's records all go to it).
std::string calMonthFile(const DaemonFixture& d, const std::string& group = "Plant") {
    const XCDateTime now = d.clockNow();
    char name[128];
    std::snprintf(name, sizeof name, "mnt/f1/Data/%04d/%02d/R$CAL_%s %02d-%04d.std", now.getYear(),
                  now.getMonth(), group.c_str(), now.getMonth(), now.getYear());
    return name;
}

// The record lines of the independent reader's dump; empty while the file
// is missing.
std::vector<std::string> calRecords(const DaemonFixture& d, const std::string& relative) {
    std::vector<std::string> lines;
    if (!d.root().exists(relative))
        return lines;
    const ProgramResult result =
        runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "dump", d.at(relative)});
    size_t start = 0;
    while (start < result.output.size()) {
        size_t end = result.output.find('\n', start);
        if (end == std::string::npos)
            end = result.output.size();
        const std::string line = result.output.substr(start, end - start);
        if (line.rfind("record ", 0) == 0)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Runs the reader again only when the file's size changed since the last
// read, so that a wait of a minute or two does not run it hundreds of times.
void refreshCalRecords(const DaemonFixture& d, const std::string& relative, long long& seenSize,
                       std::vector<std::string>& records) {
    struct stat st;
    const long long size = ::stat(d.at(relative).c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    if (size == seenSize)
        return;
    seenSize = size;
    records = calRecords(d, relative);
}

const int kCalCeilingMs = 120000;
// The slave's register 20 holds 0x1000 + 20.
const char kCalMeterValue[] = "4116.000000";

// A values request of the user or HTML5 service; the body.
std::string calGet(const DaemonFixture& d, const std::string& request) {
    return runProgram({"/usr/bin/curl", "-s", "-g", "--max-time", "60",
                       "http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request},
                      std::string(), 90000)
        .output;
}

// The value of one variable in a values answer, XML or JSON (the
// "textValue" of a text); "<missing>" when the answer does not list it.
std::string calValueIn(const std::string& answer, const std::string& id, bool json) {
    std::string out;
    if (json) {
        const ProgramResult r = runProgram(
            {"/usr/bin/jq", "-r",
             "[.values.variable] | flatten | .[] | select(.id == \"" + id + "\") | (.value // .textValue)"},
            answer);
        out = r.exitCode == 0 ? r.output : "<no JSON>";
    } else {
        out = daemonXpath(answer, "string(//variable[id='" + id + "']/value)");
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out.empty() ? "<missing>" : out;
}

// The live value of one variable (its name as a URL writes it).
std::string calLiveValue(const DaemonFixture& d, const std::string& variable) {
    std::string id = variable;
    if (id.compare(0, 4, "R%24") == 0)
        id = "R$" + id.substr(4);
    return calValueIn(calGet(d, "user/values.xml?var=" + variable), id, false);
}

std::string calJoined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

} // namespace

TEST(DaemonCalculatedVariables, GroupRecordsEveryMinuteAndKeepsForcedValuesAcrossARestart) {
    DaemonFixture d;
    d.runOnClock(kMidMonthClock);
    std::unique_ptr<PeerProcess> slave;
    const int port = startCalSlave(slave);
    ASSERT_GT(port, 0);
    writeCalApplication(d, port);
    const std::string file = calMonthFile(d);

    // Register 20 holds 0x1000 + 20 = 4116; NEVE is the number of events, 0.
    const std::string expected = " 1=8232.0 2=7.25 3=5.0";
    pid_t pid = d.startServing();
    std::vector<std::string> records;
    long long seenSize = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            refreshCalRecords(d, file, seenSize, records);
            return !records.empty() && records.back().find(expected) != std::string::npos;
        },
        150000))
        << (records.empty() ? std::string("no record") : records.back()) << "\n"
        << d.stderrText();
    ASSERT_EQ(0, d.stop(pid)) << d.stderrText();
    EXPECT_EQ(std::string::npos, d.stderrText().find("XCDriverVirtualCalculatedVariables")) << d.stderrText();
    EXPECT_NE(std::string::npos,
              d.root().read("mnt/f1/Cfg/G1.xcal.xaux").find("<lastValue>7.250000</lastValue>"));
    const size_t before = calRecords(d, file).size();
    // Records a minute apart, dated at the minute.
    for (const std::string& record : calRecords(d, file)) {
        const double date = std::stod(record.substr(record.find(' ', record.find(' ', 7) + 1) + 1));
        EXPECT_EQ(0, static_cast<long long>(date) % 60) << record;
    }

    // The restart runs with a 6 s period so that its first record comes
    // soon; the remembered value is the group's, whatever its period.
    std::string quicker =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><main>") + kCalGroupXml + "</main>";
    quicker.replace(quicker.find("<savePeriod>1<"), 14, "<savePeriod>0.1<");
    d.root().write("mnt/f1/Cfg/default.xcal", quicker);

    pid = d.startServing();
    seenSize = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            refreshCalRecords(d, file, seenSize, records);
            return records.size() > before && records.back().find(expected) != std::string::npos;
        },
        150000))
        << (records.empty() ? std::string("no record") : records.back()) << "\n"
        << d.stderrText();
    ASSERT_EQ(0, d.stop(pid)) << d.stderrText();

    // The daemon's files read through the group's history in this process.
    XCHostPath::setRoot(d.root().path());
    {
        CalDaemonSettings settings;
        XmlDocument document;
        ASSERT_TRUE(document.parse(kCalGroupXml));
        XCDriverVirtualCalculatedVariables group;
        ASSERT_TRUE(group.LoadCfg(document.getRoot()));
        group.registerName();
        XCLoggerInfo info;
        info.addVariable(XCWString(L"R$CAL_Plant.Twice"));
        info.addVariable(XCWString(L"R$CAL_Plant.Set"));
        XCLoggerData data;
        data.setInfo(info);
        XCDateTime to = d.clockNow();
        to += XCTimeSpan(0, 0, 2, 0, 0, 0);
        const XCDateTime from = to - XCTimeSpan(0, 0, 20, 0, 0, 0);
        EXPECT_TRUE(data.setPeriod(from, to));
        LoggerDataRecordList* rows = data.recordsForPeriod(XCTimeSpan());
        ASSERT_NE(rows, nullptr);
        // Every row holds the device's value; the forced value is 7.25 in
        // the latest row (the first period after a start also averages the
        // configured first value 3 in).
        size_t complete = 0;
        double lastSet = 0.0;
        for (LoggerDataRecord& row : *rows) {
            const LoggerDataRecord::Cell* twice = row.cell(0);
            const LoggerDataRecord::Cell* set = row.cell(1);
            if (twice != nullptr && twice->isSet && set != nullptr && set->isSet) {
                EXPECT_EQ(8232.0, twice->value.getDouble());
                EXPECT_GT(set->value.getDouble(), 3.0);
                EXPECT_LE(set->value.getDouble(), 7.25);
                lastSet = set->value.getDouble();
                ++complete;
            }
        }
        EXPECT_GE(complete, 2u) << rows->size() << " rows";
        EXPECT_EQ(7.25, lastSet);
    }
    XCHostPath::resetRoot();
}

// Formulas that cannot work, two of them counters: each is named in one
// line of the daemon's error output at the start and again at a reload,
// answers no value, and its stored records hold none; a working formula
// of the same group stores its value. A variable written without its
// square brackets and an unknown function are named with that mistake. A
// discriminator's conditions (one without a formula) and an event's that
// cannot work are named so too.
TEST(DaemonCalculatedVariables, FormulasThatCannotWorkAreNamedAndStoreNoValue) {
    DaemonFixture d;
    d.runOnClock(kMidMonthClock);
    std::unique_ptr<PeerProcess> slave;
    const int port = startCalSlave(slave);
    ASSERT_GT(port, 0);
    writeCalApplication(d, port);
    d.root().write("mnt/f1/Cfg/default.xcal",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><variablesGroup><id>Site</id>"
                   "<name>Site</name><save>T</save><savePeriod>0.1</savePeriod><variables>"
                   "<variable><name>W</name><value>[Meter.V]*2</value><stdCode>1</stdCode></variable>"
                   "<variable><name>TYPO</name><value>[Meter.VX]</value><isCounter>T</isCounter>"
                   "<stdCode>2</stdCode></variable>"
                   "<variable><name>BAD</name><value>[Meter.V]*/2</value><isCounter>T</isCounter>"
                   "<stdCode>3</stdCode></variable>"
                   "<variable><name>NC</name><value>[Meter.V]*/2</value><stdCode>4</stdCode></variable>"
                   "<variable><name>DOT</name><value>Meter.V*2</value><stdCode>5</stdCode></variable>"
                   "<variable><name>FN</name><value>sqrtt([Meter.V])</value><stdCode>6</stdCode></variable>"
                   "</variables></variablesGroup></main>");
    // A discriminator condition and an event condition that cannot work
    // either, read at the same load.
    d.root().write("mnt/f1/Cfg/DI7.Cond.xdct",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><discriminator><id>DI7</id><name>Cond</name>"
                   "<type>CONDITIONS</type><conditions><condition><id>1</id><name>High</name>"
                   "<exp>[Meter.VX]&gt;1</exp></condition><condition><id>2</id><name>Blank</name><exp/>"
                   "</condition></conditions></discriminator>");
    d.root().write("mnt/f1/Cfg/default.xeve",
                   "<main><eventsGroups/><events><event><id>0F0F0F0F-1111-2222-3333-444455556666</id>"
                   "<name>Over</name><condition>[Meter.V]&gt;&gt;20</condition></event></events></main>");
    const std::string head = "/mnt/f1/Cfg/default.xcal: calculated variables group 'R$CAL_Site', variable '";
    const std::string lines[] = {
        head + "TYPO': formula '[Meter.VX]' cannot work: no device has the variable 'Meter.VX'; the variable "
               "has no value\n",
        head + "BAD': formula '[Meter.V]*/2' cannot work: its syntax breaks at character 11, at '/2'; the "
               "variable has no value\n",
        head + "NC': formula '[Meter.V]*/2' cannot work: its syntax breaks at character 11, at '/2'; the "
               "variable has no value\n",
        "/mnt/f1/Cfg/DI7.Cond.xdct: discriminator 'R$DISC_Cond', condition 'High': formula '[Meter.VX]>1' "
        "cannot work: no device has the variable 'Meter.VX'; the condition has no state\n",
        "/mnt/f1/Cfg/default.xeve: event 'Over', condition: formula '[Meter.V]>>20' cannot work: its syntax "
        "breaks at character 11, at '>20'; the event is not loaded\n",
        head +
            "DOT': formula 'Meter.V*2' cannot work: its syntax breaks at character 6, at '.V*2': a variable "
            "is written in square brackets, '[Meter.V]'; the variable has no value\n",
        head +
            "FN': formula 'sqrtt([Meter.V])' cannot work: its syntax breaks at character 6, at "
            "'([Meter.V])': 'sqrtt' is no function the formula language knows; the variable has no value\n",
        "/mnt/f1/Cfg/DI7.Cond.xdct: discriminator 'R$DISC_Cond', condition 'Blank': formula '' cannot work: "
        "it is empty; the condition has no state\n",
    };
    const std::string file = calMonthFile(d, "Site");

    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    std::vector<std::string> records;
    long long seenSize = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            refreshCalRecords(d, file, seenSize, records);
            return !records.empty() && records.back().find(" 1=8232.0") != std::string::npos;
        },
        120000))
        << d.stderrText();
    for (const std::string& record : records)
        for (const char* missing : {" 2=", " 3=", " 4=", " 5=", " 6="})
            EXPECT_EQ(std::string::npos, record.find(missing)) << record;
    const std::string values =
        runProgram(
            {"/usr/bin/curl", "-s", "--max-time", "60",
             "http://127.0.0.1:" + std::to_string(d.port()) +
                 "/services/user/values.xml?var=R%24CAL_Site.TYPO&var=R%24CAL_Site.BAD&var=R%24CAL_Site.NC"},
            std::string(), 90000)
            .output;
    for (const char* name : {"TYPO", "BAD", "NC"})
        EXPECT_NE(std::string::npos,
                  values.find(std::string("<id>R$CAL_Site.") + name + "</id><value>-</value>"))
            << values;
    for (const std::string& line : lines)
        EXPECT_EQ(1u, occurrences(d.stderrText(), line)) << d.stderrText();

    ASSERT_EQ(0, ::kill(pid, SIGUSR1));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string text = d.stderrText();
            bool all = occurrences(text, "Configuration reloaded") == 1;
            for (const std::string& line : lines)
                all = all && occurrences(text, line) == 2;
            return all;
        },
        60000))
        << d.stderrText();
    ASSERT_EQ(0, d.stop(pid)) << d.stderrText();
    const std::string err = d.stderrText();
    for (const std::string& line : lines)
        EXPECT_EQ(2u, occurrences(err, line)) << err;
    // The group's and the event's come with the reload's own work; the
    // discriminator's at its first tick after it.
    for (const std::string& line : {lines[0], lines[1], lines[2], lines[4], lines[5], lines[6]})
        EXPECT_LT(err.rfind(line), err.find("Configuration reloaded")) << line << "\n" << err;
    EXPECT_EQ(std::string::npos, err.find("variable 'W'")) << err;
}

// Every values request, by device and by variable, in XML and in JSON, of
// the user and HTML5 services, answers "-" for a timed-out device's value,
// for a formula over it, for a formula that cannot work and for a cycle of
// formulas; the device's status and last reading time stay values.
TEST(DaemonOutOfReachValues, EveryValuesAnswerWritesADashForNoValue) {
    DaemonFixture d;
    std::unique_ptr<PeerProcess> slave;
    const int port = startCalSlave(slave, {"--control"});
    ASSERT_GT(port, 0);
    const std::string controlLine = slave->readLine(60000);
    ASSERT_EQ(0u, controlLine.rfind("CONTROL ", 0)) << slave->errorOutput();
    SlaveControl control(std::stoi(controlLine.substr(8)));
    writeCalApplication(d, port);
    d.root().write(
        "mnt/f1/Cfg/default.xcal",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><variablesGroup><id>Site</id><name>Site</name>"
        "<save>F</save><variables>"
        "<variable><name>W</name><value>[Meter.V]*2</value></variable>"
        "<variable><name>TYPO</name><value>[Meter.VX]</value></variable>"
        "<variable><name>CA</name><value>[R$CAL_Site.CB]+1</value></variable>"
        "<variable><name>CB</name><value>[R$CAL_Site.CA]+1</value></variable>"
        "</variables></variablesGroup></main>");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    EXPECT_TRUE(waitUntil([&] { return calLiveValue(d, "R%24CAL_Site.W") == "8232.000000"; }, kCalCeilingMs))
        << calGet(d, "user/values.xml?id=Site");

    ASSERT_EQ("OK", control.send("silent 1\n"));
    EXPECT_TRUE(waitUntil([&] { return calLiveValue(d, "Meter.STATUS") == "34.000000"; }, kCalCeilingMs))
        << calGet(d, "user/values.xml?id=Meter");
    // The group's thread sees the device's lost value within its next rounds.
    EXPECT_TRUE(waitUntil([&] { return calLiveValue(d, "R%24CAL_Site.W") == "-"; }, kCalCeilingMs))
        << calGet(d, "user/values.xml?id=Site");

    const char* const services[] = {"user/values.xml", "user/values.json", "html5Api/values.json"};
    const struct {
        const char* query;
        const char* id;
        const char* expected; // null: a value, not "-"
    } cells[] = {
        {"id=Meter", "Meter.V", "-"},
        {"var=Meter.V", "Meter.V", "-"},
        {"id=Meter", "Meter.STATUS", "34.000000"},
        {"var=Meter.STATUS", "Meter.STATUS", "34.000000"},
        {"id=Meter", "Meter.VDTTM", nullptr},
        {"id=Site", "R$CAL_Site.W", "-"},
        {"var=R%24CAL_Site.W", "R$CAL_Site.W", "-"},
        {"id=Site", "R$CAL_Site.TYPO", "-"},
        {"var=R%24CAL_Site.TYPO", "R$CAL_Site.TYPO", "-"},
        {"id=Site", "R$CAL_Site.CA", "-"},
        {"var=R%24CAL_Site.CB", "R$CAL_Site.CB", "-"},
    };
    for (const char* service : services) {
        const bool json = std::string(service).find(".json") != std::string::npos;
        for (const auto& cell : cells) {
            const std::string request = std::string(service) + "?" + cell.query;
            const std::string answer = calGet(d, request);
            const std::string value = calValueIn(answer, cell.id, json);
            if (cell.expected != nullptr) {
                EXPECT_EQ(cell.expected, value) << request << "\n" << answer;
            } else {
                EXPECT_NE("-", value) << request << "\n" << answer;
                EXPECT_NE("<missing>", value) << request << "\n" << answer;
            }
        }
    }

    // The device's next reading brings its value back, and the formula's.
    ASSERT_EQ("OK", control.send("answer 1\n"));
    EXPECT_TRUE(waitUntil([&] { return calLiveValue(d, "R%24CAL_Site.W") == "8232.000000"; }, kCalCeilingMs))
        << calGet(d, "user/values.xml?id=Site");
    for (const char* service : services)
        EXPECT_EQ(kCalMeterValue, calValueIn(calGet(d, std::string(service) + "?id=Meter"), "Meter.V",
                                             std::string(service).find(".json") != std::string::npos))
            << service;
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

// A Modbus/TCP device whose slave is stopped: its line cannot be used
// (status 18), its value answers "-", and a stored group over it stores
// for the outage what its configuration says of a period without samples:
// the empty value 0 for P, no value for Q (evaluateEmptyValue F). The
// slave started again on its port brings the values back.
TEST(DaemonOutOfReachValues, AStoppedSlaveLeavesNoValueAndTheStoredGroupItsEmptyValue) {
    DaemonFixture d;
    d.runOnClock(kMidMonthClock);
    std::unique_ptr<PeerProcess> slave;
    const int port = startCalSlave(slave);
    ASSERT_GT(port, 0);
    writeCalApplication(d, port);
    d.root().write(
        "mnt/f1/Cfg/default.xcal",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><variablesGroup><id>Six</id><name>Six</name>"
        "<save>T</save><savePeriod>0.1</savePeriod><variables>"
        "<variable><name>P</name><value>[Meter.V]</value><stdCode>1</stdCode></variable>"
        "<variable><name>Q</name><value>[Meter.V]</value><evaluateEmptyValue>F"
        "</evaluateEmptyValue><stdCode>2</stdCode></variable>"
        "</variables></variablesGroup></main>");
    const std::string sixFile = calMonthFile(d, "Six");
    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    std::vector<std::string> records;
    // Waits for a last record that holds the meter's value in P and Q.
    const auto measuredRecordComes = [&] {
        return waitUntil(
            [&] {
                records = calRecords(d, sixFile);
                return !records.empty() &&
                       (records.back() + " ").find(" 1=4116.0 2=4116.0 ") != std::string::npos;
            },
            kCalCeilingMs);
    };
    EXPECT_TRUE(measuredRecordComes()) << calJoined(records) << d.stderrText();

    slave->stop();
    EXPECT_TRUE(waitUntil([&] { return calLiveValue(d, "Meter.STATUS") == "18.000000"; }, kCalCeilingMs))
        << calGet(d, "user/values.xml?id=Meter");
    // The records until then may hold the last samples; the second period
    // after it lies wholly in the outage.
    const size_t before = calRecords(d, sixFile).size();
    EXPECT_TRUE(waitUntil([&] { return calRecords(d, sixFile).size() >= before + 3; }, kCalCeilingMs))
        << calJoined(calRecords(d, sixFile));
    EXPECT_EQ("-", calLiveValue(d, "Meter.V"));
    EXPECT_EQ("-", calLiveValue(d, "R%24CAL_Six.P"));
    EXPECT_EQ("-", calLiveValue(d, "R%24CAL_Six.Q"));
    EXPECT_NE("-", calLiveValue(d, "Meter.VDTTM"));
    EXPECT_EQ("18.000000", calLiveValue(d, "Meter.STATUS"));
    records = calRecords(d, sixFile);
    for (size_t i = before + 1; i < records.size(); ++i) {
        EXPECT_NE(std::string::npos, (records[i] + " ").find(" 1=0.0 ")) << records[i];
        EXPECT_EQ(std::string::npos, records[i].find(" 2=")) << records[i];
    }

    // The meter is back on the same port: its value and the group's return.
    ASSERT_EQ(port, startCalSlave(slave, {"--port", std::to_string(port)}));
    EXPECT_TRUE(waitUntil([&] { return calLiveValue(d, "R%24CAL_Six.Q") == kCalMeterValue; }, kCalCeilingMs))
        << calGet(d, "user/values.xml?id=Meter");
    EXPECT_EQ(kCalMeterValue, calLiveValue(d, "Meter.V"));
    EXPECT_TRUE(measuredRecordComes()) << calJoined(records);
    EXPECT_EQ(0, d.stop(pid)) << d.stderrText();
}

namespace {

// The stored dates (Unix seconds) of the records of the independent
// reader's dump lines.
std::vector<long long> calStoredDates(const std::vector<std::string>& records) {
    std::vector<long long> dates;
    for (const std::string& record : records)
        dates.push_back(
            static_cast<long long>(std::stod(record.substr(record.find(' ', record.find(' ', 7) + 1) + 1))));
    return dates;
}

// The rows of one variable in a records answer: date (seconds) and value.
std::map<long long, std::string> calAnsweredRows(const std::string& body, const std::string& variable) {
    std::map<long long, std::string> out;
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
                out[compactDateSeconds(when[1])] = (*f)[2];
    }
    return out;
}

// Groups of a 6 s and a 90 s period: the records each stored, read back
// by the independent reader, are answered by the records service as
// stored (period FILE) each at the start of its period, its stored date
// less the period, none left out and none made up. The 90 s group's
// month file holds records of earlier periods (written by the independent
// writer) besides the daemon's own, so that its answer has several rows.
TEST(DaemonCalculatedVariables, RecordsOfAnyPeriodAreAnsweredAtTheirStoredDates) {
    DaemonFixture d;
    d.runOnClock(kMidMonthClock);
    std::unique_ptr<PeerProcess> slave;
    const int port = startCalSlave(slave);
    ASSERT_GT(port, 0);
    writeCalApplication(d, port);
    d.root().write("mnt/f1/Cfg/default.xcal",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main>"
                   "<variablesGroup><id>G6</id><name>Six</name><save>T</save><savePeriod>0.1</savePeriod>"
                   "<variables><variable><name>P</name><value>[Meter.V]*2</value><stdCode>1</stdCode>"
                   "</variable></variables></variablesGroup>"
                   "<variablesGroup><id>G90</id><name>Ninety</name><save>T</save><savePeriod>1.5</savePeriod>"
                   "<variables><variable><name>P</name><value>[Meter.V]*2</value><stdCode>1</stdCode>"
                   "</variable></variables></variablesGroup></main>");
    const XCDateTime now = d.clockNow();
    const std::string six = calMonthFile(d, "Six");
    const std::string ninety = calMonthFile(d, "Ninety");
    // Earlier records of the 90 s group, on its grid, in this month.
    const long long started = static_cast<long long>(now.toUnixSeconds());
    const long long monthStart =
        static_cast<long long>(XCDateTime(now.getYear(), now.getMonth(), 1, 0, 0, 0, 0, 0).toUnixSeconds());
    std::string earlier;
    for (long long end = (started / 90 - 4) * 90; end <= (started / 90 - 1) * 90; end += 90)
        if (end > monthStart)
            earlier += (earlier.empty() ? "[" : ", [") + std::to_string(end) + ".0, [[1, 2.5]]]";
    d.root().write(ninety, "");
    const ProgramResult written = runProgram(
        {"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "write", d.at(ninety)},
        "{\"format\": \"1.0\", \"period\": 90, \"name\": \"R$CAL_Ninety\", \"records\": [" + earlier + "]}");
    ASSERT_EQ(0, written.exitCode) << written.output;
    const size_t earlierCount = calRecords(d, ninety).size();

    const pid_t pid = d.startServing();
    ASSERT_TRUE(d.waitForHttp(DaemonFixture::kStartMs)) << d.stderrText();
    // Until the 90 s group has stored a record of its own and the 6 s group
    // several.
    std::vector<std::string> sixRecords, ninetyRecords;
    long long sixSize = -1, ninetySize = -1;
    EXPECT_TRUE(waitUntil(
        [&] {
            refreshCalRecords(d, six, sixSize, sixRecords);
            refreshCalRecords(d, ninety, ninetySize, ninetyRecords);
            return sixRecords.size() >= 6 && ninetyRecords.size() > earlierCount;
        },
        240000))
        << sixRecords.size() << " and " << ninetyRecords.size() << " records\n"
        << d.stderrText();
    const std::vector<long long> sixStored = calStoredDates(calRecords(d, six));
    const std::vector<long long> ninetyStored = calStoredDates(calRecords(d, ninety));
    // Each group's records asked for up to its last record read: a record
    // stored after the read closes a later period, whose row lies at or
    // after that end.
    const struct {
        const char* variable;
        int seconds;
        const std::vector<long long>& stored;
    } groups[] = {{"R$CAL_Six.P", 6, sixStored}, {"R$CAL_Ninety.P", 90, ninetyStored}};
    std::vector<HttpAnswer> answers;
    for (const auto& group : groups) {
        ASSERT_FALSE(group.stored.empty()) << group.variable;
        answers.push_back(
            curlAnswer({"--max-time", "60", "--digest"},
                       "http://127.0.0.1:" + std::to_string(d.port()) +
                           "/services/user/records.xml?var=" + std::string("R%24") + (group.variable + 2) +
                           "&period=FILE&begin=" + compactDateOf(group.stored.front() - group.seconds) +
                           "&end=" + compactDateOf(group.stored.back())));
    }
    ASSERT_EQ(0, d.stop(pid)) << d.stderrText();

    for (size_t g = 0; g < answers.size(); ++g) {
        const auto& group = groups[g];
        ASSERT_EQ(200, answers[g].status) << answers[g].body;
        std::vector<long long> expected;
        for (long long stored : group.stored) {
            EXPECT_EQ(0, stored % group.seconds) << group.variable << " stored at " << stored;
            expected.push_back(stored - group.seconds);
        }
        std::vector<long long> answered;
        for (const auto& row : calAnsweredRows(answers[g].body, group.variable))
            answered.push_back(row.first);
        EXPECT_EQ(expected, answered) << group.variable << "\n" << answers[g].body;
    }
}

} // namespace
