#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LinePeers.h"
#include "drivers/lines/XCConnectionEthBase.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/framework/XCDriverConnectionGTCP.h"
#include "drivers/framework/XCDriverConnectionGUDP.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ThreadSupport.h"
#include "platform/XCClock.h"
#include "support/WaitUntil.h"

namespace {
const int kTimeOut = 100; // the line's own time-out, added to 750 ms

struct Outcome {
    int status = -1;
    int exception = 0;
    int elapsedMs = 0;
    // The tick read right after the exchange returned.
    uint32_t endTick = 0;
    std::vector<int> registers;
};

// Reads registers 8 to 12 of station 1 once.
Outcome readOnce(XCDriverConnectionGenericBase& line) {
    XCModBusTransaction t;
    t.buildReadRegisters(1, 8, 5, 3);
    uint32_t begin = getTickCountMs();
    line.execute(&t, true);
    Outcome o;
    o.endTick = getTickCountMs();
    o.elapsedMs = tickDiffMs(o.endTick, begin);
    o.status = t.getStatus();
    o.exception = t.getExceptionCode();
    if (o.status == XCDeviceTransaction::OK)
        for (int r = 8; r < 13; ++r)
            o.registers.push_back(t.getRegister(r));
    return o;
}

const std::vector<int> kGoodRegisters = {0x1008, 0x1009, 16712, 0, 0x100C};

struct Case {
    const char* mode;
    int status;
    int exception;
    int minMs; // bounds of the exchange's duration; a loaded machine may
    int maxMs; // add to the upper one, only a hang goes past its margin
};

void checkOutcome(const Case& c, const Outcome& o) {
    EXPECT_EQ(c.status, o.status) << transactionStatusName(o.status);
    if (c.status == XCDeviceTransaction::OK) {
        EXPECT_EQ(kGoodRegisters, o.registers);
    }
    if (c.status == XCDeviceTransaction::BAD_REQUEST) {
        EXPECT_EQ(c.exception, o.exception);
    }
    EXPECT_GE(o.elapsedMs, c.minMs);
    EXPECT_LE(o.elapsedMs, c.maxMs + ceilingMs(20000));
}
} // namespace

TEST(LineExchange, SerialLineAgainstSlaveOnPty) {
    // The pre-send delay of 40 ms comes first; a silent or late slave costs
    // 750 + 100 ms of waiting.
    const Case cases[] = {
        {"good", XCDeviceTransaction::OK, 0, 40, 850},
        {"exception", XCDeviceTransaction::BAD_REQUEST, 2, 40, 850},
        {"dribble", XCDeviceTransaction::OK, 0, 40, 800},
        {"badcrc", XCDeviceTransaction::BAD_CRC, 0, 40, 850},
        {"garbage", XCDeviceTransaction::ERROR, 0, 40, 850},
        {"wrongstation", XCDeviceTransaction::ERROR, 0, 40, 850},
        {"delay", XCDeviceTransaction::TIMEOUT, 0, 890, 3400},
        {"silence", XCDeviceTransaction::TIMEOUT, 0, 890, 3400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PtyPair pty;
        ASSERT_TRUE(pty.ready());
        std::unique_ptr<PeerProcess> slave;
        ASSERT_EQ(0, startSlave(slave, {"--rtu", pty.slaveEnd(), "--mode", c.mode}));
        XCDriverConnectionGRS line;
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(kTimeOut);
        ASSERT_EQ(1, line.open());
        Outcome o = readOnce(line);
        checkOutcome(c, o);
        if (c.status == XCDeviceTransaction::OK) {
            // The line keeps working for the next request.
            Outcome again = readOnce(line);
            EXPECT_EQ(XCDeviceTransaction::OK, again.status);
        }
    }
}

TEST(LineExchange, ModbusTcpLineAgainstSlave) {
    XCDriverConnectionGMBTCP::setAnswerLimitMs(1000);
    const Case cases[] = {
        {"good", XCDeviceTransaction::OK, 0, 40, 850},
        {"exception", XCDeviceTransaction::BAD_REQUEST, 2, 40, 850},
        {"busyonce", XCDeviceTransaction::OK, 0, 140, 900}, // sent again after 100 ms
        {"stale", XCDeviceTransaction::OK, 0, 40, 700},
        {"dribble", XCDeviceTransaction::OK, 0, 40, 1000},
        {"garbage", XCDeviceTransaction::BAD_ANSWER, 0, 40, 850},
        {"wrongstation", XCDeviceTransaction::ERROR, 0, 40, 850},
        {"silence", XCDeviceTransaction::TIMEOUT, 0, 1140, 3700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<PeerProcess> slave;
        int port = startSlave(slave, {"--tcp", "--mode", c.mode});
        ASSERT_GT(port, 0);
        XCDriverConnectionGMBTCP line;
        static_cast<XCConnectionEthBase*>(line.getConnection())->setAddress("127.0.0.1", port);
        line.setTimeOut(kTimeOut);
        ASSERT_EQ(1, line.open());
        int idBefore = line.getTransactionId();
        checkOutcome(c, readOnce(line));
        if (std::string(c.mode) == "busyonce")
            EXPECT_EQ(idBefore + 2, line.getTransactionId());
        else
            EXPECT_EQ(idBefore + 1, line.getTransactionId());
    }
    XCDriverConnectionGMBTCP::setAnswerLimitMs(30000);
}

TEST(LineExchange, RtuFramesOverTcpAndUdp) {
    const Case tcpCases[] = {
        {"good", XCDeviceTransaction::OK, 0, 40, 850},
        {"badcrc", XCDeviceTransaction::BAD_CRC, 0, 40, 850},
        {"silence", XCDeviceTransaction::TIMEOUT, 0, 890, 3400},
    };
    for (const Case& c : tcpCases) {
        SCOPED_TRACE(std::string("tcp ") + c.mode);
        std::unique_ptr<PeerProcess> slave;
        int port = startSlave(slave, {"--tcp", "--framer", "rtu", "--mode", c.mode});
        ASSERT_GT(port, 0);
        XCDriverConnectionGTCP line;
        static_cast<XCConnectionEthBase*>(line.getConnection())->setAddress("127.0.0.1", port);
        line.setTimeOut(kTimeOut);
        ASSERT_EQ(1, line.open());
        checkOutcome(c, readOnce(line));
    }

    std::unique_ptr<PeerProcess> slave;
    int port = startSlave(slave, {"--udp", "--framer", "rtu"});
    ASSERT_GT(port, 0);
    XCDriverConnectionGUDP line;
    static_cast<XCConnectionEthBase*>(line.getConnection())->setAddress("127.0.0.1", port);
    line.setTimeOut(kTimeOut);
    ASSERT_EQ(1, line.open());
    checkOutcome({"udp good", XCDeviceTransaction::OK, 0, 40, 700}, readOnce(line));
}

TEST(LineExchange, TcpLineReconnectsToAPeerThatDroppedIt) {
    std::unique_ptr<PeerProcess> slave;
    int port = startSlave(slave, {"--tcp", "--framer", "rtu", "--mode", "good"});
    ASSERT_GT(port, 0);
    XCDriverConnectionGTCP line;
    static_cast<XCConnectionEthBase*>(line.getConnection())->setAddress("127.0.0.1", port);
    line.setTimeOut(kTimeOut);
    ASSERT_EQ(1, line.open());
    ASSERT_EQ(XCDeviceTransaction::OK, readOnce(line).status);
    // The slave goes away: the exchange fails without hanging.
    slave->stop();
    Outcome down = readOnce(line);
    EXPECT_NE(XCDeviceTransaction::OK, down.status);
    EXPECT_LE(down.elapsedMs, 3400 + ceilingMs(20000));
}

TEST(LineExchange, LineRulesAroundTheExchange) {
    std::unique_ptr<PeerProcess> slave;
    int port = startSlave(slave, {"--tcp", "--framer", "rtu"});
    ASSERT_GT(port, 0);
    XCDriverConnectionGTCP line;
    static_cast<XCConnectionEthBase*>(line.getConnection())->setAddress("127.0.0.1", port);

    // A transaction that was never built is a programming error.
    XCModBusTransaction empty;
    EXPECT_THROW(line.execute(&empty, true), Domain::CoreExceptionNS::CoreException);

    // A stream line that lost its peer opens again before sending; a
    // datagram line that is not open ends with ERROR without sending.
    XCModBusTransaction t;
    t.buildReadRegisters(1, 0, 2, 3);
    XCDriverConnectionGUDP closed;
    static_cast<XCConnectionEthBase*>(closed.getConnection())->setAddress("127.0.0.1", port);
    closed.execute(&t, true);
    EXPECT_EQ(XCDeviceTransaction::ERROR, t.getStatus());
    t.buildReadRegisters(1, 0, 2, 3);
    line.execute(&t, true);
    EXPECT_EQ(XCDeviceTransaction::OK, t.getStatus());
    line.close();

    ASSERT_EQ(1, line.open());
    // Not waiting for the answer leaves the transaction pending.
    t.buildReadRegisters(1, 0, 2, 3);
    uint32_t begin = getTickCountMs();
    line.execute(&t, false);
    EXPECT_EQ(XCDeviceTransaction::PENDING, t.getStatus());
    EXPECT_LT(tickDiffMs(getTickCountMs(), begin), ceilingMs(20000));
    EXPECT_EQ(XCDriverConnection::IO_IDLE, line.getIoState());

    // Cadence: the second exchange starts at least 1500 ms after the first
    // ended; the stale answer of the unwaited request is flushed first. The
    // line takes the first one's end inside the call, at a moment the test
    // cannot read: the tick read after the call may come later (a busy
    // machine can hold the thread between the two), so the span is counted
    // from the first call's start, which is surely before that end. On the
    // loopback the exchange itself takes well under a tick, so this bound
    // is as strict as the line's own.
    sleepMs(100);
    line.setCadence(true, 1500);
    const Outcome first = readOnce(line);
    EXPECT_EQ(XCDeviceTransaction::OK, first.status);
    Outcome second = readOnce(line);
    EXPECT_EQ(XCDeviceTransaction::OK, second.status);
    EXPECT_GE(tickDiffMs(second.endTick, first.endTick) + first.elapsedMs, 1500);
    // A cadence shorter than the pre-send delay: the two waits overlap and
    // the exchange waits the longer one, the 40 ms pre-send delay.
    line.setCadence(true, 20);
    EXPECT_EQ(XCDeviceTransaction::OK, readOnce(line).status);
    EXPECT_GE(readOnce(line).elapsedMs, 40);
    line.setCadence(false, 0);
    EXPECT_LT(readOnce(line).elapsedMs, ceilingMs(20000));
}

namespace {
// A TCP line whose next send moment the test can ask for.
class GridProbeLine : public XCDriverConnectionGTCP {
public:
    using XCDriverConnectionGenericBase::cadenceEndUs;
    using XCDriverConnectionGenericBase::sendMomentUs;
    using XCDriverConnectionGenericBase::wakeGridUs;
};
} // namespace

// The cadence's end moves later onto the grid the lines share, never
// earlier than the cadence after the last exchange's end; a pre-send delay
// that ends later is kept to the microsecond, and so is a line without a
// cadence.
TEST(LineExchange, TheCadencesEndMovesLaterOntoTheSharedGridAndNeverEarlier) {
    std::unique_ptr<PeerProcess> slave;
    int port = startSlave(slave, {"--tcp", "--framer", "rtu"});
    ASSERT_GT(port, 0);
    GridProbeLine line;
    static_cast<XCConnectionEthBase*>(line.getConnection())->setAddress("127.0.0.1", port);
    line.setTimeOut(kTimeOut);
    ASSERT_EQ(1, line.open());
    // The step: at most a hundredth of the cadence, on points the coarser
    // steps share.
    const struct {
        int periodMs;
        uint64_t stepUs;
    } steps[] = {{3600000, 10000}, {1000, 10000}, {999, 5000}, {500, 5000}, {499, 2000},
                 {200, 2000},      {199, 1000},   {20, 1000},  {0, 1000}};
    for (const auto& c : steps)
        EXPECT_EQ(c.stepUs, GridProbeLine::wakeGridUs(c.periodMs)) << c.periodMs;
    const uint64_t grid = GridProbeLine::wakeGridUs(1234);

    const uint64_t now = XCClock::monotonicUs();
    EXPECT_EQ(now + 40000u, line.sendMomentUs(now, 40)) << "no cadence: the pre-send delay alone";
    line.setCadence(true, 1234);
    EXPECT_EQ(std::max<uint64_t>(now + 40000u, wholeSecondFromUs(now)), line.sendMomentUs(now, 40))
        << "no exchange yet: the next whole second";

    ASSERT_EQ(XCDeviceTransaction::OK, readOnce(line).status);
    // The exchange ended before this reading.
    const uint64_t after = XCClock::monotonicUs();
    const uint64_t due = line.sendMomentUs(after, 40);
    EXPECT_EQ(0u, due % grid) << due;
    // The exchange ended between `now` and `after`: the send waits at least
    // the cadence from then, and less than two steps of the grid more.
    EXPECT_GE(due, now + 1234000u) << "never before the cadence counted from the end";
    EXPECT_LT(due, after + 1234000u + 2 * grid);
    // A pre-send delay that ends after the cadence is not moved.
    EXPECT_EQ(after + 5000000u, line.sendMomentUs(after, 5000));
    line.setCadence(false, 0);
    EXPECT_EQ(after + 40000u, line.sendMomentUs(after, 40));
}

// Where a cadence's wait ends: on the next point of the grid, or on the
// next whole second when that is less than two steps away, so that two
// groups of lines one step apart wake together there again, while the lines
// of one group (their exchanges ending within one step) never part; the
// first exchange waits for the next whole second.
TEST(LineExchange, ACadenceEndsOnTheGridOrOnANearWholeSecondNeverEarlier) {
    const struct {
        uint64_t nowUs, lastEndUs;
        int periodMs;
        uint64_t expectedUs;
        const char* what;
    } cases[] = {
        {5300000, 0, 1000, 6000000, "first exchange: the next whole second"},
        {6000000, 0, 1000, 6000000, "first exchange on a whole second"},
        {0, 3200001, 1000, 4210000, "next point of the 10 ms grid"},
        {0, 3200000, 1000, 4200000, "already on the grid"},
        {0, 3980001, 1000, 5000000, "whole second less than two steps away"},
        {0, 3980000, 1000, 4980000, "whole second two steps away: the grid"},
        {0, 3970001, 1000, 4980000, "the same group, the same point"},
        {0, 3985000, 1000, 5000000, "a group one step ahead ..."},
        {0, 3995000, 1000, 5000000, "... and the one behind it meet"},
        {0, 4796500, 200, 5000000, "2 ms grid: the whole second"},
        {0, 4795000, 200, 4996000, "2 ms grid: the next point"},
        {0, 1000, 3600000, 3600010000, "an hour's cadence"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expectedUs, GridProbeLine::cadenceEndUs(c.nowUs, c.lastEndUs, c.periodMs)) << c.what;

    // Never before the cadence counted from the end, on the grid, and less
    // than two steps later.
    uint64_t lastEnd = 1;
    for (int i = 0; i < 20000; ++i) {
        lastEnd += 997 + static_cast<uint64_t>(i % 13) * 7919u;
        const int period = 1 + (i * 37) % 5000;
        const uint64_t step = GridProbeLine::wakeGridUs(period);
        const uint64_t earliest = lastEnd + static_cast<uint64_t>(period) * 1000u;
        const uint64_t end = GridProbeLine::cadenceEndUs(0, lastEnd, period);
        ASSERT_GE(end, earliest) << lastEnd << " " << period;
        ASSERT_LT(end - earliest, 2 * step) << lastEnd << " " << period;
        ASSERT_EQ(0u, end % step) << lastEnd << " " << period;
    }
}
