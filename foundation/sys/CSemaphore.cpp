#include "foundation/sys/CSemaphore.h"

#include "foundation/sys/CThreadResourceException.h"

namespace {

unsigned startCount(int32_t initial, int32_t maximum) {
    if (maximum < 0)
        throw CThreadResourceException("mutex");
    if (initial < 0)
        return 0;
    return static_cast<unsigned>(initial < maximum ? initial : maximum);
}

} // namespace

CSemaphore::CSemaphore(int32_t initial, int32_t maximum)
    : m_maximum(maximum), m_sem(startCount(initial, maximum)) {}

CSemaphore::~CSemaphore() = default;

int CSemaphore::lock(uint32_t timeoutMs) {
    return m_sem.wait(timeoutMs);
}

int CSemaphore::unlock() {
    unlockCount(1);
    return 1;
}

int CSemaphore::unlockCount(int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        m_sem.post();
    return 1;
}

int32_t CSemaphore::maximum() const {
    return m_maximum;
}
