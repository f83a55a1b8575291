#pragma once

#include <cstdint>
#include <sys/types.h>

// The Modbus/TCP slave the Modbus benchmarks read from: a child process on
// 127.0.0.1 and a port the system chose, answering the requests of every
// connection it accepted (one poll loop over them all, so one slave stands
// for as many devices as there are connections). Built on libmodbus's
// server side when it is installed (so its cost is the same for every
// client), else on a plain socket loop that answers reads of holding
// registers, so that our client still runs where libmodbus is missing.
//
// Holding register r holds 0x1000 + r (0 to 199). The slave counts the
// requests it answered; the count lives in memory shared with the parent.
class BenchModbusSlave {
public:
    BenchModbusSlave();
    // Stops the child by its pid and waits for it.
    ~BenchModbusSlave();
    BenchModbusSlave(const BenchModbusSlave&) = delete;
    BenchModbusSlave& operator=(const BenchModbusSlave&) = delete;

    // The port; 0 when the slave did not start.
    int port() const { return m_port; }
    // The requests answered since the start, over every connection.
    uint64_t answered() const;
    // "libmodbus" or "socket loop".
    static const char* kind();

private:
    pid_t m_pid = -1;
    int m_port = 0;
    void* m_shared = nullptr;
};
