/*
 * Turns a failed login into the time its answer may go. The verdict only reads how far ahead the
 * next turn lies; scheduling then advances two queues, the client's and the name's, and returns
 * the later time. Both hold the one mutex throughout, and the tables and private helpers take no
 * lock themselves.
 */
#include "engine/XCRefusalPacer.h"

#include <algorithm>
#include <functional>
#include <random>

XCRefusalPacer::XCRefusalPacer() {
    std::random_device device;
    for (int i = 0; i < 4; ++i) {
        const uint32_t word = device();
        m_seed.append(reinterpret_cast<const char*>(&word), sizeof word);
    }
}

uint64_t XCRefusalPacer::keyOf(const std::string& text) const {
    // Which texts share a key cannot be foreseen from outside.
    return static_cast<uint64_t>(std::hash<std::string>()(m_seed + text));
}

uint64_t XCRefusalPacer::clientKey(const Attempt& attempt) const {
    // The line break keeps address and name apart, so "ab" with "c" and "a" with "bc" differ.
    return keyOf(attempt.address + '\n' + attempt.name);
}

uint64_t XCRefusalPacer::Table::nextMs(uint64_t key) const {
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? 0 : found->second.nextMs;
}

void XCRefusalPacer::Table::makeRoom(uint64_t nowMs) {
    // First every entry whose refusals are forgiven, then the one that
    // failed longest ago.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const Entry& e = it->second;
        // A turn is set later than its lastMs, so the first test also keeps the unsigned
        // subtraction from wrapping.
        if (e.nextMs <= nowMs && nowMs - e.lastMs >= 1000ull * e.count)
            it = m_entries.erase(it);
        else
            ++it;
    }
    if (m_entries.size() < kCapacity)
        return;
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.lastMs < oldest->second.lastMs)
            oldest = it;
    }
    m_entries.erase(oldest);
}

uint64_t XCRefusalPacer::Table::schedule(uint64_t key, uint64_t nowMs) {
    // A key already held needs no room, so a full table evicts nothing for it.
    if (m_entries.size() >= kCapacity && m_entries.find(key) == m_entries.end())
        makeRoom(nowMs);
    Entry& e = m_entries[key];
    const uint64_t quietSeconds = e.lastMs != 0 && nowMs > e.lastMs ? (nowMs - e.lastMs) / 1000 : 0;
    // With a count of 10 and 3.4 seconds of quiet, 7 remain; this refusal makes 8, and the
    // interval becomes 500 ms.
    e.count = quietSeconds >= e.count ? 0 : e.count - static_cast<uint32_t>(quietSeconds);
    ++e.count;
    e.lastMs = nowMs;
    // A quarter of a second between answers for the first eight refusals
    // in a row, then one more quarter for every eight more.
    const uint64_t interval =
        std::min<uint64_t>(static_cast<uint64_t>(kIntervalMs) * (1 + e.count / 8), kLongestIntervalMs);
    // Two first refusals of a new key at 10000 go at 10200 and 10450, leaving 10700 as the next
    // turn.
    const uint64_t at = std::max<uint64_t>(nowMs + kBaseMs, e.nextMs);
    e.nextMs = at + interval;
    return at;
}

uint64_t XCRefusalPacer::nextTurn(const Attempt& attempt) const {
    const Table& names = attempt.knownName ? m_users : m_madeUpNames;
    return std::max(m_clients.nextMs(clientKey(attempt)), names.nextMs(keyOf(attempt.name)));
}

XCRefusalPacer::Verdict XCRefusalPacer::verdict(const Attempt& attempt, uint64_t nowMs) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t next = nextTurn(attempt);
    if (next <= nowMs + kHoldBackMs)
        return Check;
    // A turn exactly kDropMs ahead is still held back.
    return next > nowMs + kDropMs ? Drop : HoldBack;
}

uint64_t XCRefusalPacer::scheduleRefusal(const Attempt& attempt, uint64_t nowMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Table& names = attempt.knownName ? m_users : m_madeUpNames;
    // Both queues advance even when one is far behind, and neither is moved up to the other's
    // later time.
    const uint64_t clientAt = m_clients.schedule(clientKey(attempt), nowMs);
    return std::max(clientAt, names.schedule(keyOf(attempt.name), nowMs));
}

uint64_t XCRefusalPacer::nameTurn(const std::string& name, bool knownName) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return (knownName ? m_users : m_madeUpNames).nextMs(keyOf(name));
}

size_t XCRefusalPacer::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clients.size() + m_users.size() + m_madeUpNames.size();
}
