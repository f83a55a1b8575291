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
// and a nonce issued no later than it is refused from then on, so that the
// clock set back into its lifetime cannot bring it back.
//
// A time told more than kClockJitterSeconds behind the latest one is a step
// back of the wall clock, whatever its size (a time one second behind is two
// workers reading the clock around the turn of a second). At a step the
// answers of nonces issued after the new time (ahead of the clock) leave,
// and the nonces refused for forgotten or expired answers are only those
// issued before the new time, so that no nonce issued from then on is
// refused for an answer of before the step: the logins after it are
// recorded and expire as any others. What the record let go of could come
// back into its lifetime as the clock runs on, so the caller counts the
// steps (clockSteps) and makes every nonce issued before one invalid (a new
// secret of the nonce maker): an answer captured before the step is refused
// by its nonce, then and once the clock is back at its time.
//
// Shared by every HTTP worker; each call takes the record's lock.
class XCDigestReplayRecord {
public:
    static constexpr size_t kCapacity = 32768;
    // How far behind the latest time told a time may be without being a
    // step back of the clock.
    static constexpr uint32_t kClockJitterSeconds = 1;

    explicit XCDigestReplayRecord(size_t capacity = kCapacity, uint32_t lifetimeSeconds = 600);
    XCDigestReplayRecord(const XCDigestReplayRecord&) = delete;
    XCDigestReplayRecord& operator=(const XCDigestReplayRecord&) = delete;

    // Records the answer of a nonce issued at issueTime (its own text, the
    // client nonce and the count) at the time now; false when the same
    // answer was recorded before, or its nonce is no longer covered by the
    // record (issued at or before the last nonce forgotten for room).
    // When clockSteps is given, it receives the count of steps back
    // followed so far (this call's included).
    // stepsSeen is the count of steps the caller had followed (noteClock)
    // when it found the nonce valid: when the record has followed another
    // step since (this call's included), the answer is refused and not
    // recorded, since the new secret of that step may refuse the nonce.
    static constexpr uint64_t kAnySteps = UINT64_MAX;
    bool accept(const XCString& nonce, uint32_t issueTime, const XCString& cnonce, uint32_t nc, uint32_t now,
                uint64_t* clockSteps = nullptr, uint64_t stepsSeen = kAnySteps);

    // Whether accept would refuse that answer now, as far as the record
    // tells without following the clock: recorded before, or its nonce no
    // longer covered. Nothing is recorded.
    bool refuses(const XCString& nonce, uint32_t issueTime, const XCString& cnonce, uint32_t nc) const;

    // Follows the time told as accept does, without an answer: the count of
    // steps back followed so far.
    uint64_t noteClock(uint32_t now);

    // accept and noteClock at the wall clock (XCClock::wallUs, in seconds),
    // read under the record's lock and given in now: the times are followed
    // in the order they were read, so that a worker held up between reading
    // the clock and telling it (more than kClockJitterSeconds on a loaded
    // host) is never taken for a step back of the clock.
    bool acceptAtWallClock(const XCString& nonce, uint32_t issueTime, const XCString& cnonce, uint32_t nc,
                           uint32_t* now, uint64_t* clockSteps, uint64_t stepsSeen);
    uint64_t noteWallClock(uint32_t* now);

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
    uint64_t keyOf(const XCString& nonce, const XCString& cnonce, uint32_t nc) const;
    void dropExpired(uint32_t now);
    // Notes the time told; after a step back, the answers ahead of the
    // clock leave and the bounds refuse no nonce issued from then on.
    void followClock(uint32_t now);
    void dropFirst();
    bool acceptLocked(uint64_t key, uint32_t issueTime, uint32_t now, uint64_t* clockSteps,
                      uint64_t stepsSeen);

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
