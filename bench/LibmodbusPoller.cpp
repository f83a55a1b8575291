// The anchor of the polling benchmark (bench/polling.py): a bare libmodbus
// loop that polls a number of devices, one Modbus/TCP connection each, by
// reading the same holding registers of each once per period, the way the
// daemon polls its devices.
//
//   bench_libmodbus_poll PORT DEVICES REGISTERS PERIOD_MS
//
// Prints "READY" once every connection is open, then polls until it is
// stopped by its pid. A wrong or missing answer is counted and reported on
// the standard error at the end of the round in which it happened.

#include <modbus.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

void addMs(timespec& t, long ms) {
    t.tv_sec += ms / 1000;
    t.tv_nsec += (ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PORT DEVICES REGISTERS PERIOD_MS\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int devices = std::atoi(argv[2]);
    const int registers = std::atoi(argv[3]);
    const long periodMs = std::atol(argv[4]);
    if (port <= 0 || devices <= 0 || registers <= 0 || registers > MODBUS_MAX_READ_REGISTERS ||
        periodMs <= 0) {
        std::fprintf(stderr, "bad arguments\n");
        return 2;
    }
    std::vector<modbus_t*> contexts;
    for (int d = 0; d < devices; ++d) {
        modbus_t* context = modbus_new_tcp("127.0.0.1", port);
        if (!context || modbus_connect(context) != 0) {
            std::fprintf(stderr, "device %d: cannot connect: %s\n", d, modbus_strerror(errno));
            return 1;
        }
        modbus_set_slave(context, 1);
        contexts.push_back(context);
    }
    std::printf("READY\n");
    std::fflush(stdout);
    std::vector<uint16_t> values(static_cast<size_t>(registers));
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        int wrong = 0;
        for (modbus_t* context : contexts)
            if (modbus_read_registers(context, 0, registers, values.data()) != registers ||
                values[static_cast<size_t>(registers - 1)] != 0x1000 + registers - 1)
                ++wrong;
        if (wrong > 0)
            std::fprintf(stderr, "%d wrong or missing answers\n", wrong);
        addMs(next, periodMs);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
}
