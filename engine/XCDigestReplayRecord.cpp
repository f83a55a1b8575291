#include "engine/XCDigestReplayRecord.h"

#include <random>

#include "platform/XCClock.h"

namespace {

// FNV-1a over 64 bits, started from the seed.
uint64_t mix(uint64_t hash, const void* bytes, size_t length) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t mixText(uint64_t hash, const XCString& text) {
    const int32_t length = text.length();
    // The length first, so that moving a byte from one text to the next
    // changes the key.
    hash = mix(hash, &length, sizeof length);
    return length > 0 ? mix(hash, text.data(), static_cast<size_t>(length)) : hash;
}

uint32_t wallSeconds() {
    return static_cast<uint32_t>(XCClock::wallUs() / 1000000);
}

} // namespace

XCDigestReplayRecord::XCDigestReplayRecord(size_t capacity, uint32_t lifetimeSeconds)
    : m_capacity(capacity > 0 ? capacity : 1), m_lifetime(lifetimeSeconds) {
    std::random_device device;
    m_seed = (static_cast<uint64_t>(device()) << 32) ^ device() ^ 14695981039346656037ull;
    m_keys.reserve(m_capacity < 4096 ? m_capacity : 4096);
}

void XCDigestReplayRecord::dropFirst() {
    const Entry first = m_order.front();
    m_order.pop_front();
    m_keys.erase(first.key);
}

void XCDigestReplayRecord::dropExpired(uint32_t now) {
    // Answers are recorded in the order they came; an answer of an older
    // nonce recorded late waits behind younger ones, which costs room and
    // nothing else. A nonce ahead of the clock (workers telling their times
    // out of order) waits until the clock has caught up with it.
    // An expired answer's nonce comes back into its lifetime if the clock
    // is set back: it stays refused by the bound.
    while (!m_order.empty() && now >= m_order.front().issueTime &&
           now - m_order.front().issueTime >= m_lifetime) {
        const uint32_t issued = m_order.front().issueTime;
        dropFirst();
        if (!m_anyExpired || issued > m_expiredUpTo)
            m_expiredUpTo = issued;
        m_anyExpired = true;
    }
}

void XCDigestReplayRecord::followClock(uint32_t now) {
    if (m_told && now < m_latest && m_latest - now > kClockJitterSeconds) {
        // The clock went back. The answers of nonces issued after the new
        // time lie ahead of the clock: they leave, instead of holding their
        // room until the clock is back at its old time (the new secret the
        // caller draws for the step refuses their nonces). The bounds of the
        // forgotten and the expired answers stay only for nonces issued
        // before the new time, so that they refuse none issued from now on:
        // a full record would otherwise refuse every fresh nonce until the
        // clock passed the last one it forgot.
        std::deque<Entry> kept;
        for (const Entry& entry : m_order) {
            if (entry.issueTime <= now)
                kept.push_back(entry);
            else
                m_keys.erase(entry.key);
        }
        m_order.swap(kept);
        if (m_anyForgotten && m_forgottenUpTo >= now) {
            m_anyForgotten = now > 0;
            m_forgottenUpTo = now > 0 ? now - 1 : 0;
        }
        if (m_anyExpired && m_expiredUpTo >= now) {
            m_anyExpired = now > 0;
            m_expiredUpTo = now > 0 ? now - 1 : 0;
        }
        ++m_clockSteps;
        m_latest = now;
        return;
    }
    if (!m_told || now > m_latest)
        m_latest = now;
    m_told = true;
}

uint64_t XCDigestReplayRecord::keyOf(const XCString& nonce, const XCString& cnonce, uint32_t nc) const {
    uint64_t key = mixText(m_seed, nonce);
    key = mixText(key, cnonce);
    return mix(key, &nc, sizeof nc);
}

bool XCDigestReplayRecord::refuses(const XCString& nonce, uint32_t issueTime, const XCString& cnonce,
                                   uint32_t nc) const {
    const uint64_t key = keyOf(nonce, cnonce, nc);
    std::lock_guard<std::mutex> lock(m_mutex);
    return (m_anyForgotten && issueTime <= m_forgottenUpTo) || (m_anyExpired && issueTime <= m_expiredUpTo) ||
           m_keys.count(key) != 0;
}

bool XCDigestReplayRecord::acceptLocked(uint64_t key, uint32_t issueTime, uint32_t now, uint64_t* clockSteps,
                                        uint64_t stepsSeen) {
    followClock(now);
    if (clockSteps != nullptr)
        *clockSteps = m_clockSteps;
    if (stepsSeen != kAnySteps && stepsSeen != m_clockSteps)
        return false;
    dropExpired(now);
    if (m_anyForgotten && issueTime <= m_forgottenUpTo)
        return false;
    if (m_anyExpired && issueTime <= m_expiredUpTo)
        return false;
    if (!m_keys.insert(key).second)
        return false;
    m_order.push_back(Entry{key, issueTime});
    dropBeyondCapacity();
    // The answer just recorded may have been the one forgotten: it was
    // accepted, and a repeat is refused by its nonce's age.
    return true;
}

bool XCDigestReplayRecord::accept(const XCString& nonce, uint32_t issueTime, const XCString& cnonce,
                                  uint32_t nc, uint32_t now, uint64_t* clockSteps, uint64_t stepsSeen) {
    const uint64_t key = keyOf(nonce, cnonce, nc);
    std::lock_guard<std::mutex> lock(m_mutex);
    return acceptLocked(key, issueTime, now, clockSteps, stepsSeen);
}

bool XCDigestReplayRecord::acceptAtWallClock(const XCString& nonce, uint32_t issueTime,
                                             const XCString& cnonce, uint32_t nc, uint32_t* now,
                                             uint64_t* clockSteps, uint64_t stepsSeen) {
    const uint64_t key = keyOf(nonce, cnonce, nc);
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t read = wallSeconds();
    if (now != nullptr)
        *now = read;
    return acceptLocked(key, issueTime, read, clockSteps, stepsSeen);
}

uint64_t XCDigestReplayRecord::noteClock(uint32_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    followClock(now);
    return m_clockSteps;
}

uint64_t XCDigestReplayRecord::noteWallClock(uint32_t* now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint32_t read = wallSeconds();
    if (now != nullptr)
        *now = read;
    followClock(read);
    return m_clockSteps;
}

void XCDigestReplayRecord::dropBeyondCapacity() {
    while (m_order.size() > m_capacity) {
        const uint32_t issued = m_order.front().issueTime;
        dropFirst();
        if (!m_anyForgotten || issued > m_forgottenUpTo)
            m_forgottenUpTo = issued;
        m_anyForgotten = true;
    }
}

void XCDigestReplayRecord::setCapacity(size_t capacity) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capacity = capacity > 0 ? capacity : 1;
    dropBeyondCapacity();
}

size_t XCDigestReplayRecord::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_order.size();
}

uint32_t XCDigestReplayRecord::forgottenUpTo() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_forgottenUpTo;
}
