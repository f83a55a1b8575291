#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "../lines/LinePeers.h"
#include "FrameworkTestDrivers.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/xml/XmlDocument.h"
#include "model/values/XCValue.h"
#include "support/WaitUntil.h"

// A test device model polled against the Modbus slave on a pty pair: the
// time-out status, its recovery, the retries of a silent slave and the
// writes of described variables.

namespace {

// A serial line that counts the exchanges it runs.
class CountingLine : public XCDriverConnectionGRS {
public:
    void execute(XCDeviceTransaction* transaction, bool waitAnswer) override {
        ++executions;
        if (duringExchange)
            duringExchange();
        XCDriverConnectionGRS::execute(transaction, waitAnswer);
    }
    int executions = 0;
    // Run while a request is on the way, as another thread could.
    std::function<void()> duringExchange;
};

DriverConfigVariable described(int family, int cardinal, int dataType, int count, int address,
                               int writeFunction, double scale) {
    DriverConfigVariable v;
    v.codeFlag = 1;
    v.family = family;
    v.cardinal = cardinal;
    v.dataType = dataType;
    v.registerCount = count;
    v.address = address;
    v.forceable = 1;
    v.writeFunction = writeFunction;
    v.factor = scale;
    return v;
}

// The described variables: a coil at 3, a 16-bit register at 20 and a
// FLOAT32 at 30 (both with Factor 10), a 16-bit register without a factor
// at 21, one with Factor 1 at 22, and one whose write function is unknown.
DriverConfigRecord testRecord() {
    DriverConfigRecord record;
    DriverConfigModbusBlock block;
    block.variables.push_back(described(FamilyDigitalOutput, 1, 7, 1, 3, 5, 1.0));
    block.variables.push_back(described(FamilyAnalogOutput, 1, 0, 1, 20, 16, 0.1));
    block.variables.push_back(described(FamilyAnalogOutput, 2, 4, 2, 30, 16, 0.1));
    block.variables.push_back(described(FamilyAnalogOutput, 3, 0, 1, 21, 16, 0.0));
    block.variables.push_back(described(FamilyAnalogOutput, 4, 0, 1, 22, 16, 1.0));
    block.variables.push_back(described(FamilyAnalogOutput, 5, 0, 1, 23, 3, 1.0));
    record.modbusBlocks.push_back(block);
    return record;
}

// The standard variables, V1 (register 0) and one forceable variable per
// described variable, under the described codes.
class ModelVars : public TestVars {
public:
    explicit ModelVars(const DriverConfigRecord& record) : m_record(record) {}
    bool createVariables() override {
        TestVars::createVariables();
        int n = 0;
        for (const DriverConfigVariable& v : m_record.modbusBlocks[0].variables) {
            std::wstring name = L"W" + std::to_wstring(n++);
            addVariable(v.variableCode(), name.c_str(), "described", XCVSValue::TypeDOUBLE, 0, 0, 0, 2,
                        kNotStored, -1)
                ->setFlagBits(3, 4, -1);
        }
        return true;
    }

private:
    DriverConfigRecord m_record;
};

class ModbusModel : public XCDriverDevice {
public:
    explicit ModbusModel(const DriverConfigRecord& record) : XCDriverDevice(new ModelVars(record)) {
        configRecord = record;
        stationNumber = 1;
        setName(L"MODEL");
    }
    const wchar_t* getType() const override { return L"TESTMODEL"; }
    bool canSetBaudRate() const override { return false; }
    bool identify(XCDriverConnection* line, bool) override {
        XCModBusTransaction t;
        return readRegistersWithRetry(t, line, stationNumber, 0, 1, 3, 3);
    }
    // Only its one transaction: the base runs the poll skeleton around it.
    PollTransactionResult pollTransaction(XCDriverConnection* line) override {
        XCModBusTransaction t;
        if (!readRegistersWithRetry(t, line, stationNumber, readAddress, 2, 3, tries))
            return PollFailed;
        findVariableByCode(kCodeV1)->setValueDouble(t.getRegister(readAddress));
        XCDateTime now;
        now.setToNowUtc();
        setLastReadingTime(now);
        return PollCycleDone;
    }
    // The first register of the poll's read, and the tries of the read.
    int readAddress = 0;
    int tries = 3;
    XCVSVariable* described(int index) {
        return findVariableByCode(configRecord.modbusBlocks[0].variables[index].variableCode());
    }
    bool force(int index, double value) {
        XCDriver::VariableHandle handle = makeHandle(described(index)->getCode());
        return forceVariableDouble(handle, value);
    }
    bool writeForced(XCDriverConnection* line, int index) {
        return writeForcedModbusVariable(line, configRecord, described(index));
    }
};

class DeviceAgainstSlave : public DriverEventsFixture {
protected:
    void SetUp() override {
        DriverEventsFixture::SetUp();
        ASSERT_TRUE(pty.ready());
        startMode("good");
        static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
        line.setTimeOut(100);
        ASSERT_EQ(1, line.open());
    }
    void TearDown() override {
        line.close();
        slave.reset();
        DriverEventsFixture::TearDown();
    }
    void startMode(const char* mode) {
        slave.reset();
        ASSERT_EQ(0, startSlave(slave, {"--rtu", pty.slaveEnd(), "--mode", mode}));
    }
    // The slave's registers (function 3) and coils (function 1) read back.
    int readRegister(int address) {
        XCModBusTransaction t;
        EXPECT_TRUE(XCDriver::readRegistersWithRetry(t, &line, 1, address, 2, 3, 3));
        return t.getRegister(address);
    }
    double readFloat(int address) {
        XCModBusTransaction t;
        EXPECT_TRUE(XCDriver::readRegistersWithRetry(t, &line, 1, address, 2, 3, 3));
        return t.getFloat(address);
    }
    bool readCoil(int address) {
        XCModBusTransaction t;
        EXPECT_TRUE(XCDriver::readBitsWithRetry(t, &line, 1, address, 1, 1, 3));
        return t.getBit(address);
    }
    // Runs one poll step and gives the exchanges it cost.
    int poll(ModbusModel& model) {
        const int before = line.executions;
        model.pollStep(&line);
        return line.executions - before;
    }

    PtyPair pty;
    std::unique_ptr<PeerProcess> slave;
    CountingLine line;
};

} // namespace

TEST_F(DeviceAgainstSlave, TwoFailedPollsGiveTheTimeoutOnceAndAnAnswerEndsIt) {
    ModbusModel model(testRecord());
    model.start();
    EXPECT_EQ(4, model.getStatus());
    EXPECT_EQ(2, poll(model)); // identification, then the read
    EXPECT_EQ(1, model.getStatus());
    double v1 = 0;
    EXPECT_EQ(0x1000, model.findVariableByCode(kCodeV1)->getValueDouble(v1));

    startMode("silence");
    startCapture();
    EXPECT_EQ(3, poll(model)); // each failed poll costs three tries
    EXPECT_EQ(1, model.getStatus());
    EXPECT_EQ(3, poll(model));
    EXPECT_EQ(1, model.getStatus());
    EXPECT_EQ(0, poll(model)); // the limit is reached: no exchange
    EXPECT_EQ(34, model.getStatus());
    EXPECT_EQ(1, countOf(captured(), "Driver 'MODEL' goes to TIMEOUT status"));
    EXPECT_EQ(1u, events->getPostCount());
    EXPECT_EQ(0, model.findVariableByCode(kCodeV1)->getValueStatus());
    EXPECT_NE(0, model.findVariable(L"VDTTM")->getValueStatus());
    EXPECT_NE(0, model.findVariable(L"NAME")->getValueStatus());

    // A retry with no tries sends nothing.
    XCModBusTransaction t;
    const int before = line.executions;
    EXPECT_FALSE(XCDriver::readRegistersWithRetry(t, &line, 1, 0, 1, 3, 0));
    EXPECT_EQ(before, line.executions);

    // A forced value the silent slave never took waits for the next pass.
    ASSERT_TRUE(model.force(1, 4));
    EXPECT_FALSE(model.writeForced(&line, 1));
    EXPECT_TRUE(model.described(1)->hasForcedValue());

    startMode("good");
    EXPECT_EQ(1, poll(model));
    EXPECT_EQ(1, model.getStatus());
    EXPECT_NE(0, model.findVariableByCode(kCodeV1)->getValueStatus());
    EXPECT_EQ(1u, events->getPostCount());
    EXPECT_TRUE(model.writeForced(&line, 1));
    EXPECT_EQ(40, readRegister(20));
}

// One slave shows the device's bad day: each magic address of the slave's
// "badday" mode spoils its answer in one way (tests/peers/modbus_slave.py).
// Every spoiled poll counts one error and keeps the last good status; the
// next good poll clears the count. The late answer (204) is left to the
// "delay" mode, whose test waits for it once.
TEST_F(DeviceAgainstSlave, EveryMisbehaviourOfABadDayCountsOneErrorAndAGoodPollClearsIt) {
    startMode("badday");
    ModbusModel model(testRecord());
    model.tries = 1; // one exchange a poll: each spoiled answer is seen once
    model.start();
    EXPECT_EQ(2, poll(model)); // identification, then the read
    EXPECT_EQ(1, model.getStatus());
    EXPECT_EQ(0, model.getErrorCount());

    const struct {
        int address;
        const char* what;
    } spoiled[] = {{200, "exception 2"}, {201, "exception 4"},   {202, "short answer"}, {203, "no answer"},
                   {205, "wrong CRC"},   {206, "other station"}, {207, "garbage"}};
    for (const auto& c : spoiled) {
        model.readAddress = c.address;
        poll(model);
        EXPECT_EQ(1, model.getErrorCount()) << c.what;
        EXPECT_EQ(1, model.getStatus()) << c.what;
        model.readAddress = 0;
        EXPECT_EQ(1, poll(model)) << c.what;
        EXPECT_EQ(0, model.getErrorCount()) << c.what;
    }

    // Writes meet the same bad day; good ones are kept.
    for (const auto& c : spoiled)
        EXPECT_FALSE(XCDriverDevice::writeRegisterWithRetry(&line, 1, c.address, 0x0BAD, 6, 1)) << c.what;
    EXPECT_TRUE(XCDriverDevice::writeRegisterWithRetry(&line, 1, 30, 0x0777, 6, 1));
    EXPECT_EQ(0x0777, readRegister(30));
    const uint8_t pair[] = {0x12, 0x34, 0x56, 0x78};
    XCModBusTransaction t;
    EXPECT_FALSE(XCDriver::writeRegistersWithRetry(t, &line, 1, 202, 2, pair, 16, 1));
    EXPECT_TRUE(XCDriver::writeRegistersWithRetry(t, &line, 1, 40, 2, pair, 16, 1));
    EXPECT_EQ(0x1234, readRegister(40));

    // Two spoiled polls in a row end in the timeout status.
    model.readAddress = 203;
    poll(model);
    poll(model);
    EXPECT_EQ(0, poll(model));
    EXPECT_EQ(34, model.getStatus());
}

TEST_F(DeviceAgainstSlave, ForcedValuesReachTheSlaveScaledAndChecked) {
    ModbusModel model(testRecord());
    model.start();

    // Coils: a positive value switches on (0xFF00, the only "on" a slave
    // takes), zero and negative values switch off.
    const struct {
        double value;
        bool on;
    } coils[] = {{2, true}, {0, false}, {1, true}, {-3, false}};
    for (const auto& c : coils) {
        ASSERT_TRUE(model.force(0, c.value));
        EXPECT_TRUE(model.writeForced(&line, 0)) << c.value;
        EXPECT_FALSE(model.described(0)->hasForcedValue());
        EXPECT_EQ(c.on, readCoil(3)) << c.value;
    }

    // Registers with Factor 10: scaled and rounded; the FLOAT32 as a float.
    const struct {
        double value;
        int raw;
    } registers[] = {{12.5, 125}, {0.29, 3}, {-1.5, 0xFFF1}, {3276.7, 32767}, {6553.5, 65535}};
    for (const auto& r : registers) {
        ASSERT_TRUE(model.force(1, r.value));
        EXPECT_TRUE(model.writeForced(&line, 1)) << r.value;
        EXPECT_EQ(r.raw, readRegister(20)) << r.value;
    }
    ASSERT_TRUE(model.force(2, 12.5));
    EXPECT_TRUE(model.writeForced(&line, 2));
    EXPECT_EQ(125.0, readFloat(30));

    // Refused, nothing sent and the value dropped: a scale of 0, a value out
    // of the register's range, one that is no number.
    const struct {
        int index;
        double value;
    } refused[] = {{3, 5}, {1, 6553.6}, {4, 70000}, {4, -32769}, {2, 1e300}};
    for (const auto& r : refused) {
        ASSERT_TRUE(model.force(r.index, r.value));
        const int before = line.executions;
        EXPECT_FALSE(model.writeForced(&line, r.index)) << r.index << " " << r.value;
        EXPECT_EQ(before, line.executions);
        EXPECT_FALSE(model.described(r.index)->hasForcedValue());
    }
    EXPECT_EQ(65535, readRegister(20)); // unchanged by the refused values

    // An unknown write function, and a variable without a forced value.
    ASSERT_TRUE(model.force(5, 1));
    EXPECT_FALSE(model.writeForced(&line, 5));
    EXPECT_TRUE(model.writeForced(&line, 1));

    // The current value: scaled the same way, with three tries.
    model.described(1)->setValueDouble(4.2);
    EXPECT_TRUE(model.writeModbusVariable(&line, model.getConfigRecord(), model.described(1)));
    EXPECT_EQ(42, readRegister(20));
    model.described(2)->setValueDouble(-2.5);
    EXPECT_TRUE(model.writeModbusVariable(&line, model.getConfigRecord(), model.described(2)));
    EXPECT_EQ(-25.0, readFloat(30));
    model.described(3)->setValueDouble(1);
    EXPECT_FALSE(model.writeModbusVariable(&line, model.getConfigRecord(), model.described(3)));
    EXPECT_TRUE(model.writeModbusVariable(&line, model.getConfigRecord(), model.findVariableByCode(kCodeV1)));

    // A value forced while another is on the bus is not lost: it waits
    // for the next pass.
    ASSERT_TRUE(model.force(1, 1.0));
    line.duringExchange = [&] {
        XCValue newer;
        newer.setDouble(2.0);
        model.forceVariableByCode(XCDriver::makeHandle(model.described(1)->getCode()), newer);
    };
    EXPECT_TRUE(model.writeForced(&line, 1));
    line.duringExchange = nullptr;
    EXPECT_EQ(10, readRegister(20));
    ASSERT_TRUE(model.described(1)->hasForcedValue());
    EXPECT_TRUE(model.writeForced(&line, 1));
    EXPECT_EQ(20, readRegister(20));

    // One register by itself, high byte first.
    EXPECT_TRUE(XCDriverDevice::writeRegisterWithRetry(&line, 1, 40, 0x1234, 16, 3));
    EXPECT_EQ(0x1234, readRegister(40));
}

// The device's state is answered while a forced write waits for a slave
// that answers 2 s late (later than the exchange waits): readers of the
// values never wait for the bus.
TEST_F(DeviceAgainstSlave, TheDeviceStateIsAnsweredWhileAForcedWriteIsOnTheBus) {
    ModbusModel model(testRecord());
    model.start();
    EXPECT_EQ(2, poll(model));
    ASSERT_EQ(1, model.getStatus());

    startMode("delay");
    ASSERT_TRUE(model.force(1, 4));
    std::atomic<bool> onBus{false};
    std::atomic<bool> written{false};
    line.duringExchange = [&] { onBus = true; };
    bool took = false;
    std::thread writer([&] {
        took = model.writeForced(&line, 1);
        written = true;
    });
    ASSERT_TRUE(waitUntil([&] { return onBus.load(); }, 30000));
    const auto asked = std::chrono::steady_clock::now();
    XmlDocument state;
    const bool answered = model.writeDeviceStateXml(state);
    const auto answeredAt = std::chrono::steady_clock::now();
    // The answer came while the write was still waiting for the slave.
    const bool beforeTheWriteEnded = !written.load();
    writer.join();
    line.duringExchange = nullptr;
    EXPECT_TRUE(answered);
    EXPECT_TRUE(beforeTheWriteEnded);
    // The answer comes after the exchange stopped waiting: the value waits
    // for the next pass.
    EXPECT_FALSE(took);
    EXPECT_TRUE(model.described(1)->hasForcedValue());
    std::printf("deviceState answered %lld ms after asking, during a forced write\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(answeredAt - asked).count()));
    startMode("good");
    EXPECT_TRUE(model.writeForced(&line, 1));
    EXPECT_EQ(40, readRegister(20));
}
