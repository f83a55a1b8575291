/*
 * Counts permits with a sem_t and turns the C calls' results into 1 and 0 or true and false. wait
 * picks one of three system calls by its time-out, and the bounded one gets its absolute deadline
 * from deadlineAfter. Each of them is repeated after EINTR, so a signal handler does not end a
 * wait early.
 */
#include "foundation/sys/PosixSemaphore.h"

#include "foundation/sys/CThreadResourceException.h"

#include <cerrno>

// g++ names the thread sanitizer with __SANITIZE_THREAD__; clang up to 16
// only answers __has_feature(thread_sanitizer).
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TELVARO_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(TELVARO_TSAN)
#include <sanitizer/tsan_interface.h>
// The thread sanitizer does not know sem_clockwait; a permit taken there
// synchronises with the sem_post that gave it, as with sem_wait.
#define TELVARO_TSAN_ACQUIRE(addr) __tsan_acquire(addr)
#else
#define TELVARO_TSAN_ACQUIRE(addr) ((void)(addr))
#endif

PosixSemaphore::PosixSemaphore(unsigned count) {
    if (::sem_init(&m_sem, 0, count) != 0)
        throw CThreadResourceException("mutex");
}

PosixSemaphore::~PosixSemaphore() {
    ::sem_destroy(&m_sem);
}

timespec PosixSemaphore::deadlineAfter(const timespec& now, uint32_t timeoutMs) {
    timespec deadline = now;
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000u);
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000u) * 1000000L;
    // The remainder is at most 999 ms, so for a normalised now one carry is enough: 10 s 900000000
    // ns plus 1250 ms gives 11 s 1150000000 ns, then 12 s 150000000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

int PosixSemaphore::wait(uint32_t timeoutMs) {
    int rc;
    if (timeoutMs == WAIT_FOREVER) {
        while ((rc = ::sem_wait(&m_sem)) != 0 && errno == EINTR) {
        }
        return rc == 0 ? 1 : 0;
    }
    if (timeoutMs == 0) {
        while ((rc = ::sem_trywait(&m_sem)) != 0 && errno == EINTR) {
        }
        return rc == 0 ? 1 : 0;
    }
    timespec now{};
    if (::clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    // Computed once, before the loop: the deadline is absolute, so a retry after a signal does not
    // start the time-out again.
    const timespec deadline = deadlineAfter(now, timeoutMs);
    while ((rc = ::sem_clockwait(&m_sem, CLOCK_MONOTONIC, &deadline)) != 0 && errno == EINTR) {
    }
    if (rc != 0)
        return 0;
    TELVARO_TSAN_ACQUIRE(&m_sem);
    return 1;
}

bool PosixSemaphore::post() {
    return ::sem_post(&m_sem) == 0;
}

int PosixSemaphore::value() {
    int v = 0;
    if (::sem_getvalue(&m_sem, &v) != 0)
        return 0;
    return v < 0 ? 0 : v;
}
