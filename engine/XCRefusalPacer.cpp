#include "engine/XCRefusalPacer.h"

#include <algorithm>

XCRefusalPacer::Verdict XCRefusalPacer::verdict(const std::string& client, uint64_t nowMs) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_clients.find(client);
    if (found == m_clients.end() || found->second.nextMs <= nowMs + kHoldBackMs)
        return Check;
    return found->second.nextMs > nowMs + kDropMs ? Drop : HoldBack;
}

void XCRefusalPacer::makeRoom(uint64_t nowMs) {
    // First every client whose refusals are forgiven, then the one that
    // failed longest ago.
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        const Client& c = it->second;
        if (c.nextMs <= nowMs && nowMs - c.lastMs >= 1000ull * c.count)
            it = m_clients.erase(it);
        else
            ++it;
    }
    if (m_clients.size() < kCapacity)
        return;
    auto oldest = m_clients.begin();
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if (it->second.lastMs < oldest->second.lastMs)
            oldest = it;
    }
    m_clients.erase(oldest);
}

uint64_t XCRefusalPacer::scheduleRefusal(const std::string& client, uint64_t nowMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_clients.size() >= kCapacity && m_clients.find(client) == m_clients.end())
        makeRoom(nowMs);
    Client& c = m_clients[client];
    const uint64_t quietSeconds = c.lastMs != 0 && nowMs > c.lastMs ? (nowMs - c.lastMs) / 1000 : 0;
    c.count = quietSeconds >= c.count ? 0 : c.count - static_cast<uint32_t>(quietSeconds);
    ++c.count;
    c.lastMs = nowMs;
    // A quarter of a second between answers for the first eight refusals
    // in a row, then one more quarter for every eight more.
    const uint64_t interval =
        std::min<uint64_t>(static_cast<uint64_t>(kIntervalMs) * (1 + c.count / 8), kLongestIntervalMs);
    const uint64_t at = std::max<uint64_t>(nowMs + kBaseMs, c.nextMs);
    c.nextMs = at + interval;
    return at;
}

size_t XCRefusalPacer::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clients.size();
}
