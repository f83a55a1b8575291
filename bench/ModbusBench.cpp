// CPU time of one Modbus/TCP transaction reading 10 and 120 holding
// registers: our Modbus/TCP line (the transaction over its TCP connection)
// beside libmodbus's modbus_read_registers, both reading the same local
// slave (ModbusSlave.h), one connection each, kept open.
//
// The figure is the CPU time of the client's thread per transaction; the
// slave runs in its own process and is not counted. The wall time (the
// answer's latency) is reported beside it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ModbusSlave.h"
#include "drivers/framework/XCDriverConnectionGMBTCP.h"
#include "drivers/lines/XCConnectionEthBase.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/XCLogSystem.h"

#ifdef TELVARO_HAVE_LIBMODBUS
#include <modbus.h>
#endif

namespace {

BenchModbusSlave& benchSlave() {
    static BenchModbusSlave slave;
    return slave;
}

void BM_OursReadHoldingRegisters(benchmark::State& state) {
    initLogSystem(L"NONE", L"", nullptr);
    const int count = static_cast<int>(state.range(0));
    if (benchSlave().port() == 0) {
        state.SkipWithError("the slave did not start");
        return;
    }
    XCDriverConnectionGMBTCP line;
    static_cast<XCConnectionEthBase*>(line.getConnection())->setAddress("127.0.0.1", benchSlave().port());
    line.setTimeOut(100);
    if (line.open() != 1) {
        state.SkipWithError("cannot connect");
        return;
    }
    // No pre-send delay: the slave is no serial device that needs a pause.
    XCModBusTransaction transaction(0, 0);
    for (auto _ : state) {
        transaction.buildReadRegisters(1, 0, count, 3);
        line.execute(&transaction, true);
        if (transaction.getStatus() != XCDeviceTransaction::OK ||
            transaction.getRegister(count - 1) != 0x1000 + count - 1) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
    line.close();
    state.SetLabel(BenchModbusSlave::kind());
}

#ifdef TELVARO_HAVE_LIBMODBUS
void BM_LibmodbusReadHoldingRegisters(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    if (benchSlave().port() == 0) {
        state.SkipWithError("the slave did not start");
        return;
    }
    modbus_t* context = modbus_new_tcp("127.0.0.1", benchSlave().port());
    if (!context || modbus_connect(context) != 0) {
        modbus_free(context);
        state.SkipWithError("cannot connect");
        return;
    }
    modbus_set_slave(context, 1);
    std::vector<uint16_t> registers(static_cast<size_t>(count));
    for (auto _ : state) {
        if (modbus_read_registers(context, 0, count, registers.data()) != count ||
            registers[static_cast<size_t>(count - 1)] != 0x1000 + count - 1) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
    modbus_close(context);
    modbus_free(context);
    state.SetLabel(BenchModbusSlave::kind());
}
#endif

} // namespace

BENCHMARK(BM_OursReadHoldingRegisters)->Arg(10)->Arg(120)->Unit(benchmark::kMicrosecond);
#ifdef TELVARO_HAVE_LIBMODBUS
BENCHMARK(BM_LibmodbusReadHoldingRegisters)->Arg(10)->Arg(120)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK_MAIN();
