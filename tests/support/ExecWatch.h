#pragma once

#include <sys/types.h>

// Whether a child forked or spawned by a test has reached exec. Under
// qemu's user-mode emulation every spawn is a fork of the emulator, and a
// child forked while another thread of the emulator holds one of its locks
// can hang before it reaches exec: it then holds the ends of the test's
// pipes and the program never runs. The watch is a pipe whose write end
// closes at exec (close-on-exec): its reader sees the end of the file once
// the child has reached exec or ended. Natively a child reaches exec at
// once. A child that has not reached it within a generous bound is killed,
// and the caller starts the program again.
class ExecWatch {
public:
    ExecWatch();
    ~ExecWatch();
    ExecWatch(const ExecWatch&) = delete;
    ExecWatch& operator=(const ExecWatch&) = delete;

    bool open() const { return m_read >= 0; }
    // In the parent, after the fork or spawn of the child: true once the
    // child has reached exec (or ended). Otherwise, after boundMs (0: the
    // tests' ceiling of 20 s, scaled), the child is killed and reaped, a
    // line on standard error names the program, and false.
    bool reachedExec(pid_t child, const char* program, int boundMs = 0);

private:
    int m_read = -1;
    int m_write = -1;
};
