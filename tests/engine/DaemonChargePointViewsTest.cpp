// The charge points' views of the running daemon, asked with curl (Digest)
// while it polls a MEKES and a ZM charge point, each on its own Modbus/TCP
// line to a pymodbus slave: a single-plug MEKES shows one centred box
// without the auxiliary input, a single-plug ZM one plug box.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../drivers/lines/LinePeers.h"
#include "engine/DaemonFixture.h"
#include "support/HttpProbe.h"
#include "support/RunProgram.h"
#include "support/WaitUntil.h"

namespace {

// "first=v,v,...": count registers from first, the given ones set.
std::string chargeDaemonRegisters(int first, int count, const std::vector<std::pair<int, unsigned>>& set) {
    // With first 1000, count 20 and the set {1008, 2}, {1016, 2000} this gives "1000=" and twenty
    // values: eight zeros, 2, seven zeros, 2000, three zeros.
    std::string text = std::to_string(first) + "=";
    for (int r = first; r < first + count; ++r) {
        unsigned value = 0;
        // The search runs on after a match, so the last entry for a register wins; an entry
        // outside the range is dropped without a word.
        for (const auto& entry : set)
            if (entry.first == r)
                value = entry.second;
        text += (r == first ? "" : ",") + std::to_string(value);
    }
    return text;
}

std::string chargeDaemonView(const DaemonFixture& d, const std::string& id) {
    // Without curl's -f an HTTP error page comes back like any other body, and -s keeps a refused
    // connection silent, so callers must look for the text they expect.
    return runProgram({"/usr/bin/curl", "-s", "--digest", "--max-time", "60",
                       "http://127.0.0.1:" + std::to_string(d.port()) +
                           "/services/devices/varsViewer.xml?id=" + id + "&cxDpi=96&cyDpi=96&fontHeight=13"},
                      std::string(), 90000)
        .output;
}

std::string chargeDaemonXpath(const std::string& xml, const std::string& expression) {
    return xmlXpath(xml, expression);
}

} // namespace

// The order matters: the slaves start first because their ports go into the application file, and
// the daemon starts once that file is written. The XML is checked after the daemon has stopped, on
// the last answers kept.
TEST(DaemonChargePointViews, SinglePlugChargePointsShowOneBox) {
    DaemonFixture d;
    // MEKES: one plug (10005..10006), serial and firmware; plug 1's energy.
    std::unique_ptr<PeerProcess> mekesSlave;
    // The seven values from 10000 end at 10006, so the pair 10005..10006 holds 0 and 1.
    const int mekesPort = startSlave(
        mekesSlave, {"--tcp", "--one-bank", "--registers",
                     chargeDaemonRegisters(
                         0, 93, {{0, 0x0001}, {1, 0x86A0}, {3, 0x01F4}, {5, 0x0BB8}, {6, 0x0100}, {7, 1}}),
                     "--registers", "1000=1,256,256,0,0", "--registers", "1025=0", "--registers",
                     "10000=13824,30337,12590,12339,30720,0,1", "--log", d.at("mekes.log")});
    ASSERT_GT(mekesPort, 0);
    // ZM: one plug (1011 bit 3 clear), charging mode 3.
    std::unique_ptr<PeerProcess> zmSlave;
    // Register 1011 is not among the set ones, so the helper writes it as 0, which leaves bit 3
    // clear.
    const int zmPort =
        startSlave(zmSlave, {"--tcp", "--one-bank", "--registers",
                             chargeDaemonRegisters(0, 400, {{0, 0x0001}, {1, 0x86A0}}), "--registers",
                             chargeDaemonRegisters(1000, 20, {{1008, 2}, {1016, 2000}}), "--registers",
                             "10000=13885,32763,13614,12592", "--log", d.at("zm.log")});
    ASSERT_GT(zmPort, 0);
    // The texts are joined in unescaped, so child must be well-formed XML already.
    auto line = [](const char* id, int port, const char* child) {
        return std::string("<device><id>") + id + "</id><driver>COM_MBTCP</driver><name>Line" + id +
               "</name><address>127.0.0.1</address><socket>" + std::to_string(port) +
               "</socket><socketCfg>30718</socketCfg><childDevices>" + child + "</childDevices></device>";
    };
    d.root().write("mnt/f1/Cfg/default.xcfg",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><main><information>"
                   "<program>Telvaro</program><version>4.29.0</version></information><commSystem>" +
                       line("L1", mekesPort,
                            "<childDevice><id>C1</id><driver>MEKES</driver><name>CP1</name><stNum>1</stNum>"
                            "<savePeriod>60</savePeriod></childDevice>") +
                       line("L2", zmPort,
                            "<childDevice><id>Z1</id><driver>ZM</driver><name>ZM1</name><stNum>1</stNum>"
                            "<savePeriod>60</savePeriod></childDevice>") +
                       "</commSystem><deviceGroups/><viewSetups/><unitSetups/><preferences/></main>");
    const pid_t pid = d.startServing();

    std::string mekes, zm;
    // Both views are asked anew in each round and must show a box in the same one; an early answer
    // without a box only means another try.
    const bool read = waitUntil(
        [&] {
            mekes = chargeDaemonView(d, "C1");
            zm = chargeDaemonView(d, "Z1");
            return mekes.find("<box>") != std::string::npos && zm.find("<box>") != std::string::npos;
        },
        120000);
    // Stopped before the ASSERT below, which leaves the test at once when it fails.
    EXPECT_EQ(0, d.stop(pid));
    ASSERT_TRUE(read) << mekes << "\n" << zm << "\n" << d.stderrText();
    for (const std::string* xml : {&mekes, &zm})
        EXPECT_EQ(0, runProgram({"/usr/bin/xmllint", "--noout", "-"}, *xml).exitCode) << *xml;

    EXPECT_EQ("1", chargeDaemonXpath(mekes, "count(//box)")) << mekes;
    // The string() of a missing node is empty, so a changed layout fails here too.
    EXPECT_EQ("25", chargeDaemonXpath(mekes, "string(//horizontal[box]/gap[2]/size)")) << mekes;
    // Its button frees plug 1 and its pair's switch.
    EXPECT_EQ("CP1.RESERVED1", chargeDaemonXpath(mekes, "string((//forceValues/variable/id)[1])")) << mekes;
    // The parentheses number the ids over the whole document; without them [3] would ask for a
    // third id within one variable.
    EXPECT_EQ("CP1.ONOFF1", chargeDaemonXpath(mekes, "string((//forceValues/variable/id)[3])")) << mekes;

    EXPECT_EQ("TEXT", chargeDaemonXpath(zm, "string(/varsViewer/type)"));
    EXPECT_EQ("1", chargeDaemonXpath(zm, "count(//box[text/textValue])")) << zm;
    // Compared as text, so the six decimals count: a plain "1" would fail.
    EXPECT_EQ("1.000000", chargeDaemonXpath(zm, "string(//box/text/textValue/value)")) << zm;
}
