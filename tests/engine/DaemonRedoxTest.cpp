// The daemon polls a REDOX analyser of its application on a serial line: a
// pymodbus RTU slave holding the analyser's fixture on a socat pty pair.
// The set-up document, the view and the stored records are asked with curl
// (Digest) while it runs; the records are read back by the independent STD
// reader.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../drivers/compact/RedoxSlaveFixture.h"
#include "engine/DaemonFixture.h"
#include "foundation/time/XCDateTime.h"
#include "support/PeerProcess.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

bool redoxDaemonPathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<std::string> redoxDaemonStdFiles(const std::string& data) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std")
            out.push_back(it->path().string());
    return out;
}

std::string redoxDaemonDump(const std::string& path) {
    ProgramResult r = runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", path});
    return r.exitCode == 0 ? r.output : "";
}

// A GET of the daemon as the engine's HTTP user; the body, then the status
// on the last line.
std::string redoxDaemonGet(const DaemonFixture& d, const std::string& request, int& status) {
    const ProgramResult r =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60", "--digest", "-u", "admin:secret", "-o", "-",
                    "-w", "\n%{http_code}", "http://127.0.0.1:" + std::to_string(d.port()) + request},
                   std::string(), 90000);
    const size_t cut = r.output.rfind('\n');
    status = cut == std::string::npos ? 0 : std::atoi(r.output.c_str() + cut + 1);
    return cut == std::string::npos ? std::string() : r.output.substr(0, cut);
}

// The last part of a multipart answer.
std::string redoxDaemonLastPart(const std::string& body) {
    const size_t end = body.rfind("--simple boundary--");
    const size_t start = end == std::string::npos ? end : body.rfind("--simple boundary\r\n", end);
    const size_t xml = start == std::string::npos ? start : body.find("<?xml", start);
    return xml == std::string::npos || xml > end ? body : body.substr(xml, end - xml);
}

bool redoxDaemonWellFormed(const std::string& xml) {
    return runProgram({"/usr/bin/xmllint", "--noout", "-"}, xml).exitCode == 0;
}

std::string redoxDaemonDay(const XCDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%04d", t.getDay(), t.getMonth(), t.getYear());
    return text;
}

} // namespace

TEST(DaemonRedox, PollsStoresResetsAndAnswersItsServices) {
    DaemonFixture d;
    ::mkdir(d.at("dev").c_str(), 0755);
    PeerProcess socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + d.at("dev/ttyS1"),
                       "pty,raw,echo=0,link=" + d.at("dev/ttyS2")});
    ASSERT_TRUE(waitUntil(
        [&] { return redoxDaemonPathExists(d.at("dev/ttyS1")) && redoxDaemonPathExists(d.at("dev/ttyS2")); },
        30000))
        << socat.errorOutput();

    // A sliding demand window: the demand maxima are reset after each
    // record as well.
    RedoxFixture fixture;
    fixture.windowFixed = 0;
    std::vector<std::string> argv = {"/usr/bin/python3", modbusSlaveScript(), "--rtu", d.at("dev/ttyS2")};
    for (const std::string& a : fixture.args(d.at("requests.log")))
        argv.push_back(a);
    PeerProcess slave(argv);
    ASSERT_EQ("READY", slave.readLine(60000)) << slave.errorOutput();

    d.root().write("mnt/f1/engine.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<engine><port>" +
                       std::to_string(d.port()) +
                       "</port><user>admin</user><password>c2VjcmV0</password><timezone></timezone>"
                       "<currency>EUR</currency><language>en</language><folders><cfg>/mnt/f1/Cfg/</cfg>"
                       "<images>/mnt/f1/Images/</images><data>/mnt/f1/Data/</data></folders></engine>\n");
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>L1</id><driver>COM_RS</driver><name>Line</name><port>2</port>"
                   "<baudRate>19200</baudRate><childDevices><childDevice><id>D1</id>"
                   "<driver>REDOX</driver><name>Panel</name><stNum>1</stNum><savePeriod>10</savePeriod>"
                   "</childDevice></childDevices></device>"
                   "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    // The line's commands reach the types its gateway list names.
    d.root().write("usr/share/telvaro/driverJson/GatewaysAllowedSons.json",
                   "{\"allowedDrivers\": [\"REDOX\"]}");
    const pid_t pid = d.startServing();

    // A record, then the resets that follow it before the next read.
    std::string dump;
    const bool stored = waitUntil(
        [&] {
            const std::string log = d.root().read("requests.log");
            if (log.find("set 5 addr 2104 values 1") == std::string::npos ||
                log.find("set 5 addr 2111 values 1") == std::string::npos)
                return false;
            const std::vector<std::string> files = redoxDaemonStdFiles(d.at("mnt/f1/Data"));
            if (files.size() != 1)
                return false;
            dump = redoxDaemonDump(files[0]);
            return dump.find("record ") != std::string::npos;
        },
        180000);

    int viewStatus = 0, setupStatus = 0, recordsStatus = 0;
    std::string view, setup, records;
    if (stored) {
        // The landed view answers for the polled device.
        waitUntil(
            [&] {
                view =
                    redoxDaemonGet(d,
                                   "/services/devices/varsViewer.xml?id=Panel&cxDpi=76&cyDpi=76&fontHeight=10"
                                   "&type=TEXT",
                                   viewStatus);
                return view.find("<tab>") != std::string::npos;
            },
            60000);
        // The answer streams the progress, then the document as its last
        // part.
        setup = redoxDaemonLastPart(redoxDaemonGet(
            d,
            "/services/devices/"
            "getCommand.xml?command=READ_CFG&driver=REDOX&stnum=1&parentDriver=COM_RS&parentPort=2",
            setupStatus));
        // A day either side of the daemon's now.
        const XCDateTime now = d.clockNow();
        const XCTimeSpan day(1, 0, 0, 0, 0, 0);
        records = redoxDaemonGet(d,
                                 "/services/bd/records.xml?var=Panel.AEE&var=Panel.VI1&begin=" +
                                     redoxDaemonDay(now - day) + "&end=" + redoxDaemonDay(now + day),
                                 recordsStatus);
    }
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(stored) << d.stderrText() << "\n" << d.root().read("requests.log");

    // The reset coils go out before the next read of the cycle.
    const std::string log = d.root().read("requests.log");
    const size_t reset = log.find("fc 5 addr 2104 count 1");
    ASSERT_NE(std::string::npos, reset);
    const size_t demandReset = log.find("fc 5 addr 2111 count 1", reset);
    const size_t nextRead = log.find("fc 4 addr ", reset);
    EXPECT_LT(demandReset, nextRead) << log.substr(reset, 400);

    EXPECT_NE(std::string::npos, dump.find("name DrvREDOX\n")) << dump.substr(0, 400);
    EXPECT_NE(std::string::npos, dump.find("header 21ef -2\n")) << dump.substr(0, 400);
    // VI1..VI3 231.0 / 232.0 / 233.0 V in tenths lead the record.
    EXPECT_NE(std::string::npos, dump.find(" 2310 2320 2330 ")) << dump.substr(0, 400);

    EXPECT_EQ(200, viewStatus);
    EXPECT_TRUE(redoxDaemonWellFormed(view)) << view;
    EXPECT_NE(std::string::npos, view.find("<tab>")) << view;

    EXPECT_EQ(200, setupStatus);
    EXPECT_TRUE(redoxDaemonWellFormed(setup)) << setup;
    EXPECT_NE(std::string::npos, setup.find("<deviceCfg>")) << setup;
    EXPECT_NE(std::string::npos, setup.find("<hasPassword>T</hasPassword>")) << setup;
    EXPECT_EQ(std::string::npos, setup.find("<password")) << setup;

    EXPECT_EQ(200, recordsStatus);
    EXPECT_TRUE(redoxDaemonWellFormed(records)) << records;
    EXPECT_NE(std::string::npos, records.find("<field><id>AEE</id><value>312.345000</value></field>"))
        << records;
    EXPECT_NE(std::string::npos, records.find("<field><id>VI1</id><value>231.000000</value></field>"))
        << records;
}
