#include "drivers/framework/XCDriverUses.h"

#include <chrono>

XCDriverUses::XCDriverUses(int permits) : m_permits(permits > 0 ? permits : 1) {}

bool XCDriverUses::mayEnter(std::thread::id self) const {
    // The collector reads within the uses it holds.
    if ((m_collecting || m_held) && m_collector == self)
        return true;
    // At most `permits` uses at once, nested ones included, as one counter
    // of every use would give.
    int taken = 0;
    for (const auto& use : m_uses)
        taken += use.second;
    if (taken >= m_permits)
        return false;
    // While a collection runs or is held only a thread that already holds a
    // use takes another.
    return (!m_collecting && !m_held) || m_uses.count(self) != 0;
}

bool XCDriverUses::acquire(int timeoutMs) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto may = [&] { return mayEnter(self); };
    if (timeoutMs < 0)
        m_changed.wait(lock, may);
    else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), may))
        return false;
    ++m_uses[self];
    return true;
}

bool XCDriverUses::release() {
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_uses.find(self);
    // A use given back by another thread than the one that took it still
    // comes back: a use left counted would hold every collection off for
    // ever. It is taken from some holder's count.
    if (found == m_uses.end())
        found = m_uses.begin();
    if (found == m_uses.end())
        return false;
    if (--found->second == 0) {
        m_uses.erase(found);
        m_changed.notify_all();
    }
    return true;
}

void XCDriverUses::acquireAll() {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Two collectors taking uses side by side would each wait for the
    // other's for ever; one collects at a time.
    m_changed.wait(lock, [&] { return !m_collecting && !m_held; });
    m_collecting = true;
    m_collector = self;
    // New readers wait from now on; the uses taken before come back.
    m_changed.wait(lock, [&] {
        for (const auto& use : m_uses)
            if (use.first != self)
                return false;
        return true;
    });
    m_collecting = false;
    m_held = true;
}

void XCDriverUses::releaseAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held = false;
    m_collector = std::thread::id();
    m_changed.notify_all();
}

int XCDriverUses::holders() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_uses.size());
}
