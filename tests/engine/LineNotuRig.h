#pragma once

// The peers of a daemon with LINENOTU gateways: the NOTU peer plays the
// gateway's REST interface, one pymodbus Modbus/TCP slave the modules on its
// RS-485 line (station 2 a GIMAN, 3 a TEZUX), and the application names
// them.

#include <memory>
#include <string>
#include <vector>

#include "../drivers/io_modules/RSLineModuleFixtures.h"
#include "../drivers/lines/ConverterPeers.h"
#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "engine/DaemonHttpSupport.h"
#include "support/WaitUntil.h"

constexpr const char* kLineNotuPassword = "n0tu-pass";

// The gateway element: the REST set-up port, the slave's port for both the
// line of modules (whose element has no cadence) and the socket line, and
// what a test changes.
struct LineNotuGateway {
    std::string id = "GW";
    std::string type = "ModbusTCP";
    bool withLine = true;
    bool withRs = true;
};

inline std::string lineNotuElement(const LineNotuGateway& g, int slavePort, int restPort) {
    const std::string slave = std::to_string(slavePort);
    std::string out = "<device><id>" + g.id + "</id><driver>LINENOTU</driver><name>" + g.id +
                      "</name><stNum>7</stNum><address>127.0.0.1</address><socketCfg>" +
                      std::to_string(restPort) + "</socketCfg><type>" + g.type + "</type><user>admin</user>" +
                      "<password>" + kLineNotuPassword + "</password>";
    if (g.withLine)
        out += "<connectionLine><id>" + g.id + "L</id><name>" + g.id +
               "_LINE</name><address>127.0.0.1</address><socket>" + slave +
               "</socket><timeOut>3000</timeOut><savePeriod>900</savePeriod></connectionLine>";
    if (g.withRs)
        out += "<connectionRS><address>127.0.0.1</address><socket>" + slave + "</socket></connectionRS>";
    return out + "</device>";
}

inline void writeLineNotuApplication(const DaemonFixture& d, const std::vector<LineNotuGateway>& gateways,
                                     int slavePort, int restPort) {
    std::string devices;
    for (const LineNotuGateway& g : gateways)
        devices += lineNotuElement(g, slavePort, restPort);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       devices +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    daemonWriteEngineWithUser(d);
    d.root().write("usr/share/telvaro/driverJson/RSLINEGIMAN.json", rsmodules::gimanDescription());
    d.root().write("usr/share/telvaro/driverJson/RSLINETEZUX.json", rsmodules::tezuxDescription());
}

// The module stations of the gateway's bus, logging per station: station 2
// answers as a GIMAN (561), 3 as a TEZUX (563).
inline int startLineNotuModules(const DaemonFixture& d, std::unique_ptr<PeerProcess>& slave) {
    std::vector<std::string> args = {"--tcp", "--log", d.at("requests.log"), "--log-stations"};
    const int codes[] = {561, 563};
    for (int station = 2; station <= 3; ++station) {
        args.insert(args.end(), {"--station", std::to_string(station)});
        for (const std::string& a : rsmodules::moduleStation(station, codes[station - 2]))
            args.push_back(a);
    }
    args.insert(args.end(), {"--registers", "2:100=0,11,0,12"});
    // Stations 4 to 9 answer a code no module has, so that the discovery
    // ends without waiting for silent stations.
    for (int station = 4; station <= 9; ++station)
        args.insert(args.end(), {"--station", std::to_string(station), "--registers",
                                 std::to_string(station) + ":61450=0,0"});
    return startSlave(slave, args);
}

inline std::string lineNotuLog(const DaemonFixture& d) {
    return d.root().exists("requests.log") ? d.root().read("requests.log") : std::string();
}

// The peers of one test and the application that names them: the module
// stations, the REST peer with the test's options (after the password) and
// the gateways.
struct LineNotuRig {
    LineNotuRig(const DaemonFixture& d, const std::vector<std::string>& restOptions,
                const std::vector<LineNotuGateway>& gateways = {LineNotuGateway()}) {
        slavePort = startLineNotuModules(d, slave);
        std::vector<std::string> options = {"--password", kLineNotuPassword};
        options.insert(options.end(), restOptions.begin(), restOptions.end());
        rest.reset(new ConverterPeer("notu_converter.py", options));
        if (ready())
            writeLineNotuApplication(d, gateways, slavePort, rest->port);
    }
    bool ready() const { return slavePort > 0 && rest->port > 0; }

    std::unique_ptr<PeerProcess> slave;
    std::unique_ptr<ConverterPeer> rest;
    int slavePort = -1;
};

// A gateway that answered its identification and whose modules were read.
inline bool lineNotuWaitIdentified(const DaemonFixture& d, std::string& state) {
    return waitUntil(
        [&] {
            const std::string log = lineNotuLog(d);
            if (log.find("st 2 fc 4 addr 100 count 4") == std::string::npos ||
                log.find("st 3 fc 1 addr 0 count 2") == std::string::npos)
                return false;
            int status = 0;
            state = daemonDigestGet(d, "/services/devices/deviceState.xml?id=GW", status);
            return status == 200 &&
                   daemonStateValue(state, "GW.STATUS").find("<value>1.000000</value>") != std::string::npos;
        },
        120000);
}
