#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../lines/LinePeers.h"
#include "DriverJsonFixture.h"
#include "JsonBlockSupport.h"
#include "model/tables/MaximumDemandWindow.h"
#include "drivers/lines/XCConnectionRS.h"
#include "drivers/framework/XCDriverConnectionGRS.h"

using namespace jsonblock;

namespace {

// A meter described in JSON: holding registers 100-109, input registers
// 200-205 and coils 10-12, read as three blocks.
std::string meterDescription() {
    auto var = [](const std::string& name, const std::string& family, const std::string& type, int address,
                  int numReg, const std::string& factor,
                  std::vector<std::pair<std::string, std::string>> more = {}) {
        more.insert(more.begin(), {{"Name", "\"" + name + "\""},
                                   {"Family", "\"" + family + "\""},
                                   {"Type", "\"" + type + "\""},
                                   {"Address", std::to_string(address)},
                                   {"NumReg", std::to_string(numReg)},
                                   {"Factor", "\"" + factor + "\""},
                                   {"Group", "<omit>"}});
        return variableJson(more);
    };
    const std::string holding = blockJson(
        "\"firstRegister\": 100, \"NumReg\": 0, \"modbusInstructionId\": 3",
        {var("V1", "VOLTAGE_PN", "UINT16", 100, 1, "10"), var("I1", "CURRENT", "INT32", 101, 2, "1000"),
         var("HZ", "FREQUENCY", "FLOAT32", 103, 2, "1", {{"Phase", "\"III\""}}),
         var("PT", "ACTIVE_POWER", "INT16", 105, 1, "1", {{"Phase", "\"III\""}}),
         var("EA", "ACTIVE_ENERGY", "UINT64", 106, 4, "1000",
             {{"Phase", "\"III\""}, {"ValueType", "\"NONE\""}, {"sample", "\"ENERGY\""}})});
    const std::string input =
        blockJson("\"firstRegister\": 200, \"NumReg\": 6, \"modbusInstructionId\": 4",
                  {var("MDI", "POWER_DEMAND_ACTIVE_POWER", "INT16", 200, 1, "1", {{"Phase", "\"III\""}}),
                   var("MDMX", "POWER_DEMAND_ACTIVE_POWER", "UINT16", 201, 1, "1",
                       {{"Phase", "\"III\""}, {"ValueType", "\"MAX\""}}),
                   var("THD", "DISTORSION_V", "INT64", 202, 4, "10")});
    const std::string coils = blockJson("\"firstRegister\": 10, \"NumReg\": 0, \"modbusInstructionId\": 1",
                                        {var("DI", "DIGITAL_INPUT", "BOOL", 10, 3, "1")});
    return descriptionJson(holding + ",\n" + input + ",\n" + coils);
}

// What the slave holds for the meter.
const std::vector<std::string> kSlaveValues = {
    "--registers", "100=2305,65535,64536,16968,0,65336,0,0,1,34464",
    "--registers", "200=65236,450,65535,65535,65535,65531",
    "--bits",      "10=1,0,1",
};

// The driver's variable table for a description: one DOUBLE variable per
// described variable, aggregated by its sampleMode, and the generated
// twins of the demand variables.
void fillTable(XCDriverVars& table, const DriverConfigRecord& record) {
    for (const DriverConfigModbusBlock& b : record.modbusBlocks)
        for (const DriverConfigVariable& v : b.variables) {
            std::wstring name(v.name.data(), v.name.data() + v.name.length());
            ASSERT_NE(nullptr, addDouble(table, v.variableCode(), name.c_str(), v.sampleMode))
                << v.name.data();
            if (v.family == 35) {
                DriverConfigVariable generated = v;
                generated.balance = 1;
                addDouble(table, generated.variableCode(), (L"N" + name).c_str(), v.sampleMode);
            }
        }
}

// One poll round as a driver makes it: every block read once, stored when
// the answer is good. The statuses of the reads.
std::vector<int> pollRound(XCDriverConnectionGRS& line, const DriverConfigRecord& record, XCDriverVars& table,
                           MaximumDemandWindow& window) {
    std::vector<int> statuses;
    for (const DriverConfigModbusBlock& b : record.modbusBlocks) {
        XCModBusTransaction t(40, 0);
        b.prepareReadTransaction(t, 1);
        line.execute(&t, true);
        statuses.push_back(t.getStatus());
        if (t.getStatus() == XCModBusTransaction::OK)
            b.storeVariableValues(t, &window, table);
    }
    return statuses;
}

double valueOf(XCDriverVars& table, const wchar_t* name) {
    return current(table.findVariableByName(name));
}

// Starts the slave on the pty's slave end with the arguments and opens a
// serial line with a 100 ms time-out on the other end (port 2).
bool startSlaveAndLine(PtyPair& pty, const std::vector<std::string>& slaveArgs,
                       std::unique_ptr<PeerProcess>& slave, XCDriverConnectionGRS& line) {
    if (!pty.ready())
        return false;
    std::vector<std::string> args = {"--rtu", pty.slaveEnd()};
    args.insert(args.end(), slaveArgs.begin(), slaveArgs.end());
    if (startSlave(slave, args) != 0)
        return false;
    static_cast<XCConnectionRS*>(line.getConnection())->setPort(2);
    line.setTimeOut(100);
    return line.open() == 1;
}

class JsonBlockSlave : public DriverJsonTest {
protected:
    // Loads the meter's description, then moves to a host root with a pty
    // pair and starts the slave on it with the arguments.
    bool startMeter(const std::vector<std::string>& slaveArgs) {
        describe(type(), meterDescription());
        m_record = load(type());
        m_pty.reset(new PtyPair);
        return startSlaveAndLine(*m_pty, slaveArgs, m_slave, m_line);
    }
    void TearDown() override {
        m_line.close();
        m_slave.reset();
        m_pty.reset();
        DriverJsonTest::TearDown();
    }

    DriverConfigRecord m_record;
    std::unique_ptr<PtyPair> m_pty;
    std::unique_ptr<PeerProcess> m_slave;
    XCDriverConnectionGRS m_line;
};

} // namespace

TEST_F(JsonBlockSlave, EveryDataTypeReadFromTheSlave) {
    ASSERT_TRUE(startMeter(kSlaveValues));
    ASSERT_EQ(3u, m_record.modbusBlocks.size());
    XCDriverVars table;
    fillTable(table, m_record);
    MaximumDemandWindow window(0);

    const int ok = XCModBusTransaction::OK;
    EXPECT_EQ((std::vector<int>{ok, ok, ok}), pollRound(m_line, m_record, table, window));

    struct Expected {
        const wchar_t* name;
        double value;
    } expected[] = {
        {L"V1", 230.5},                                    // UINT16 / 10
        {L"I1", -1.0},                                     // INT32 high word first / 1000
        {L"HZ", 50.0},                                     // FLOAT32
        {L"PT", -200.0},                                   // INT16
        {L"EA", 100.0},                                    // UINT64 / 1000, and its split readings
        {L"EAB", 100.0},  {L"EAE", 100.0}, {L"THD", -0.5}, // INT64 / 10 from input registers
        {L"DI", 5.0},                                      // coils 1, 0, 1
        {L"MDI", 0.0},                                     // demand -300: nothing consumed ...
        {L"NMDI", 300.0},                                  // ... 300 generated
        {L"MDMX", 450.0}, {L"NMDMX", 0.0},
    };
    for (const Expected& e : expected)
        EXPECT_DOUBLE_EQ(e.value, valueOf(table, e.name)) << std::wstring(e.name).c_str();

    // The sliding window keeps the device's largest maximum demand.
    const uint32_t consumedKey = packVariableCode(1, 0, 4, 0, 0, 0, 0, 0, 35);
    EXPECT_DOUBLE_EQ(450.0, window.getMaximum(consumedKey));
    EXPECT_EQ(1u, window.getMaxima().size());
}

TEST_F(JsonBlockSlave, ExceptionAnswersStoreNothing) {
    // The store ends at register 205: a read of 200-209 is refused by the
    // slave with exception 2, the other blocks are read.
    ASSERT_TRUE(startMeter(kSlaveValues));
    XCDriverVars table;
    fillTable(table, m_record);
    m_record.modbusBlocks[1].registerCount = 10;
    MaximumDemandWindow window(0);
    const int ok = XCModBusTransaction::OK;
    EXPECT_EQ((std::vector<int>{ok, XCModBusTransaction::BAD_REQUEST, ok}),
              pollRound(m_line, m_record, table, window));
    EXPECT_DOUBLE_EQ(230.5, valueOf(table, L"V1"));
    EXPECT_DOUBLE_EQ(5.0, valueOf(table, L"DI"));
    for (const wchar_t* name : {L"MDI", L"NMDI", L"MDMX", L"THD"})
        EXPECT_TRUE(std::isnan(valueOf(table, name))) << std::wstring(name).c_str();
    EXPECT_TRUE(window.getMaxima().empty());
}

TEST_F(JsonBlockSlave, OnlyGoodAnswersAreStored) {
    struct Case {
        const char* mode;
        int status;
    } cases[] = {
        {"badcrc", XCModBusTransaction::BAD_CRC},     {"garbage", XCModBusTransaction::ERROR},
        {"wrongstation", XCModBusTransaction::ERROR}, {"delay", XCModBusTransaction::TIMEOUT},
        {"silence", XCModBusTransaction::TIMEOUT},    {"good", XCModBusTransaction::OK},
    };
    // Only the holding-register block, moved to registers 0-9: the
    // misbehaving slaves serve registers 0-99 (with a bad CRC, a wrong
    // station or late, a whole answer arrives).
    describe(type(), meterDescription());
    DriverConfigRecord record = load(type());
    record.modbusBlocks.resize(1);
    record.modbusBlocks[0].firstRegister = 0;
    for (DriverConfigVariable& v : record.modbusBlocks[0].variables)
        v.address -= 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        PtyPair pty;
        std::unique_ptr<PeerProcess> slave;
        XCDriverConnectionGRS line;
        ASSERT_TRUE(startSlaveAndLine(pty, {"--mode", c.mode}, slave, line));
        XCDriverVars table;
        fillTable(table, record);
        MaximumDemandWindow window(0);
        EXPECT_EQ(std::vector<int>{c.status}, pollRound(line, record, table, window));
        // The good slave shows that the moved block is read: register i
        // holds 0x1000 + i.
        const bool good = c.status == XCModBusTransaction::OK;
        for (const wchar_t* name : {L"V1", L"I1", L"HZ", L"PT", L"EA", L"EAB", L"EAE"})
            EXPECT_EQ(good, !std::isnan(valueOf(table, name))) << std::wstring(name).c_str();
        if (good) {
            EXPECT_DOUBLE_EQ(0x1000 / 10.0, valueOf(table, L"V1"));
        }
    }
}
