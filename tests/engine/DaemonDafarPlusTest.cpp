// The daemon polls a network pulse and I/O concentrator through its own
// converter line: a pymodbus slave holding its input registers and the HTTP
// converter peer answering its identity page. A client reads the scaled
// counter, and the month's STD file holds the raw counts.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../drivers/lines/ConverterPeers.h"
#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

std::string dafarPlusStdFile(const std::string& data) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(data, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".std")
            return it->path().string();
    return std::string();
}

} // namespace

TEST(DaemonDafarPlus, AClientReadsScaledCountsAndTheMonthFileKeepsTheRawOnes) {
    DaemonFixture d;
    // Serial 900123456 at 10000; C1 = 10 and C2 = 65538 from register 128.
    std::unique_ptr<PeerProcess> slave;
    const int port =
        startSlave(slave, {"--tcp", "--one-bank", "--registers", "0=1,0,0,0", "--registers", "128=0,10,1,2",
                           "--registers", "10000=13734,52032", "--log", d.at("requests.log")});
    ASSERT_GT(port, 0);
    ConverterPeer http("http_converter.py", {"--user", "admin", "--password", "s3cret"});
    ASSERT_GT(http.port, 0);
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>"
                   "<device><id>B1</id><driver>DAFARPLUS</driver><name>Box</name>"
                   "<type>ModbusTCP</type><address>127.0.0.1</address><socket>" +
                       std::to_string(port) + "</socket><socketCfg>" + std::to_string(http.port) +
                       "</socketCfg><user>admin</user><password>s3cret</password><timeOut>1000</timeOut>"
                       "<savePeriod>10</savePeriod><counters><counter><num>1</num><factor>0.5</factor>"
                       "</counter></counters></device></commSystem><deviceGroups/><viewSetups/><unitSetups/>"
                       "<preferences/></main>");
    const pid_t pid = d.startServing();

    std::string values, dump;
    const bool read = waitUntil(
        [&] {
            values = runProgram({"/usr/bin/curl", "-s", "--max-time", "60",
                                 "http://127.0.0.1:" + std::to_string(d.port()) +
                                     "/services/user/values.xml?var=Box.C1&var=Box.C2&var=Box.DI1"},
                                std::string(), 90000)
                         .output;
            return values.find("<id>Box.C1</id><value>5.000000</value>") != std::string::npos;
        },
        120000);
    // The box's view: counters and inputs (no flow is configured) share the
    // page as 58 and 42, each input with its contact state.
    const std::string view =
        runProgram({"/usr/bin/curl", "-s", "--max-time", "60",
                    "http://127.0.0.1:" + std::to_string(d.port()) +
                        "/services/devices/varsViewer.xml?id=B1&type=TEXT&cxDpi=96&cyDpi=96&fontHeight=13"},
                   std::string(), 90000)
            .output;
    const bool stored =
        read && waitUntil(
                    [&] {
                        const std::string file = dafarPlusStdFile(d.at("mnt/f1/Data"));
                        if (file.empty())
                            return false;
                        ProgramResult r =
                            runProgram({"/usr/bin/python3", TELVARO_PEERS_DIR "/std_file.py", "dump", file});
                        dump = r.output;
                        return r.exitCode == 0 && dump.find("record ") != std::string::npos;
                    },
                    120000);
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << values << "\n" << d.stderrText();
    EXPECT_NE(std::string::npos, values.find("<id>Box.C2</id><value>65538.000000</value>")) << values;
    ASSERT_TRUE(stored) << dump << "\n" << d.stderrText();
    EXPECT_NE(std::string::npos, dump.find("name DrvDAFARPL\n")) << dump;
    // The file keeps the raw counts of C1 and C2 (the factor applies when read).
    EXPECT_TRUE(dump.find(" 10 65538 ") != std::string::npos ||
                dump.find(" 10.0 65538.0 ") != std::string::npos)
        << dump;
    EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, view).exitCode) << view;
    const std::string boxes = "/varsViewer/horizontal/vertical/horizontal[1]/box";
    EXPECT_EQ("IDS_00487:58 IDS_00570:42",
              xmlXpath(view, "concat(" + boxes + "[1]/text/textId,':'," + boxes + "[1]/size,' '," + boxes +
                                 "[2]/text/textId,':'," + boxes + "[2]/size)"))
        << view;
    EXPECT_EQ("50", xmlXpath(view, "count(" + boxes + "[2]/vertical/horizontal/valueCondition)"));
    // The password never reaches the log.
    EXPECT_EQ(std::string::npos, d.stderrText().find("s3cret"));
}
