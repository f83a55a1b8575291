#pragma once

// What the tests of the remote engine drivers share: the scripted server
// serving the files of a folder, and a "TELVARO" driver the tests can step.

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drivers/remote_engines/XCDriverVirtualTVS.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "support/PeerProcess.h"
#include "support/ScratchFolder.h"

// The request lines ("METHOD target auth") of a scripted server's log that
// contain the text.
inline std::vector<std::string> remoteRequestLines(const std::string& log, const std::string& text) {
    std::vector<std::string> out;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("REQ ", 0) == 0 && line.find(text) != std::string::npos)
            out.push_back(line.substr(4));
    return out;
}

// The scripted server serving the files of its folder "serve".
class RemoteMirrorPeer {
public:
    RemoteMirrorPeer() {
        folder.makeDirs("serve");
        folder.makeDirs("cfg");
        process.reset(
            new PeerProcess({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/remote_engine_peer.py",
                             "--log", folder.at("requests.log"), "--serve", folder.at("serve")}));
        const std::string line = process->readLine(20000);
        port = line.rfind("PORT ", 0) == 0 ? std::stoi(line.substr(5)) : 0;
    }
    void serve(const std::string& name, const std::string& body) const {
        folder.write("serve/" + name, body);
    }
    int count(const std::string& text) const {
        std::istringstream lines(folder.read("requests.log"));
        std::string line;
        int n = 0;
        while (std::getline(lines, line))
            if (line.rfind("REQ ", 0) == 0 && line.find("digest-ok") != std::string::npos &&
                line.find(text) != std::string::npos)
                ++n;
        return n;
    }
    std::string log() const { return folder.read("requests.log"); }
    std::vector<std::string> requests(const std::string& text) const {
        return remoteRequestLines(log(), text);
    }

    ScratchFolder folder;
    std::unique_ptr<PeerProcess> process;
    int port = 0;
};

// A "TELVARO" driver whose status request the test can make due.
class RemoteMirrorDriver : public XCDriverVirtualTVS {
public:
    RemoteMirrorDriver() : XCDriverVirtualTVS(0) {}
    void makeStatusDue() {
        const uint32_t now = getTickCountMs();
        lastActivityTick.store(now);
        lastStatusPollTick.store(now - 120000);
    }
    // Runs refresh steps until the condition holds, at most `steps`.
    template <typename Condition> bool stepUntil(Condition condition, int steps = 6) {
        for (int i = 0; i < steps; ++i) {
            refreshRemoteState();
            if (condition())
                return true;
        }
        return false;
    }
};

inline std::string remoteMirrorGuids(const std::string& devices) {
    return "<guids><commsystem>c1</commsystem><events>e1</events><calculatedVariables>v1"
           "</calculatedVariables><authoritation>a1</authoritation><devices>" +
           devices + "</devices><devicesTree>t1</devicesTree></guids>";
}

// A devicesSelectionInfo answer with the (id, guid) devices.
inline std::string remoteMirrorSelection(const std::vector<std::pair<std::string, std::string>>& devices,
                                         const std::string& extra = "") {
    std::string out = "<devicesSelectionInfo><deviceId>d1</deviceId><eventId>e1</eventId>"
                      "<calculatedVariablesId>c1</calculatedVariablesId><devices>";
    for (const auto& d : devices)
        out += "<device><id>" + d.first + "</id><guid>" + d.second +
               "</guid><type>GMODBUS</type>"
               "<scada>T</scada><logger><GSTD>T</GSTD></logger></device>";
    return out + extra + "</devices></devicesSelectionInfo>";
}

inline std::string remoteMirrorVar(const std::string& idEx, const std::string& flags) {
    return "<var><idEx>" + idEx + "</idEx><title><text><textStr>" + idEx +
           "</textStr></text></title><sampleMode>average</sampleMode><varType>double</varType>" + flags +
           "</var>";
}

inline bool remoteMirrorConfigure(XCDriverVirtualEngine& driver, int port) {
    XmlDocument config;
    const std::string text = "<device><id>E1</id><name>ENG1</name><address>127.0.0.1</address><socket>" +
                             std::to_string(port) +
                             "</socket><user>u</user><password>p</password><automaticVars>T</automaticVars>"
                             "</device>";
    return config.parse(text.c_str()) && driver.LoadCfg(config.getRoot());
}

// A central server's mirror of a building server: the "TELVARO" driver
// "ENG1" over the scripted server, which serves the devices A1 (variables
// VI1 and VI2) and DEV2 (VI1), registered under its name. Each
// resynchronizeConfiguration rebuilds its table as the driver does when the
// building's configuration changed, replacing every variable while it holds
// every use of the driver. The test installs driver settings whose folder is
// the peer's "cfg" (ChargeTestSettings).
class RemoteMirroredBuilding {
public:
    // With more, A1 has that many variables more ("A1.X1" ...): a table
    // whose walk takes a while.
    explicit RemoteMirroredBuilding(int more = 0) {
        peer.serve("guids.xml", remoteMirrorGuids("g1"));
        peer.serve("devicesSelectionInfo.xml", remoteMirrorSelection({{"A1", "G1"}, {"DEV2", "G2"}}));
        std::string extra;
        for (int i = 1; i <= more; ++i)
            extra += remoteMirrorVar("A1.X" + std::to_string(i), "<hasScada>T</hasScada>");
        peer.serve("varInfo.xml@A1", "<varInfo>" + remoteMirrorVar("A1.VI1", "<hasGSTD>T</hasGSTD>") +
                                         remoteMirrorVar("A1.VI2", "<hasScada>T</hasScada>") + extra +
                                         "</varInfo>");
        peer.serve("varInfo.xml@DEV2",
                   "<varInfo>" + remoteMirrorVar("DEV2.VI1", "<hasScada>T</hasScada>") + "</varInfo>");
    }
    // The mirror made and the driver registered; false when the scripted
    // server or the mirror did not come up.
    bool start() {
        if (peer.port <= 0 || !remoteMirrorConfigure(driver, peer.port))
            return false;
        if (!driver.stepUntil([&] { return peer.folder.exists("cfg/E1.xaux"); }))
            return false;
        if (driver.resynchronizeConfiguration() != 2 || driver.findVariable(L"A1.VI1") == nullptr)
            return false;
        driver.registerName();
        return true;
    }

    RemoteMirrorPeer peer;
    RemoteMirrorDriver driver;
};
