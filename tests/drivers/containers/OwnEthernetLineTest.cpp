// The lines of the devices with their own Ethernet interface, reached
// through their containers, against the pymodbus slave holding the
// interface's registers; and the KIGIRTCP set-up requests, which wait for
// the line's own locks.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../lines/LinePeers.h"
#include "ContainerSupport.h"
#include "drivers/containers/XCDriverConnectionGUTILTCP.h"
#include "drivers/containers/XCDriverConnectionOwnEthernet.h"
#include "drivers/containers/XCDriverContainerGUTILTCP.h"
#include "drivers/containers/XCDriverContainerKIGIRTCP.h"
#include "drivers/containers/XCDriverContainerSUKUSTCP.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace {

std::string childText(const XmlDocument& document, const wchar_t* path) {
    XCWString text;
    document.getChildText(text, path, L"<none>");
    XCString narrow;
    narrow.assignFromWide(text.data());
    return narrow.data();
}

// The request log's lines that start with the text.
std::vector<std::string> logLines(const std::string& log, const std::string& start) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        // A last line without a newline still counts: its end becomes the log's size, and the step
        // past it then ends the loop.
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        // Only a match at the start of the line counts, so "set 16 addr 14257" finds writes to
        // that register and not lines that merely mention it.
        if (line.compare(0, start.size(), start) == 0)
            out.push_back(line);
        at = end + 1;
    }
    return out;
}

// The register values of a 32-byte text field as the log shows them.
std::string fieldValues(const std::string& text) {
    // Two characters share a register, the first in the high byte, and 16 registers make the
    // field. "Plant" gives 80*256+108 = 20588, then 24942, then 116*256 = 29696 for the lone "t",
    // then 13 zeros. Text beyond 32 bytes is cut.
    std::string out;
    for (int i = 0; i < 32; i += 2) {
        // The cast to unsigned char keeps a byte above 127 from turning negative and spoiling the
        // register value.
        const int hi = i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : 0;
        const int lo = i + 1 < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i + 1]) : 0;
        out += (i ? "," : "") + std::to_string(hi * 256 + lo);
    }
    return out;
}

// The settle time and the verification port are static, so they outlive a test. SetUp shortens the
// wait to 10 ms, and TearDown sets 1000 ms and port 502 again, even for tests that never touched
// the port, so no test hands its values to the next.
class OwnEthernet : public ::testing::Test {
protected:
    void SetUp() override { XCDriverConnectionOwnEthernet::setSettleMs(10); }
    void TearDown() override {
        XCDriverConnectionOwnEthernet::setSettleMs(1000);
        XCDriverConnectionGUTILTCP::setVerificationPort(502);
    }
    // Returns the port to connect to, which the callers require to be above zero. The caller's
    // arguments follow the common ones, and each slave of a test is given the same log file.
    int slave(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--tcp", "--log", folder.at("requests.log")};
        all.insert(all.end(), args.begin(), args.end());
        return startSlave(peer, all);
    }
    std::string log() const { return folder.read("requests.log"); }

    // Members are destroyed in reverse order, so the peer goes before the folder that holds its
    // request log.
    ScratchFolder folder;
    std::unique_ptr<PeerProcess> peer;
};

// The GUTIL interface at unit 1: MAC 00-90-E8-12-34-56, DHCP off, address
// 192.168.1.10/255.255.255.0 via 192.168.1.1, Wi-Fi on with SSID "Plant"
// and password "s3cret".
std::vector<std::string> gutilRegisters() {
    // The block at 14250 is laid out without gaps: DHCP at 14250, address at 14251, netmask at
    // 14253, gateway at 14255, the Wi-Fi flag at 14257, the SSID from 14258 and the password from
    // 14274. That is why the Wi-Fi writes below start at 14257. An address takes two registers:
    // 0xC0A8, 0x010A is 192.168 and 1.10.
    return {"--registers", "14067=0x0090,0xE812,0x3456", "--registers",
            "14250=0,0xC0A8,0x010A,0xFFFF,0xFF00,0xC0A8,0x0101,1," + fieldValues("Plant") + "," +
                fieldValues("s3cret")};
}

// The Ethernet block comes first in the document although it is the second argument; both
// arguments are plain strings, so swapping them would compile.
std::string gutilWrite(const std::string& wifi, const std::string& ethernet) {
    return "<deviceCfg>" + ethernet + wifi + "</deviceCfg>";
}

} // namespace

// Request 34 reads the set-up into the answer document. Address, gateway and netmask lie in three
// separate register pairs, 16 registers apart, so one of them can fail after another has already
// been read.
TEST_F(OwnEthernet, SukusReadsTheModuleAndStopsAtTheFirstFailedRead) {
    // Address and gateway, netmask: the whole set-up.
    int port = slave({"--station", "255", "--registers", "61440=0xC0A8,0x010A", "--registers",
                      "61456=0xC0A8,0x0101", "--registers", "61472=0xFFFF,0xFF00"});
    ASSERT_GT(port, 0);
    XCDriverContainerSUKUSTCP container(new ProbeMeter(L"RITAL"));
    ASSERT_EQ(1, loadContainer(container, containerElement("ModbusTCP", port)));
    XmlDocument answer;
    EXPECT_EQ(0, container.lineRequest(34, nullptr, &container, &answer));
    EXPECT_EQ("192.168.1.10", childText(answer, L"address"));
    EXPECT_EQ("192.168.1.1", childText(answer, L"gateway"));
    EXPECT_EQ("255.255.255.0", childText(answer, L"netmask"));
    EXPECT_NE(std::string::npos, log().find("fc 4 addr 61440 count 2"));

    // A module that answers the address but not the gateway.
    port = slave({"--station", "255", "--registers", "61440=0xC0A8,0x010A"});
    ASSERT_GT(port, 0);
    XCDriverContainerSUKUSTCP cut(new ProbeMeter(L"RITAL"));
    ASSERT_EQ(1, loadContainer(cut, containerElement("ModbusTCP", port)));
    XmlDocument partial;
    // The request as a whole fails with 4100, but the address read before the failure stays in the
    // answer; a caller has to look at the result, not only at the document.
    EXPECT_EQ(4100, cut.lineRequest(34, nullptr, &cut, &partial));
    EXPECT_EQ("192.168.1.10", childText(partial, L"address"));
    EXPECT_EQ("<none>", childText(partial, L"gateway"));
    EXPECT_EQ("<none>", childText(partial, L"netmask"));
}

// Reads the set-up with request 34, then writes it with request 33, and compares the written
// registers in the slave's log. The later writes build on the first one, because the slave keeps
// what was written.
TEST_F(OwnEthernet, GutilReadShowsNoPasswordAndAChangedBlockIsWrittenAndVerified) {
    std::vector<std::string> args = gutilRegisters();
    const int port = slave(args);
    ASSERT_GT(port, 0);
    XCDriverConnectionGUTILTCP::setVerificationPort(port);
    XCDriverContainerGUTILTCP container(new ProbeMeter(L"LIZO"));
    ASSERT_EQ(1, loadContainer(container, containerElement("ModbusTCP", port)));

    XmlDocument read;
    ASSERT_EQ(0, container.lineRequest(34, nullptr, &container, &read));
    EXPECT_EQ("0", childText(read, L"EthernetConfig/DHCP"));
    EXPECT_EQ("192.168.1.10", childText(read, L"EthernetConfig/address"));
    EXPECT_EQ("255.255.255.0", childText(read, L"EthernetConfig/netmask"));
    EXPECT_EQ("1", childText(read, L"WifiConfig/WiFi"));
    EXPECT_EQ("Plant", childText(read, L"WifiConfig/SSID"));
    // Eight asterisks stand for the six characters of "s3cret", so the mask does not give away the
    // length.
    EXPECT_EQ("********", childText(read, L"WifiConfig/password"));

    // Both blocks changed, verified: the Ethernet one read back at the new
    // address (the slave again).
    XmlDocument write;
    ASSERT_TRUE(
        write.parse(gutilWrite("<WifiConfig changed=\"T\" default=\"N\"><WiFi>1</WiFi><SSID>Mill</SSID>"
                               "<password>n3w-pass</password></WifiConfig>",
                               "<EthernetConfig changed=\"T\" default=\"N\"><DHCP>0</DHCP>"
                               "<address>127.0.0.1</address><netmask>255.0.0.0</netmask>"
                               "<gateway>127.0.0.1</gateway></EthernetConfig>")
                        .c_str()));
    EXPECT_EQ(0, container.lineRequest(33, nullptr, &container, &write)) << log();
    // The request had no mac element: the write adds it to the caller's own document, from the
    // three registers at 14067.
    EXPECT_EQ("00-90-E8-12-34-56", childText(write, L"EthernetConfig/mac"));
    const std::string all = log();
    EXPECT_NE(std::string::npos,
              all.find("set 16 addr 14257 values 1," + fieldValues("Mill") + "," + fieldValues("n3w-pass")))
        << all;
    // Worked out per register: 127.0 is 127*256 = 32512, 0.1 is 1, 255.0 is 65280 and 0.0 is 0.
    // The leading 0 is DHCP off, and the seven values end just before the Wi-Fi flag.
    EXPECT_NE(std::string::npos, all.find("set 16 addr 14250 values 0,32512,1,65280,0,32512,1")) << all;
    // No default coil without "default" "Y".
    EXPECT_TRUE(logLines(all, "set 5").empty()) << all;

    // The mask, or nothing, keeps the device's password.
    for (const char* kept : {"********", ""}) {
        XmlDocument again;
        ASSERT_TRUE(
            again.parse(gutilWrite(std::string("<WifiConfig changed=\"T\" default=\"N\"><WiFi>1</WiFi>"
                                               "<SSID>Kiln</SSID><password>") +
                                       kept + "</password></WifiConfig>",
                                   "<EthernetConfig changed=\"F\"/>")
                            .c_str()));
        EXPECT_EQ(0, container.lineRequest(33, nullptr, &container, &again)) << kept;
        const std::vector<std::string> writes = logLines(log(), "set 16 addr 14257");
        ASSERT_FALSE(writes.empty());
        // The expected password is the one stored by the first write, neither the asterisks nor
        // the "s3cret" the slave started with, so it has to come from the device's present
        // registers.
        EXPECT_EQ("set 16 addr 14257 values 1," + fieldValues("Kiln") + "," + fieldValues("n3w-pass"),
                  writes.back());
    }
}

TEST_F(OwnEthernet, GutilWriteFailures) {
    // Each case starts its own slave with the registers above plus its extra arguments. The flag
    // anyTraffic says whether the log may hold a request at all, which separates a refusal before
    // the bus from a failure on it.
    const struct {
        const char* name;
        std::vector<std::string> slaveArgs;
        std::string wifi;
        int result;
        bool anyTraffic;
    } cases[] = {
        // The read-back of the Wi-Fi block fails: not verified.
        {"verification fails",
         {"--read-functions", "4"},
         "<WifiConfig changed=\"T\" default=\"N\"><WiFi>1</WiFi><SSID>Mill</SSID><password>p</password>"
         "</WifiConfig>",
         4104,
         true},
        // Only 100 coils: the default coil is refused before the block.
        {"coil refused",
         {"--bits", "0=0"},
         "<WifiConfig changed=\"T\" default=\"Y\"><WiFi>1</WiFi><SSID>Mill</SSID><password>p</password>"
         "</WifiConfig>",
         4096,
         true},
        // Characters that do not fit one byte: nothing reaches the bus.
        {"wide SSID",
         {},
         "<WifiConfig changed=\"T\" "
         "default=\"N\"><WiFi>1</WiFi><SSID>\xE4\xB8\xAD</SSID><password>p</password>"
         "</WifiConfig>",
         4100,
         false},
        {"wide password",
         {},
         "<WifiConfig changed=\"T\" "
         "default=\"N\"><WiFi>1</WiFi><SSID>Mill</SSID><password>\xE2\x82\xAC</password>"
         "</WifiConfig>",
         4100,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = gutilRegisters();
        args.insert(args.end(), c.slaveArgs.begin(), c.slaveArgs.end());
        ::unlink(folder.at("requests.log").c_str());
        const int port = slave(args);
        ASSERT_GT(port, 0);
        XCDriverContainerGUTILTCP container(new ProbeMeter(L"LIZO"));
        ASSERT_EQ(1, loadContainer(container, containerElement("ModbusTCP", port)));
        XmlDocument write;
        // The Ethernet block is marked unchanged, so the result comes from the Wi-Fi block alone
        // and no verification port is needed.
        ASSERT_TRUE(write.parse(gutilWrite(c.wifi, "<EthernetConfig changed=\"F\"/>").c_str()));
        EXPECT_EQ(c.result, container.lineRequest(33, nullptr, &container, &write)) << log();
        EXPECT_EQ(c.anyTraffic, !logLines(log(), "fc ").empty()) << log();
        // With the coil refused, the block after it must not be written either, or the device
        // would be left with half of the change.
        if (c.result == 4096) {
            EXPECT_TRUE(logLines(log(), "set 16").empty()) << log();
        }
    }
}

// The station-number change asks the container's model for its range
// first: outside it, or for another kind of container, nothing is sent.
TEST_F(OwnEthernet, StationChangeStaysInTheModelsRange) {
    const int port = slave({});
    ASSERT_GT(port, 0);
    XCDriverContainerGUTILTCP container(new ProbeMeter(L"LIZO"));
    ASSERT_EQ(1, loadContainer(container, containerElement("ModbusTCP", port)));
    // The stranger is loaded from the same element as the container, so being another kind of
    // target is what sets its request apart; station 7 is accepted for the container itself.
    ProbeContainer stranger;
    ASSERT_EQ(1, loadContainer(stranger, containerElement("ModbusTCP", port)));
    ProbeMeter* meter = static_cast<ProbeMeter*>(container.getDevice());

    const struct {
        XCDriver* target;
        const char* station;
        int result;
    } cases[] = {
        {&container, "0", 4100}, {&container, "256", 4100}, {&stranger, "7", 4100}, {&container, "7", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.station);
        XmlDocument request;
        ASSERT_TRUE(request.parse(
            (std::string("<request><newStnum>") + c.station + "</newStnum></request>").c_str()));
        EXPECT_EQ(c.result, container.lineRequest(30, nullptr, c.target, &request));
    }
    // Four requests leave one recorded change, to 7: the refused ones never got as far as the
    // model's station change.
    EXPECT_EQ(1, meter->stationChanges.load());
    EXPECT_EQ(7, meter->lastStation.load());
    EXPECT_TRUE(logLines(log(), "fc ").empty()) << log();
}

// A KIGIRTCP set-up read waits while the line's turn is held (as by the
// polling thread), and reads the interface once it is free.
TEST_F(OwnEthernet, KigirSetupWaitsForTheLinesTurn) {
    // Everything comes from one run of registers at 22020. The address takes the first two, and
    // the MAC starts ten registers on, at 22030.
    const int port = slave({"--one-bank", "--registers",
                            "22020=0xC0A8,0x010A,0xC0A8,0x0101,0xFFFF,0xFF00,0,0,0,0,0x0090,0xE812,0x3456",
                            "--registers", "1000=0x0001,0x0300,0x0100"});
    ASSERT_GT(port, 0);
    XCDriverContainerKIGIRTCP container(new ProbeMeter(L"KIGIR"));
    ASSERT_EQ(1, loadContainer(container, containerElement("ModbusTCP", port)));

    std::promise<void> holding;
    std::atomic<bool> release{false};
    std::thread holder([&] {
        // The promise is fulfilled inside the callback, so the wait below ends only when the turn
        // is really held. The 60 second ceiling lets go of the line if the release never comes.
        container.getConnection()->runHoldingLine(1000, 1000, [&] {
            holding.set_value();
            waitUntil([&] { return release.load(); }, 60000);
            return 0;
        });
    });
    holding.get_future().wait();
    XmlDocument answer;
    std::future<int> request = std::async(
        std::launch::async, [&] { return container.lineRequest(34, nullptr, &container, &answer); });
    // While the turn is held nothing reaches the interface.
    EXPECT_EQ(std::future_status::timeout, request.wait_for(std::chrono::milliseconds(300)));
    EXPECT_TRUE(logLines(log(), "fc ").empty()) << log();
    // Release has to come before the join and the get; the other way round, both would wait for
    // the holder's ceiling.
    release.store(true);
    holder.join();
    EXPECT_EQ(0, request.get());
    EXPECT_EQ("192.168.1.10", childText(answer, L"address"));
    // This container writes the MAC with colons, where the GUTIL one uses hyphens.
    EXPECT_EQ("00:90:E8:12:34:56", childText(answer, L"MAC"));
}
