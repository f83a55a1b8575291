#pragma once

// A central server made from the README's chain example (docs/examples/chain)
// over a building server whose meter, pump and gate are Generic Modbus
// devices of the pymodbus slave, beside a BAGIK relay on a serial line
// without its port: what the central server's tests start, and the requests
// they make to either server.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

inline std::string centralReadSource(const std::string& relative) {
    std::ifstream in(std::string(TELVARO_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void centralReplace(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// A Generic Modbus device of station st with VL1 (register 0) and a set
// point SP (register sp) that may be written with function 6.
inline std::string centralDevice(const std::string& id, const std::string& name, int station, int sp) {
    return "<childDevice><id>" + id + "</id><driver>GMODBUS</driver><name>" + name + "</name><stNum>" +
           std::to_string(station) +
           "</stNum><variables>"
           "<variable><id>VL1</id><type>NUMERIC</type><registers>1</registers><initAddress>0</initAddress>"
           "<functionCode>3</functionCode></variable>"
           "<variable><id>SP</id><type>NUMERIC</type><registers>1</registers><initAddress>" +
           std::to_string(sp) +
           "</initAddress><functionCode>3</functionCode><functionWriteCode>6</functionWriteCode>"
           "<wr>READ_WRITE</wr></variable></variables></childDevice>";
}

// The building's application: the meter, a pump (left out with
// withPump false) and a gate on the slave, and the relay.
inline std::string centralBuildingApplication(int slavePort, bool withPump = true) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
           "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
           "<device><id>DemoLine</id><driver>COM_MBTCP</driver><name>Line</name>"
           "<address>127.0.0.1</address><socket>" +
           std::to_string(slavePort) + "</socket><socketCfg>30718</socketCfg><childDevices>" +
           centralDevice("DemoMeter", "Meter", 1, 10) +
           (withPump ? centralDevice("DemoPump", "Pump", 2, 11) : "") +
           centralDevice("DemoGate", "Gate", 3, 12) +
           "</childDevices></device>"
           // A BAGIK relay, whose model lists no status among its variables, on a
           // serial line without its port: the building gives it a status all the
           // same.
           "<device><id>L3</id><driver>COM_RS</driver><name>L3</name><port>6</port>"
           "<baudRate>19200</baudRate><childDevices><childDevice><id>B1</id><driver>BAGIK</driver>"
           "<name>Relay</name><stNum>1</stNum></childDevice></childDevices></device>"
           "</commSystem><deviceGroups><id>All</id><devices>"
           "<device><id>DemoMeter</id></device>" +
           (withPump ? "<device><id>DemoPump</id></device>" : "") +
           "<device><id>DemoGate</id></device><device><id>B1</id></device></devices>"
           "</deviceGroups><viewSetups/><unitSetups/><preferences><authentication>T"
           "</authentication></preferences></main>";
}

// The building: the demo's users and rights (its user demo may see, force
// and set up DemoMeter), and the pump (which demo may force too), the gate
// (which demo may only see) and the relay.
inline void centralWriteBuilding(const DaemonFixture& b, int slavePort) {
    b.root().write("mnt/f1/Cfg/users.xcfg", centralReadSource("demo/mnt/f1/Cfg/users.xcfg"));
    std::string security = centralReadSource("demo/mnt/f1/Cfg/security.xcfg");
    centralReplace(security, "<resource><id>SystemEvents</id>",
                   "<resource><id>DemoPump</id><type>Device</type></resource>"
                   "<resource><id>DemoPump</id><type>DeviceForce</type></resource>"
                   "<resource><id>DemoGate</id><type>Device</type></resource>"
                   "<resource><id>L3</id><type>Device</type></resource>"
                   "<resource><id>B1</id><type>Device</type></resource>"
                   "<resource><id>SystemEvents</id>");
    b.root().write("mnt/f1/Cfg/security.xcfg", security);
    b.root().write("mnt/f1/Cfg/default.xcfg", centralBuildingApplication(slavePort));
}

// The id of the central's second driver of the building, SiteG.
constexpr char kCentralSiteGuid[] = "5173A000-0000-4000-8000-00000000000A";

// The central: the chain example's application and rights on the
// fixture's ports; its user demo (the example's, who may only see the
// building's devices) and an operator op who may also force them, set
// them up and read its reports. With secondDriver, a second driver of the
// same building, SiteG, with an id of its own beside its name (as the
// configuration editor makes them), that registers no listener; op may see
// and force its devices.
inline void centralWriteCentral(const DaemonFixture& a, int buildingPort, bool secondDriver = false) {
    std::string config = centralReadSource("docs/examples/chain/default.xcfg");
    centralReplace(config, "<socket>8080</socket>", "<socket>" + std::to_string(buildingPort) + "</socket>");
    centralReplace(config, "<socket>8081</socket>", "<socket>" + std::to_string(a.port()) + "</socket>");
    if (secondDriver)
        centralReplace(
            config, "</commSystem>",
            std::string("<device><id>") + kCentralSiteGuid +
                "</id><driver>TELVARO</driver><name>SiteG</name><address>127.0.0.1</address><socket>" +
                std::to_string(buildingPort) +
                "</socket><user>demo</user><password>demo</password><automaticVars>T</automaticVars>"
                "</device></commSystem>");
    a.root().write("mnt/f1/Cfg/default.xcfg", config);
    std::string security = centralReadSource("docs/examples/chain/security.xcfg");
    centralReplace(
        security, "</profiles>",
        "<profile><name>Operator</name><resources>"
        "<resource><id>SiteA</id><type>Device</type></resource>"
        "<resource><id>SiteA</id><type>DeviceForce</type></resource>"
        "<resource><id>SiteA</id><type>DeviceConfig</type></resource>"
        "<resource><id>SiteA</id><type>Report</type></resource>" +
            std::string(secondDriver
                            ? std::string("<resource><id>SiteG</id><type>Device</type></resource>"
                                          "<resource><id>SiteG</id><type>DeviceForce</type></resource>"
                                          "<resource><id>") +
                                  kCentralSiteGuid + "</id><type>DeviceForce</type></resource>"
                            : std::string()) +
            "</resources></profile></profiles>");
    centralReplace(security, "</users>",
                   "<user><id>7E57AB1E-0000-4000-8000-000000000001</id><profiles><profile><name>Operator"
                   "</name></profile></profiles></user></users>");
    a.root().write("mnt/f1/Cfg/security.xcfg", security);
    std::string users = centralReadSource("demo/mnt/f1/Cfg/users.xcfg");
    centralReplace(users, "</users>",
                   "<user><id>7E57AB1E-0000-4000-8000-000000000001</id><name>op</name><password>op</password>"
                   "</user></users>");
    a.root().write("mnt/f1/Cfg/users.xcfg", users);
}

// The building's meter with VL1 and SP stored every 900 s under codes 1
// and 2, both values of two decimals; the building's display set-up shows
// SP without decimals, and VL1 with the three its model shows.
inline void centralRecordsChangeBuilding(const DaemonFixture& b) {
    std::string config = b.root().read("mnt/f1/Cfg/default.xcfg");
    centralReplace(config, "<name>Meter</name><stNum>1</stNum>",
                   "<name>Meter</name><stNum>1</stNum><savePeriod>900</savePeriod>");
    centralReplace(config, "<initAddress>0</initAddress><functionCode>3</functionCode></variable>",
                   "<initAddress>0</initAddress><functionCode>3</functionCode><precision>2</precision>"
                   "<save>T</save><varCode>1</varCode></variable>");
    centralReplace(config, "<initAddress>10</initAddress><functionCode>3</functionCode>",
                   "<initAddress>10</initAddress><functionCode>3</functionCode><precision>2</precision>"
                   "<save>T</save><varCode>2</varCode>");
    centralReplace(config, "<unitSetups/>",
                   "<unitSetups><unitSetup><driverId>DemoMeter</driverId><unit><name>SP</name>"
                   "<decimals>0</decimals></unit></unitSetup></unitSetups>");
    b.root().write("mnt/f1/Cfg/default.xcfg", config);
}

// Stores the meter's records (or those of the device of that name) at the
// times (VL1 230.654 + k, SP 17.6 + k) in their month files, of the record
// period (900 s unless told), by the independent writer.
inline void centralRecordsStore(const DaemonFixture& b, const std::vector<XCDateTime>& times,
                                int period = 900, const std::string& name = "Meter") {
    std::map<std::string, std::string> months;
    for (size_t k = 0; k < times.size(); ++k) {
        char file[160];
        std::snprintf(file, sizeof file, "mnt/f1/Data/%04d/%02d/%s %02d-%04d.std", times[k].getYear(),
                      times[k].getMonth(), name.c_str(), times[k].getMonth(), times[k].getYear());
        char record[128];
        std::snprintf(record, sizeof record, "[%lld,[[1,%.3f],[2,%.3f]]]",
                      static_cast<long long>(times[k].toUnixTime()), 230.654 + static_cast<double>(k),
                      17.6 + static_cast<double>(k));
        std::string& records = months[file];
        records += (records.empty() ? "" : ",") + std::string(record);
    }
    for (const auto& month : months) {
        b.root().write(month.first, "");
        const ProgramResult written =
            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/virtual_file.py", "write", b.at(month.first)},
                       "{\"period\": " + std::to_string(period) + ", \"name\": \"" + name +
                           "\", \"records\": [" + month.second + "]}");
        EXPECT_EQ(written.exitCode, 0) << written.output;
    }
}

// Whether a request waits unread at the port: a connection to it holds
// bytes its server has not read (/proc/net/tcp, the server's end).
inline bool centralRequestWaitsAt(int port) {
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        if (!(fields >> slot >> local >> remote >> state >> queues))
            continue;
        const size_t colon = local.find(':');
        const size_t split = queues.find(':');
        if (colon == std::string::npos || split == std::string::npos || state != "01")
            continue;
        if (std::stoi(local.substr(colon + 1), nullptr, 16) == port &&
            std::stoul(queues.substr(split + 1), nullptr, 16) > 0)
            return true;
    }
    return false;
}

// How many times the word is in the text, without overlaps.
inline size_t centralCount(const std::string& text, const std::string& word) {
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

struct CentralAnswer {
    int status = 0;
    std::string body;
};

inline CentralAnswer centralRequest(const DaemonFixture& d, const std::string& user,
                                    const std::string& method, const std::string& request,
                                    const std::string& type = "", const std::string& body = "") {
    std::vector<std::string> argv = {
        "/usr/bin/curl", "-s", "--max-time", "60", "--digest",      "-u", user, "-X",
        method,          "-o", "-",          "-w", "\n%{http_code}"};
    if (!type.empty()) {
        argv.push_back("-H");
        argv.push_back("Content-Type: " + type);
        argv.push_back("--data-binary");
        argv.push_back(body);
    }
    argv.push_back("http://127.0.0.1:" + std::to_string(d.port()) + "/services/" + request);
    const ProgramResult r = runProgram(argv, std::string(), 90000);
    CentralAnswer out;
    const size_t cut = r.output.rfind('\n');
    if (cut != std::string::npos) {
        out.status = std::atoi(r.output.c_str() + cut + 1);
        out.body = r.output.substr(0, cut);
    }
    return out;
}

// The slave (stations 1 to 3, its requests logged in the building's
// "slave.log"), the building and the central, started in that order.
struct CentralChain {
    DaemonFixture building;
    DaemonFixture central;
    std::unique_ptr<PeerProcess> slave;
    int slavePort = 0;
    pid_t buildingPid = -1;
    pid_t centralPid = -1;
    // The central's second driver of the building (centralWriteCentral).
    bool secondDriver = false;
    // Changes the building's files before it starts (none when empty).
    std::function<void(const DaemonFixture&)> changeBuilding;
    // Changes the central's files before it starts (none when empty).
    std::function<void(const DaemonFixture&)> changeCentral;
    // Runs once the building answers, before the central starts (none when
    // empty): what the building does first, that the central finds there
    // at its first copy. False fails the start.
    std::function<bool(const DaemonFixture&)> beforeCentral;
    // The slave steered over its control port (set before start).
    bool withControl = false;
    std::unique_ptr<SlaveControl> control;

    std::string slaveLog() const { return building.at("slave.log"); }

    // Starts the three; false (after a test failure that says why) when one
    // does not start.
    bool start() {
        std::vector<std::string> argv = {
            "/usr/bin/python3", modbusSlaveScript(), "--tcp", "--station", "2", "--station", "3", "--log",
            slaveLog()};
        if (withControl)
            argv.push_back("--control");
        slave.reset(new PeerProcess(argv));
        const std::string first = slave->readLine(60000);
        if (first.rfind("PORT ", 0) != 0) {
            ADD_FAILURE() << first << slave->errorOutput();
            return false;
        }
        slavePort = std::stoi(first.substr(5));
        if (withControl) {
            const std::string line = slave->readLine(60000);
            if (line.rfind("CONTROL ", 0) != 0) {
                ADD_FAILURE() << line << slave->errorOutput();
                return false;
            }
            control.reset(new SlaveControl(std::stoi(line.substr(8))));
        }
        centralWriteBuilding(building, slavePort);
        if (changeBuilding)
            changeBuilding(building);
        centralWriteCentral(central, building.port(), secondDriver);
        if (changeCentral)
            changeCentral(central);
        buildingPid = building.startServing();
        if (!building.waitForHttp(DaemonFixture::kStartMs)) {
            ADD_FAILURE() << building.stderrText();
            return false;
        }
        if (beforeCentral && !beforeCentral(building))
            return false;
        centralPid = central.startServing();
        if (!central.waitForHttp(DaemonFixture::kStartMs)) {
            ADD_FAILURE() << central.stderrText();
            return false;
        }
        return true;
    }
};

// A long copy: the building's meter holds 59 days of quarter-hour records
// when the central starts, at a record period of 10 s (so that many of the
// copy's windows find none), both servers on the mid-month clock.
inline void centralLongHistory(CentralChain& chain) {
    chain.building.runOnClock(kMidMonthClock);
    chain.central.runOnClock(kMidMonthClock);
    XCDateTime last = chain.building.clockNow();
    last.truncateToPeriod(XCTimeSpan(0, 1, 0, 0, 0, 0));
    last -= XCTimeSpan(0, 1, 0, 0, 0, 0);
    std::vector<XCDateTime> times;
    for (XCDateTime t = last - XCTimeSpan(59, 0, 0, 0, 0, 0); !(last < t); t += XCTimeSpan(0, 0, 15, 0, 0, 0))
        times.push_back(t);
    chain.changeBuilding = [times](const DaemonFixture& b) {
        centralRecordsChangeBuilding(b);
        std::string config = b.root().read("mnt/f1/Cfg/default.xcfg");
        centralReplace(config, "<savePeriod>900</savePeriod>", "<savePeriod>10</savePeriod>");
        b.root().write("mnt/f1/Cfg/default.xcfg", config);
        centralRecordsStore(b, times, 10);
    };
}
