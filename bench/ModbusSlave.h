#pragma once

#include <sys/types.h>

// The Modbus/TCP slave both clients of the Modbus benchmark read from: a
// child process on 127.0.0.1 and a port the system chose, answering every
// request of one connection at a time. Built on libmodbus's server side
// when it is installed (so its cost is the same for both clients), else on
// a plain socket loop that answers reads of holding registers, so that our
// client still runs where libmodbus is missing.
//
// Holding register r holds 0x1000 + r (0 to 199).
class BenchModbusSlave {
public:
    BenchModbusSlave();
    // Stops the child by its pid and waits for it.
    ~BenchModbusSlave();
    BenchModbusSlave(const BenchModbusSlave&) = delete;
    BenchModbusSlave& operator=(const BenchModbusSlave&) = delete;

    // The port; 0 when the slave did not start.
    int port() const { return m_port; }
    // "libmodbus" or "socket loop".
    static const char* kind();

private:
    pid_t m_pid = -1;
    int m_port = 0;
};
