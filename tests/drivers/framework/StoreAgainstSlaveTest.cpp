#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "support/WaitUntil.h"
#include "../lines/LinePeers.h"
#include "HistoryTestSupport.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "engine/SynchronousCommandBus.h"
#include "foundation/sys/ThreadSupport.h"

// A device on a serial line (a socat pty) polled by the line's thread
// against the Modbus slave: the store tick of the polling thread writes the
// month's data file, the history query finds the record at its period
// start, and a value forced through the command bus reaches the slave.

namespace {

// A 16-bit register at 20 that can be forced (function 16, Factor 1).
DriverConfigVariable forcedRegister() {
    DriverConfigVariable v;
    v.codeFlag = 1;
    v.family = FamilyAnalogOutput;
    v.cardinal = 1;
    v.dataType = 0;
    v.registerCount = 1;
    v.address = 20;
    v.forceable = 1;
    v.writeFunction = 16;
    v.factor = 1.0;
    return v;
}

class PolledVars : public StoreVars {
public:
    bool createVariables() override {
        StoreVars::createVariables();
        addVariable(forcedRegister().variableCode(), L"SETPOINT", "set point", XCVSValue::TypeDOUBLE, 7, 0, 0,
                    0, kNotStored, -1)
            ->setFlagBits(3, 4, -1);
        return true;
    }
};

// Reads register 0 into AVG (a complete reading), then register 20; forced
// values are written between the two steps.
class PolledModel : public HistoryModel {
public:
    PolledModel() : HistoryModel(L"STORE 1", 10, new PolledVars()) {
        DriverConfigModbusBlock block;
        block.variables.push_back(forcedRegister());
        configRecord.modbusBlocks.push_back(block);
        stationNumber = 1;
    }
    int pollStep(XCDriverConnection* line) override {
        XCModBusTransaction t;
        if (pollStepIndex == 0) {
            if (readRegistersWithRetry(t, line, stationNumber, 0, 1, 3, 3)) {
                setStatus(STATUS_OK);
                read(t.getRegister(0), 0);
            }
            pollStepIndex = 1;
            return 1;
        }
        if (readRegistersWithRetry(t, line, stationNumber, 20, 1, 3, 3))
            setPoint = t.getRegister(20);
        pollStepIndex = 0;
        return 2;
    }
    int writePendingValues(XCDriverConnection* line) override {
        setPendingWrites(false);
        XCVSVariable* variable = findVariableByCode(forcedRegister().variableCode());
        return writeForcedModbusVariable(line, configRecord, variable) ? 1 : 0;
    }
    std::atomic<int> setPoint{-1};
};

} // namespace

TEST(StoreAgainstSlave, PolledRecordIsStoredQueriedAndAForcedValueReachesTheSlave) {
    PtyPair pty;
    ASSERT_TRUE(pty.ready());
    FakeWallClock clock;
    DataFolder data;
    std::unique_ptr<PeerProcess> slave;
    ASSERT_EQ(0, startSlave(slave, {"--rtu", pty.slaveEnd(), "--mode", "good"}));

    PolledModel model;
    model.registerName();
    FakeWallClock::set(XCDateTime(2014, 3, 5, 10, 7, 12, 0, 0));
    model.start();
    XCDriverConnectionGRS line;
    line.setName(L"line1");
    static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
    line.setTimeOut(100);
    line.addChild(&model);
    ASSERT_EQ(1, line.start());
    ASSERT_TRUE(waitUntil([&] { return line.isStarted(); }, 30000));
    ASSERT_TRUE(waitUntil([&] { return model.hasNewData(); }, 10000));

    // The communication system's tick at the end of the first 10 s period.
    line.onSecondTick(XCDateTime(2014, 3, 5, 10, 7, 20, 0, 0));
    const std::string file = data.at("2014/03/STORE 1 03-2014.std");
    EXPECT_TRUE(waitUntil([&] { return model.stored > 0; }, 10000));

    // A value forced through the command bus is written by the polling
    // thread and read back from the slave.
    Application::CommandAndQuerySupport::CommandNS::Command force;
    force.name = XCWString(L"HttpRequestPutDevices_ForceEngineDeviceVariable_Command");
    force.type = XCWString(L"ForceEngineDeviceVariableValue");
    force.deviceUUID = XCWString(L"STORE 1");
    force.variableExpressionUUID = XCWString(L"[STORE 1.SETPOINT]");
    force.newVariableValue = XCWString(L"2*3");
    Infrastructure::SynchronousCommandBusNS::SynchronousCommandBus bus;
    EXPECT_NO_THROW(bus.dispatch(force));
    EXPECT_TRUE(waitUntil([&] { return model.setPoint == 6; }, 10000)) << model.setPoint;

    line.stop();
    EXPECT_TRUE(waitUntil([&] { return line.isStopped(); }, 30000));
    slave.reset();

    const std::vector<std::string> records = recordLines(dumpStdFile(file));
    ASSERT_EQ(1u, records.size());
    EXPECT_NE(std::string::npos, records[0].find(" 4096.0 ")) << records[0];
    TestRecordSet history({kCodeAverage});
    EXPECT_TRUE(model.queryHistory(history, XCDateTime(2014, 3, 5, 10, 7, 0, 0, 0),
                                   XCDateTime(2014, 3, 5, 10, 8, 0, 0, 0)));
    ASSERT_EQ(1u, history.rows.size());
    const TestRecordSet::TestRow* row = history.row(XCDateTime(2014, 3, 5, 10, 7, 10, 0, 0));
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(4096.0, row->cells.at(0));
}
