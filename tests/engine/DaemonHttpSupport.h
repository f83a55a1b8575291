#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "support/LoopbackConnect.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/StoredRecords.h"
#include "support/WaitUntil.h"

// Requests to a running test daemon with curl, and checks of what it wrote.

inline bool daemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The socat pty pair of the daemon's serial port 2: the line's end at
// "dev/ttyS1" under the daemon's root, the peer's at "dev/ttyS2". A pair
// whose links do not appear is a test failure quoting socat, and null.
inline std::unique_ptr<PeerProcess> daemonStartPtyPair(const DaemonFixture& d) {
    ::mkdir(d.at("dev").c_str(), 0755);
    std::unique_ptr<PeerProcess> socat(
        new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                         "pty,raw,echo=0,link=" + d.at("dev/ttyS2")}));
    const bool linked = waitUntil(
        [&] { return daemonPathExists(d.at("dev/ttyS1")) && daemonPathExists(d.at("dev/ttyS2")); }, 30000);
    EXPECT_TRUE(linked) << socat->errorOutput();
    if (!linked)
        return nullptr;
    return socat;
}

// The text of an XPath expression over the document (xmllint), without
// its trailing newlines; "<no result>" when xmllint finds none.
inline std::string daemonXpath(const std::string& xml, const std::string& expression) {
    const ProgramResult r = runProgram({"/usr/bin/xmllint", "--xpath", expression, "-"}, xml);
    std::string out = r.exitCode == 0 ? r.output : "<no result>";
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A socat pty pair for the daemon's serial port n: the daemon's end at
// dev/ttyS<n - 1>, the peer's at dev/peer<n>. Null (a test failure quoting
// socat) when it did not come up.
inline std::unique_ptr<PeerProcess> daemonPtyPairOnPort(const DaemonFixture& d, int port) {
    ::mkdir(d.at("dev").c_str(), 0755);
    const std::string ours = d.at("dev/ttyS" + std::to_string(port - 1));
    const std::string theirs = d.at("dev/peer" + std::to_string(port));
    std::unique_ptr<PeerProcess> socat(
        new PeerProcess({"/usr/bin/socat", "pty,raw,echo=0,link=" + ours, "pty,raw,echo=0,link=" + theirs}));
    if (!waitUntil([&] { return daemonPathExists(ours) && daemonPathExists(theirs); }, 30000)) {
        ADD_FAILURE() << socat->errorOutput();
        return nullptr;
    }
    return socat;
}

// The Modbus RTU slave (tests/peers) on the peer's end of port n with the
// fixture's arguments, once it is ready; null (a test failure) otherwise.
inline std::unique_ptr<PeerProcess> daemonRtuSlave(const DaemonFixture& d, int port,
                                                   const std::vector<std::string>& fixture) {
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu",
                                     d.at("dev/peer" + std::to_string(port))};
    argv.insert(argv.end(), fixture.begin(), fixture.end());
    std::unique_ptr<PeerProcess> slave(new PeerProcess(argv));
    if (slave->readLine(60000) != "READY") {
        ADD_FAILURE() << "the Modbus slave did not start: " << slave->errorOutput();
        return nullptr;
    }
    return slave;
}

// A serial line of the application on port n ("Line<n>") with one device
// of the driver and name at station 1, its configuration followed by extra.
inline std::string daemonSerialLine(int port, const std::string& driver, const std::string& name,
                                    const std::string& extra = std::string()) {
    return "<device><id>L" + std::to_string(port) + "</id><driver>COM_RS</driver><name>Line" +
           std::to_string(port) + "</name><port>" + std::to_string(port) +
           "</port><baudRate>19200</baudRate><childDevices><childDevice><id>D" + std::to_string(port) +
           "</id><driver>" + driver + "</driver><name>" + name +
           "</name><stNum>1</stNum><savePeriod>60</savePeriod>" + extra +
           "</childDevice></childDevices></device>";
}

// The ".std" files below a folder.
inline std::vector<std::string> daemonStdFiles(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std")
            out.push_back(it->path().string());
    return out;
}

// The names of the devices that have STD files below the folder (a file's
// name less its " MM-YYYY.std"), each once whatever months it stored in.
inline std::set<std::string> daemonStdDevices(const std::string& folder) {
    std::set<std::string> devices;
    for (const std::string& path : daemonStdFiles(folder)) {
        const std::string name = std::filesystem::path(path).filename().string();
        const size_t month = name.rfind(' ');
        devices.insert(name.substr(0, month == std::string::npos ? name.size() : month));
    }
    return devices;
}

// A GET as the engine's HTTP user (Digest "admin"/"secret"), or as the
// login given ("user:password"): the body, and the status.
inline std::string daemonDigestGet(const DaemonFixture& d, const std::string& request, int& status,
                                   const std::string& login = "admin:secret") {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", login, "-o", "-", "-w",
                    "\n%{http_code}", "http://127.0.0.1:" + std::to_string(d.port()) + request},
                   std::string(), 90000);
    const size_t cut = r.output.rfind('\n');
    status = cut == std::string::npos ? 0 : std::atoi(r.output.c_str() + cut + 1);
    return cut == std::string::npos ? std::string() : r.output.substr(0, cut);
}

// A PUT of the body (text/xml) as the engine's HTTP user: the body of the
// answer, and the status.
inline std::string daemonDigestPut(const DaemonFixture& d, const std::string& request,
                                   const std::string& body, int& status) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "-g", "--max-time", "60", "--digest", "-u", "admin:secret", "-X",
                    "PUT", "--data-binary", "@-", "-H", "Content-Type: text/xml", "-o", "-", "-w",
                    "\n%{http_code}", "http://127.0.0.1:" + std::to_string(d.port()) + request},
                   body, 90000);
    const size_t cut = r.output.rfind('\n');
    status = cut == std::string::npos ? 0 : std::atoi(r.output.c_str() + cut + 1);
    return cut == std::string::npos ? std::string() : r.output.substr(0, cut);
}

// A reload (SIGUSR1) of the running daemon, waited for until its line
// ("Configuration reloaded: " or "Reload refused"); what the daemon said
// since the signal, empty when it said neither within a hang's ceiling.
inline std::string daemonReload(const DaemonFixture& d, pid_t pid) {
    const size_t before = d.stderrText().size();
    if (::kill(pid, SIGUSR1) != 0)
        return std::string();
    std::string said;
    const bool ended = waitUntil(
        [&] {
            said = d.stderrText().substr(before);
            return said.find("Configuration reloaded: ") != std::string::npos ||
                   said.find("Reload refused") != std::string::npos;
        },
        90000);
    return ended ? said : std::string();
}

// The XML document of the last part of a multipart answer (the progress
// parts come before it); the body itself when it has no parts.
inline std::string daemonLastPart(const std::string& body) {
    const size_t end = body.rfind("--simple boundary--");
    const size_t start = end == std::string::npos ? end : body.rfind("--simple boundary\r\n", end);
    const size_t xml = start == std::string::npos ? start : body.find("<?xml", start);
    return xml == std::string::npos || xml > end ? body : body.substr(xml, end - xml);
}

inline bool daemonWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

// The engine file of the fixture's port with the engine's HTTP user "admin"
// (password "secret", in base64), whom the bulk-data service answers.
inline void daemonWriteEngineWithUser(const DaemonFixture& d) {
    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
}

// The request lines of one station in a Modbus slave's log written with
// "--log-stations", without the station mark.
inline std::vector<std::string> daemonStationLines(const std::string& log, int station) {
    const std::string prefix = "st " + std::to_string(station) + " ";
    std::vector<std::string> out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line.substr(prefix.size()));
        at = end + 1;
    }
    return out;
}

// A day as the records service takes it ("ddmmyyyy").
inline std::string daemonDayText(const XCDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
    return text;
}

// The value part of a variable in a deviceState answer (from after its
// "<id>" element to its "</variable>"); "" when the variable is not listed.
inline std::string daemonStateValue(const std::string& state, const std::string& id) {
    const std::string open = "<id>" + id + "</id>";
    const size_t at = state.find(open);
    if (at == std::string::npos)
        return "";
    const size_t end = state.find("</variable>", at);
    return state.substr(at + open.size(),
                        end == std::string::npos ? std::string::npos : end - at - open.size());
}

// The system-event records of every month's file (storedSystemEventsDump).
inline std::string daemonSystemEventDump(const DaemonFixture& d) {
    return storedSystemEventsDump(d.root().path());
}

// The number of stored system events (of every month) with the code whose
// line holds the text (the event's text is its resource, ";" and the user).
inline int daemonSystemEventCount(const DaemonFixture& d, int code, const std::string& text) {
    std::istringstream lines(daemonSystemEventDump(d));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind, valid, date, time;
        int found = -1;
        in >> kind >> valid >> date >> time >> found;
        if (kind == "record" && found == code && line.find(text) != std::string::npos)
            ++count;
    }
    return count;
}

// Starts a Modbus/TCP slave (argv: the program and its arguments), which
// tells its port on its first line ("PORT <n>"); the port, or -1 (a test
// failure) when it did not start.
inline int daemonStartTcpSlave(std::unique_ptr<PeerProcess>& peer, const std::vector<std::string>& argv) {
    peer.reset(new PeerProcess(argv));
    const std::string line = peer->readLine(60000);
    if (line.rfind("PORT ", 0) != 0) {
        ADD_FAILURE() << "the Modbus slave did not start: " << peer->errorOutput();
        return -1;
    }
    return std::stoi(line.substr(5));
}

// A raw TCP connection to the daemon on the loop-back address, for requests
// curl cannot make (pipelined, half-sent, held open), from the loop-back
// source address given (another client's); -1 when it is refused.
inline int daemonConnect(int port, const char* from = nullptr) {
    return connectToLoopback(port, from);
}

// Sends every byte on the connection; false when the daemon closed it.
inline bool daemonSendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The control port of a Modbus/TCP slave started with "--control": one
// command a line, each answered "OK".
class SlaveControl {
public:
    explicit SlaveControl(int port) : m_fd(daemonConnect(port)) {
        // An answer that does not come ends the wait for it.
        timeval ceiling{ceilingMs(30000) / 1000, 0};
        if (m_fd >= 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &ceiling, sizeof ceiling);
    }
    ~SlaveControl() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SlaveControl(const SlaveControl&) = delete;
    SlaveControl& operator=(const SlaveControl&) = delete;

    // Sends the command; its answer line.
    std::string send(const std::string& command) {
        if (m_fd < 0 || !daemonSendAll(m_fd, command))
            return "no control connection";
        std::string line;
        char c = 0;
        while (::recv(m_fd, &c, 1, 0) == 1 && c != '\n')
            line += c;
        return line;
    }

private:
    int m_fd;
};
