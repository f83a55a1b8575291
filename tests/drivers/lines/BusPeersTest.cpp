// ZelBus and IEC 870-5-102 exchanges on a serial generic line with the
// scripted device of tests/peers on the other end of a pty pair.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LinePeers.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/lines/XCIEC8705102Transaction.h"
#include "drivers/lines/XCZelBusTransaction.h"

namespace {
std::unique_ptr<PeerProcess> startBusPeer(const std::string& port, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     std::string(TELVARO_PEERS_DIR) + "/serial_bus_peer.py", port};
    argv.insert(argv.end(), args.begin(), args.end());
    std::unique_ptr<PeerProcess> peer(new PeerProcess(argv));
    std::string line = peer->readLine(30000);
    if (line != "READY")
        ADD_FAILURE() << "the bus peer did not start: " << peer->errorOutput();
    return peer;
}

void openSerialLine(XCDriverConnectionGRS& line) {
    static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
    line.setTimeOut(100);
    ASSERT_EQ(1, line.open());
}
} // namespace

TEST(BusPeers, ZelBusAnswersOfTheResponder) {
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    std::unique_ptr<PeerProcess> peer = startBusPeer(pty.slaveEnd(), {"--zelbus"});
    XCDriverConnectionGRS line;
    openSerialLine(line);
    const struct {
        const char* command;
        int expected;
        bool ack;
        int status;
    } cases[] = {
        {"VER", 10, false, XCDeviceTransaction::OK},      {"BSY", -1, false, XCDeviceTransaction::BUSY},
        {"bsy", -1, false, XCDeviceTransaction::BUSY},    {"CMD", 9, true, XCDeviceTransaction::ERROR},
        {"ACK", 9, true, XCDeviceTransaction::OK},        {"LEN", 10, false, XCDeviceTransaction::ERROR},
        {"LOW", -1, false, XCDeviceTransaction::BAD_CRC}, {"XYZ", -1, false, XCDeviceTransaction::BAD_CRC},
    };
    XCZelBusTransaction t; // one object serves every exchange
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_GT(t.buildShortCommand(1, c.command, c.expected, c.ack), 0);
        line.execute(&t, true);
        EXPECT_EQ(c.status, t.getStatus()) << transactionStatusName(t.getStatus());
    }
    EXPECT_EQ(0, std::string(reinterpret_cast<const char*>(t.frame()), 3).compare("$01"));
}

TEST(BusPeers, TheMeterSeesTheFcbAlternateAndARepeatKeepIt) {
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    // The meter leaves its second request unanswered.
    std::unique_ptr<PeerProcess> meter = startBusPeer(pty.slaveEnd(), {"--iec", "--silent-on", "2"});
    XCDriverConnectionGRS line;
    openSerialLine(line);
    XCIEC8705102Transaction t(1, 1, 0);
    t.buildFrame(11, 0, nullptr);
    line.execute(&t, true);
    EXPECT_EQ(XCDeviceTransaction::OK, t.getStatus());
    t.buildFrame(11, 0, nullptr);
    line.execute(&t, true);
    EXPECT_EQ(XCDeviceTransaction::TIMEOUT, t.getStatus());
    t.toggleFcb();
    t.buildFrame(11, 0, nullptr);
    line.execute(&t, true);
    EXPECT_EQ(XCDeviceTransaction::OK, t.getStatus());
    t.buildFrame(11, 0, nullptr);
    line.execute(&t, true);
    EXPECT_EQ(XCDeviceTransaction::OK, t.getStatus());
    EXPECT_EQ("C 5b", meter->readLine(5000));
    EXPECT_EQ("C 7b", meter->readLine(5000));
    EXPECT_EQ("C 7b", meter->readLine(5000)); // the repeat
    EXPECT_EQ("C 5b", meter->readLine(5000));
}
