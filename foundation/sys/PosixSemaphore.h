#pragma once

#include <cstdint>
#include <ctime>

#include <semaphore.h>

// One process-private POSIX semaphore with the timed wait that every lock of
// the system uses. Deadlines are on the monotonic clock, so setting the
// system time neither lengthens nor shortens a wait, and a wait interrupted
// by a signal goes on to the same deadline.
class PosixSemaphore {
public:
    // Time-out meaning "wait without limit" (all ones).
    static constexpr uint32_t WAIT_FOREVER = 0xFFFFFFFFu;

    // Creates the semaphore with the given count; throws
    // CThreadResourceException ("mutex") when that fails.
    explicit PosixSemaphore(unsigned count);
    ~PosixSemaphore();
    PosixSemaphore(const PosixSemaphore&) = delete;
    PosixSemaphore& operator=(const PosixSemaphore&) = delete;

    // Takes one permit, waiting at most timeoutMs milliseconds (0: only if
    // one is free now). 1 when a permit was taken, 0 otherwise.
    int wait(uint32_t timeoutMs);

    // Releases one permit; false when the release failed.
    bool post();

    // The current count (0 while nothing is free).
    int value();

    // The absolute time timeoutMs milliseconds after `now`.
    static timespec deadlineAfter(const timespec& now, uint32_t timeoutMs);

private:
    sem_t m_sem;
};
