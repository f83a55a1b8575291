// The GSM modem line and the simulator line, each with its polling thread.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "drivers/framework/FrameworkTestDrivers.h"
#include "drivers/framework/XCDriverConnectionGSM.h"
#include "drivers/framework/XCDriverConnectionSimulator.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/PasswordScrambling.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "support/WaitUntil.h"

namespace {

// A device whose every poll step and identification runs one Modbus read
// on its line and keeps the status each exchange ended with; it counts the
// real and the simulated slots it was called on.
class CountingDevice : public XCDriverDevice {
public:
    explicit CountingDevice(const wchar_t* name, XCDriverConnection* watched = nullptr)
        : XCDriverDevice(new XCDriverVars()), m_watched(watched) {
        setName(name);
        setId(name);
    }
    const wchar_t* getType() const override { return L"TESTDEV"; }
    bool canSetBaudRate() const override { return false; }
    bool identify(XCDriverConnection* line, bool) override { return exchange(line); }
    PollTransactionResult pollTransaction(XCDriverConnection* line) override {
        return exchange(line) ? PollCycleDone : PollFailed;
    }
    int pollStep(XCDriverConnection* line) override {
        ++realSteps;
        return XCDriverDevice::pollStep(line);
    }
    int prepareCycle(XCDriverConnection*) override { return ++realPrepares, 2; }
    int writePendingValues(XCDriverConnection*) override { return ++realWrites, 0; }
    int simulatedPollStep(XCDriverConnection*) override {
        // Two steps a turn: the first asks for another.
        return (++simulatedSteps % 2) == 1 ? 1 : 2;
    }
    int simulatedPrepareCycle(XCDriverConnection*) override { return ++simulatedPrepares, 2; }
    int simulatedWritePendingValues(XCDriverConnection*) override {
        ++simulatedWrites;
        setPendingWrites(false);
        return 0;
    }
    int simulatedRequest(XCDriverConnection*, int type, XCHttpTaskProgress*, XmlDocument*) override {
        lastSimulatedRequest = type;
        return 0;
    }

    std::atomic<int> realSteps{0}, realPrepares{0}, realWrites{0};
    std::atomic<int> simulatedSteps{0}, simulatedPrepares{0}, simulatedWrites{0};
    std::atomic<int> lastSimulatedRequest{-1};
    std::atomic<int> exchanges{0}, pendingAfterExchange{0}, lineUsableSeen{0};

private:
    bool exchange(XCDriverConnection* line) {
        XCModBusTransaction t;
        t.buildReadRegisters(1, 0, 2, 3);
        line->execute(&t, true);
        ++exchanges;
        if (t.getStatus() == XCDeviceTransaction::PENDING)
            ++pendingAfterExchange;
        if (m_watched != nullptr && (m_watched->getStatus() == STATUS_OK || m_watched->isLineReady()))
            ++lineUsableSeen;
        return t.getStatus() == XCDeviceTransaction::OK;
    }
    XCDriverConnection* m_watched;
};

// A progress object that records what was set on it.
class LineRequestProgressLog : public XCHttpTaskProgress {
public:
    void setTitle(int id) override { titles.push_back(id); }
    void setDescription(int id) override { descriptions.push_back(id); }
    void setDescriptions(int, int, int) override { ++alternations; }
    void setPercentDone(double p) override { percents.push_back(p); }
    std::vector<int> titles, descriptions;
    std::vector<double> percents;
    int alternations = 0;
};

XmlNode* gsmLineElement(XmlDocument& doc,
                        const std::vector<std::pair<const wchar_t*, const wchar_t*>>& keys) {
    XmlNode* e = doc.createRoot(L"device");
    e->setChildText(L"id", L"G1");
    e->setChildText(L"name", L"Modem line");
    for (const auto& k : keys)
        e->setChildText(k.first, k.second);
    return e;
}

void stopModemOrSimulatorLine(XCDriverConnection& line) {
    line.stop();
    EXPECT_TRUE(waitUntil([&] { return line.isStopped(); }, 30000));
}

typedef DriverEventsFixture GsmLine;
typedef DriverEventsFixture SimulatorLine;

} // namespace

TEST(GsmLineConfig, ModemKeysAreConvertedAndSavedAsRead) {
    const struct {
        const wchar_t* baudRate;
        int code;
    } speeds[] = {{L"4800", 12}, {L"9600", 13}, {L"19200", 14}, {L"38400", 15}, {L"57600", 14}, {L"", 14}};
    for (const auto& s : speeds) {
        XmlDocument doc;
        XCDriverConnectionGSM line;
        ASSERT_EQ(1, line.loadConfig(gsmLineElement(doc, {{L"baudRate", s.baudRate}})));
        EXPECT_EQ(s.code, line.getSpeedCode()) << s.baudRate;
        EXPECT_EQ(30000, line.getMaxInactiveTime());
        EXPECT_EQ(10800000, line.getMaxReservedTime());
        EXPECT_EQ(0, line.getStopBitsCode());
        EXPECT_EQ(0, line.getParityCode());
        EXPECT_EQ(8, line.getDataBits());
        EXPECT_EQ(4, line.matchesLineConfig());
    }
    const struct {
        const wchar_t *stopBit, *parity;
        int stopCode, parityCode;
    } formats[] = {{L"1", L"0", 0, 0}, {L"2", L"1", 2, 2}, {L"0", L"2", 2, 1}};
    for (const auto& f : formats) {
        XmlDocument doc;
        XCDriverConnectionGSM line;
        ASSERT_EQ(1, line.loadConfig(gsmLineElement(doc, {{L"stopBit", f.stopBit}, {L"parity", f.parity}})));
        EXPECT_EQ(f.stopCode, line.getStopBitsCode());
        EXPECT_EQ(f.parityCode, line.getParityCode());
    }

    // Every modem key read is written back as it was, the PIN scrambled.
    wchar_t pin[64] = L"1234";
    ASSERT_EQ(1, scrambleToHexText(pin, 64));
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> keys = {
        {L"port", L"3"},
        {L"baudRate", L"9600"},
        {L"initString", L"AT&F"},
        {L"stopBit", L"1"},
        {L"parity", L"0"},
        {L"dataBits", L"8"},
        {L"timeoutCall", L"60"},
        {L"timeoutWait", L"30"},
        {L"pin", pin},
        {L"maxInactiveTime", L"0"},
        {L"maxReservedConnectionTime", L"5000"}};
    XmlDocument doc;
    XCDriverConnectionGSM line;
    ASSERT_EQ(1, line.loadConfig(gsmLineElement(doc, keys)));
    EXPECT_TRUE(line.hasPin());
    EXPECT_EQ(3, line.getPort());
    EXPECT_EQ(5000, line.getMaxReservedTime());
    XmlDocument saved;
    XmlNode* out = saved.createRoot(L"device");
    ASSERT_EQ(1, line.saveConfig(out));
    for (const auto& k : keys)
        EXPECT_EQ(std::wstring(k.second), childText(out, k.first)) << k.first;
    XCString text;
    saved.toString(text, false);
    EXPECT_EQ(std::string::npos, std::string(text.data()).find("1234"));
    EXPECT_TRUE(line.matchesConfig(out, false));
    out->setChildText(L"port", L"4");
    EXPECT_FALSE(line.matchesConfig(out, false));
}

TEST(GsmLineRequests, OnlyTheKnownTypesReachTheDevice) {
    XCDriverConnectionGSM line;
    CountingDevice device(L"D1");
    LineRequestProgressLog unsupported;
    EXPECT_EQ(4097, line.lineRequest(7, &unsupported, &device, nullptr));
    EXPECT_TRUE(unsupported.titles.empty());
    EXPECT_EQ(0, unsupported.alternations);
    // The device's own answer: 29 done, the others not supported.
    LineRequestProgressLog untitled;
    EXPECT_EQ(4097, line.lineRequest(44, &untitled, &device, nullptr));
    EXPECT_EQ(std::vector<int>({35032}), untitled.titles);
    EXPECT_EQ(0, line.deviceRequest(&line, 29, nullptr, nullptr));
    EXPECT_EQ(4097, line.deviceRequest(&line, 1, nullptr, nullptr));
    LineRequestProgressLog read;
    EXPECT_EQ(4097, line.lineRequest(1, &read, &device, nullptr));
    EXPECT_EQ(std::vector<int>({35029, 35032}), read.titles);
    EXPECT_EQ(std::vector<int>({35033}), read.descriptions);
}

TEST_F(GsmLine, DevicesTimeOutOnceAndTheLineNeverReportsItselfUsable) {
    XmlDocument doc;
    wchar_t pin[64] = L"4321";
    ASSERT_EQ(1, scrambleToHexText(pin, 64));
    XCDriverConnectionGSM line;
    ASSERT_EQ(1, line.loadConfig(gsmLineElement(doc, {{L"port", L"1"}, {L"pin", pin}})));
    CountingDevice device(L"Remote analyser", &line);
    line.addChild(&device);

    // Without a modem connection an exchange fails at once.
    XCModBusTransaction t;
    t.buildReadRegisters(1, 0, 2, 3);
    line.execute(&t, true);
    EXPECT_EQ(XCDeviceTransaction::ERROR, t.getStatus());
    EXPECT_EQ(0, line.open());
    EXPECT_EQ(0, line.isLineReady());

    startCapture();
    ASSERT_EQ(1, line.start());
    EXPECT_TRUE(waitUntil([&] { return device.getStatus() == XCDriver::STATUS_TIMEOUT; }, 30000));
    const int seen = device.exchanges.load();
    EXPECT_TRUE(waitUntil([&] { return device.exchanges.load() >= seen + 10; }, 30000));
    stopModemOrSimulatorLine(line);
    const std::string log = captured();

    EXPECT_EQ(XCDriver::STATUS_TIMEOUT, device.getStatus());
    EXPECT_EQ(1, countOf(log, "Driver 'Remote analyser' goes to TIMEOUT status")) << log;
    EXPECT_EQ(0, device.pendingAfterExchange.load());
    EXPECT_EQ(0, device.lineUsableSeen.load());
    EXPECT_NE(XCDriver::STATUS_OK, line.getStatus());
    EXPECT_EQ(std::string::npos, log.find("4321")) << log;
    line.removeChild(&device);
}

TEST_F(SimulatorLine, CallsOnlyTheSimulatedSlots) {
    XCDriverConnectionSimulator line;
    XmlDocument doc;
    XmlNode* e = doc.createRoot(L"device");
    e->setChildText(L"id", L"S1");
    e->setChildText(L"name", L"Simulator");
    ASSERT_EQ(1, line.loadConfig(e));
    CountingDevice on(L"On"), off(L"Off");
    off.setCommEnabled(false);
    on.setPrepareCycleFlag(true);
    on.setPendingWrites(true);
    line.addChild(&on);
    line.addChild(&off);

    // The transport does nothing: a pending exchange stays pending.
    XCModBusTransaction t;
    t.buildReadRegisters(1, 0, 2, 3);
    line.execute(&t, true);
    EXPECT_EQ(XCDeviceTransaction::PENDING, t.getStatus());
    EXPECT_EQ(6, line.matchesLineConfig());

    ASSERT_EQ(1, line.start());
    EXPECT_TRUE(waitUntil(
        [&] {
            return on.simulatedSteps.load() >= 6 && off.getStatus() == XCDriver::STATUS_COMM_DISABLED &&
                   on.simulatedWrites.load() >= 1;
        },
        30000));
    stopModemOrSimulatorLine(line);
    EXPECT_GE(on.simulatedPrepares.load(), 1);
    EXPECT_EQ(0, on.realSteps.load() + on.realPrepares.load() + on.realWrites.load());
    EXPECT_EQ(0, off.realSteps.load() + off.simulatedSteps.load() + off.simulatedPrepares.load());
    EXPECT_EQ(XCDriver::STATUS_COMM_DISABLED, off.getStatus());

    // Requests go to the simulated request; the newer types are refused
    // without touching the progress.
    LineRequestProgressLog refused;
    EXPECT_EQ(4097, line.lineRequest(60, &refused, &on, nullptr));
    EXPECT_TRUE(refused.titles.empty());
    EXPECT_EQ(0, refused.alternations);
    LineRequestProgressLog untitled;
    EXPECT_EQ(0, line.lineRequest(11, &untitled, &on, nullptr));
    EXPECT_EQ(11, on.lastSimulatedRequest.load());
    EXPECT_EQ(std::vector<int>({35032}), untitled.titles);
    EXPECT_EQ(std::vector<int>({24561}), untitled.descriptions);
    EXPECT_EQ(0, line.deviceRequest(&line, 29, nullptr, nullptr));
    EXPECT_EQ(4097, line.deviceRequest(&line, 1, nullptr, nullptr));
    line.removeChild(&on);
    line.removeChild(&off);
}
