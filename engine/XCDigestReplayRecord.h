#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_set>

#include "foundation/text/XCStringT.h"

// The Digest answers this server has accepted, so that each is accepted
// once: an answer is its nonce, its client nonce and its count, and a header
// captured on the way (or sent again by anyone) carries the same three.
//
// Held in memory only, at most kCapacity answers. An answer is kept while its
// nonce can still be accepted (the nonce lifetime after its issue time). When
// the record is full the answer recorded first goes, and with it every nonce
// issued no later than that answer's nonce: such a nonce is refused as
// stale from then on, so a forgotten answer can never be accepted again. A
// client then takes the fresh nonce of the refusal and goes on.
//
// Times are the ones the record is told. An answer that expires leaves,
// and a nonce issued no later than it is refused from then on, so that a
// step back by less than the lifetime cannot bring it back; such a step
// keeps the answers whose nonces it put ahead of the clock until the clock
// is back there. After a step back by the lifetime or more, the answers of
// nonces ahead of the clock (where none is accepted) leave, and the nonces
// refused for the forgotten or expired answers are only those issued
// before the new time: the logins after the step are recorded and expire
// as any others. What the record let go of then can come back into its
// lifetime when the clock does, so the caller counts such steps
// (clockSteps) and makes every nonce issued before one invalid (a new
// secret of the nonce maker).
//
// Shared by every HTTP worker; each call takes the record's lock.
class XCDigestReplayRecord {
public:
    static constexpr size_t kCapacity = 32768;

    explicit XCDigestReplayRecord(size_t capacity = kCapacity, uint32_t lifetimeSeconds = 600);
    XCDigestReplayRecord(const XCDigestReplayRecord&) = delete;
    XCDigestReplayRecord& operator=(const XCDigestReplayRecord&) = delete;

    // Records the answer of a nonce issued at issueTime (its own text, the
    // client nonce and the count) at the time now; false when the same
    // answer was recorded before, or its nonce is no longer covered by the
    // record (issued at or before the last nonce forgotten for room).
    // When clockSteps is given, it receives the count of steps back by the
    // lifetime or more followed so far (this call's included).
    bool accept(const XCString& nonce, uint32_t issueTime, const XCString& cnonce, uint32_t nc, uint32_t now,
                uint64_t* clockSteps = nullptr);

    // Follows the time told as accept does, without an answer: the count of
    // steps back by the lifetime or more followed so far.
    uint64_t noteClock(uint32_t now);

    // Holds at most that many answers from now on (at least one); the
    // oldest beyond it are forgotten as when the record is full.
    void setCapacity(size_t capacity);

    // Answers held.
    size_t size() const;
    // Nonces issued at or before this time are refused (0: none).
    uint32_t forgottenUpTo() const;

private:
    struct Entry {
        uint64_t key;
        uint32_t issueTime;
    };
    void dropExpired(uint32_t now);
    // Notes the time told; after a step back by the lifetime or more, the
    // answers ahead of the clock leave.
    void followClock(uint32_t now);
    void dropFirst();

    void dropBeyondCapacity();

    size_t m_capacity;
    const uint32_t m_lifetime;
    mutable std::mutex m_mutex;
    std::unordered_set<uint64_t> m_keys;
    std::deque<Entry> m_order;
    uint32_t m_forgottenUpTo = 0;
    bool m_anyForgotten = false;
    // The latest issue time of an answer that expired.
    uint32_t m_expiredUpTo = 0;
    bool m_anyExpired = false;
    uint64_t m_clockSteps = 0;
    // The latest time told (or the time after the last step back).
    uint32_t m_latest = 0;
    bool m_told = false;
    // Drawn at random when the record is made: which answers share a key
    // cannot be foreseen from outside.
    uint64_t m_seed;
};
