// The slave of the polling benchmark (bench/polling.py): the benchmarks'
// Modbus/TCP slave (ModbusSlave.h) on a free port of 127.0.0.1, serving
// every connection of the daemon or of the libmodbus loop, each connection
// one device. Prints "PORT n" once it listens; then, for every line read on
// its standard input, the number of requests answered so far. Ends at the
// end of its input (or by its pid), the slave with it.

#include <cstdio>
#include <cstring>

#include "ModbusSlave.h"

int main() {
    BenchModbusSlave slave;
    if (slave.port() == 0) {
        std::fprintf(stderr, "the slave did not start\n");
        return 1;
    }
    std::printf("PORT %d\n", slave.port());
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof(line), stdin) != nullptr) {
        std::printf("%llu\n", static_cast<unsigned long long>(slave.answered()));
        std::fflush(stdout);
    }
    return 0;
}
