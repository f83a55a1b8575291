// The daemon polls three BATOL analysers of its application on one serial
// line, one per register map: a pymodbus RTU slave on a socat pty pair
// answers as stations 1 (version 2.00), 2 (1.05) and 3 (1.04). Their
// records land in "DrvBATOL" files read by the independent STD reader; the
// view and the set-up document are asked with curl (Digest).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/compact/BatolSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// stat follows symbolic links, so a link that socat has made counts as present only once the pty
// it points to exists as well.
bool batolDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Runs the independent reader on a data file and returns its text. A failed run gives an empty
// string, which the polling caller takes as "no record yet" and tries again.
std::string batolDaemonDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

// The month file of the device named `name`, found below the data folder.
std::string batolDaemonFile(const std::string& data, const std::string& name) {
    // The error code form keeps a missing data folder from throwing: the iterator reports the
    // error in ec, the loop does not run and the result is empty.
    std::error_code ec;
    // The first file that fits is returned. The space after the name is part of the prefix, so
    // "Panel1" does not also take a file of a device called "Panel10".
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std" && it->path().filename().string().rfind(name + " ", 0) == 0)
            return it->path().string();
    return std::string();
}

// The number of record codes of a dump ("codes c c c ...").
size_t batolDaemonCodes(const std::string& dump) {
    // The newline before "codes" ties the match to the start of a line. A dump without such a
    // line, the empty one included, counts as 0.
    const size_t at = dump.find("\ncodes ");
    if (at == std::string::npos)
        return 0;
    // The text starts 7 characters after the match, past "\ncodes ", and ends before the next
    // newline. For "\ncodes 5 6 7\n" the match is at 0 and the newline at 12, so 12 - 0 - 7 = 5
    // characters, "5 6 7", are counted as 3 codes.
    std::istringstream in(dump.substr(at + 7, dump.find('\n', at + 1) - at - 7));
    size_t n = 0;
    for (std::string code; in >> code;)
        ++n;
    return n;
}

// Asks the daemon with Digest credentials and returns the body. curl's -w option adds a newline
// and the HTTP code after the body, so the last newline separates the two even when the body has
// newlines of its own. With no newline in the output, status is 0 and the body empty.
std::string batolDaemonGet(const DaemonFixture& d, const std::string& request, int& status) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret", "-o", "-",
                    "-w", "\n%{http_code}", "http://127.0.0.1:" + std::to_string(d.port()) + request},
                   std::string(), 90000);
    const size_t cut = r.output.rfind('\n');
    status = cut == std::string::npos ? 0 : std::atoi(r.output.c_str() + cut + 1);
    return cut == std::string::npos ? std::string() : r.output.substr(0, cut);
}

// Day, month and year as DDMMYYYY, the form of the begin and end parameters: 5 March 2024 becomes
// "05032024".
std::string batolDaemonDay(const XCDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
    return text;
}

// The registers 1400-1402 of a six-character version text.
std::string batolDaemonVersion(int station, const char* text) {
    // Builds a --registers argument for the slave, two characters to a register with the first in
    // the high byte. "1.05  " for station 2 gives "2:1400=12590,12341,8224", as '1' and '.' are 49
    // * 256 + 46 = 12590. The text must have six characters, trailing spaces included, since the
    // loop reads indexes 0 to 5.
    std::string out = std::to_string(station) + ":1400=";
    for (int i = 0; i < 3; ++i)
        out += (i ? "," : "") + std::to_string((static_cast<unsigned char>(text[2 * i]) << 8) |
                                               static_cast<unsigned char>(text[2 * i + 1]));
    return out;
}

} // namespace

// Brings up the pty pair, the slave and the daemon in that order, waits for a stored record of
// every panel and then asks the web services. The daemon is stopped before the results are judged,
// so a failed check cannot skip the stop.
TEST(DaemonBatol, PollsEachRegisterMapAndStoresItsRecords) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    // The two ptys are joined back to back: what is written to one is read from the other. The
    // slave opens ttyS2, which leaves ttyS1 as the daemon's end of the line.
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    // socat makes the links some time after it starts, and the slave can open its port only when
    // they are there.
    ASSERT_TRUE(waitUntil(
        [&] { return batolDaemonPathExists(d.at("dev/ttyS1")) && batolDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();

    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : BatolFixture().args(d.at("requests.log")))
        argv.push_back(a);
    // Stations 2 and 3 are added to the fixture's arguments and given their own version registers.
    // Station 1 gets none here and keeps what the fixture sets.
    argv.insert(argv.end(),
                {"--station", "2", "--station", "3", "--registers", batolDaemonVersion(2, "1.05  "),
                 "--registers", batolDaemonVersion(3, "1.04  ")});
    PeerProcess slave(argv);
    // The slave must be listening before the daemon polls, so the test goes no further without its
    // READY line.
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    // The station number also forms the id and the name: station 2 is device D2, "Panel2". The
    // file search and the requests below rely on these names.
    std::string devices;
    for (int station = 1; station <= 3; ++station)
        devices += "<childDevice><id>D" + std::to_string(station) + "</id><driver>BATOL</driver><name>Panel" +
                   std::to_string(station) + "</name><stNum>" + std::to_string(station) +
                   "</stNum><savePeriod>10</savePeriod><mdWindow>Slicing</mdWindow></childDevice>";
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices>" +
                       devices +
                       "</childDevices></device>"
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"BATOL\"]}");
    const pid_t pid = d.startServing();

    std::string dumps[3];
    // Each pass reads the files afresh and stops at the first panel without a record. When the
    // wait succeeds, all three dumps therefore come from the same pass and each holds at least one
    // record.
    const bool stored = waitUntil(
        [&] {
            for (int i = 0; i < 3; ++i) {
                const std::string file =
                    batolDaemonFile(d.at("mnt/f1/Data"), "Panel" + std::to_string(i + 1));
                dumps[i] = file.empty() ? std::string() : batolDaemonDump(file);
                if (dumps[i].find("record ") == std::string::npos)
                    return false;
            }
            return true;
        },
        180000);

    int viewStatus = 0, setupStatus = 0, recordsStatus = 0;
    std::string view, setup, records;
    // The services are asked only when records exist, as the requests need the history and the
    // device's data. Otherwise the test goes straight to the stop and fails on stored.
    if (stored) {
        // The stored history through the bulk-data service, a day either
        // side of the daemon's now.
        const XCDateTime now = d.clockNow();
        const XCTimeSpan day(1, 0, 0, 0, 0, 0);
        records =
            batolDaemonGet(d,
                           "/services/bd/records.xml?var=Panel1.AET1E&var=Panel1.VI1&var=Panel3.NAE&begin=" +
                               batolDaemonDay(now - day) + "&end=" + batolDaemonDay(now + day),
                           recordsStatus);
        // A view without "<tab>" is asked for again. Each attempt overwrites view and viewStatus,
        // so the checks further down judge the last answer, also after a timeout.
        waitUntil(
            [&] {
                view = batolDaemonGet(
                    d,
                    "/services/devices/varsViewer.xml?id=Panel1&cxDpi=76&cyDpi=76&fontHeight=10"
                    "&type=TEXT",
                    viewStatus);
                return view.find("<tab>") != std::string::npos;
            },
            60000);
        setup = batolDaemonGet(
            d,
            "/services/devices/"
            "getCommand.xml?command=READ_CFG&driver=BATOL&stnum=3&parentDriver=COM_RS&parentPort=2",
            setupStatus);
    }
    EXPECT_EQ(0, d.stop(pid));
    // ASSERT leaves the test at once, which is why it comes after the stop. The message carries
    // the daemon's errors and the start of the slave's request log.
    ASSERT_TRUE(stored) << d.stderrText() << "\n" << d.root().read("requests.log").substr(0, 2000);

    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(std::string::npos, dumps[i].find("name DrvBATOL\n")) << dumps[i].substr(0, 400);
        EXPECT_NE(std::string::npos, dumps[i].find("header 5187 12\n")) << dumps[i].substr(0, 400);
    }
    // 2.00 stores the distortion and per-phase apparent powers besides
    // what 1.05 stores, which stores the per-phase values 1.04 lacks.
    EXPECT_GT(batolDaemonCodes(dumps[0]), batolDaemonCodes(dumps[1]));
    // Together with the checks on either side this gives a strict order, 2.00 above 1.05 above
    // 1.04 above zero, without fixing the exact numbers of codes.
    EXPECT_GT(batolDaemonCodes(dumps[1]), batolDaemonCodes(dumps[2]));
    EXPECT_GT(batolDaemonCodes(dumps[2]), 0u);

    // Every map's cycle was read: the new map's blocks, the old map's.
    const std::string log = d.root().read("requests.log");
    // Each text is looked for anywhere in the log, so neither the order of the requests nor the
    // station that got them is checked.
    for (const char* read : {"fc 4 addr 392 count 6", "fc 4 addr 5010 count 4", "fc 4 addr 30072 count 28",
                             "fc 4 addr 200 count 2", "set 5 addr 2102 values 1", "set 5 addr 2104 values 1"})
        EXPECT_NE(std::string::npos, log.find(read)) << read;

    EXPECT_EQ(200, recordsStatus);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, records).exitCode) << records;
    EXPECT_NE(std::string::npos, records.find("<field><id>AET1E</id><value>12.345000</value></field>"))
        << records;
    EXPECT_NE(std::string::npos, records.find("<field><id>VI1</id><value>231.000000</value></field>"))
        << records;

    EXPECT_EQ(200, viewStatus);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, view).exitCode) << view;
    EXPECT_NE(std::string::npos, view.find("Panel1.VI1")) << view.substr(0, 400);

    EXPECT_EQ(200, setupStatus);
    // The last XML declaration in the answer starts the device's document, so whatever the service
    // puts before it is left out.
    const size_t xml = setup.rfind("<?xml");
    const size_t end = setup.rfind("</deviceCfg>");
    // Both positions must be found before the cut: substr throws when its start lies beyond the
    // end of the text.
    ASSERT_NE(std::string::npos, xml) << setup;
    ASSERT_NE(std::string::npos, end) << setup;
    // The closing tag "</deviceCfg>" is 12 characters long, so end + 12 is the position just after
    // it.
    const std::string document = setup.substr(xml, end + 12 - xml);
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, document).exitCode) << document;
    EXPECT_NE(std::string::npos, document.find("<model>BATOL</model>")) << document;
    // The two trailing spaces are those of the version registers of station 3, so this shows both
    // that the right station answered and that the text is not trimmed.
    EXPECT_NE(std::string::npos, document.find("<version>1.04  </version>")) << document;
    EXPECT_EQ(std::string::npos, document.find("<password")) << document;
    EXPECT_EQ(std::string::npos, document.find("<ratios")) << document;
}
