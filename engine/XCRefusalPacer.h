#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// When the refusals of failed logins are answered, per client: a client is
// its address and the user name it tries.
//
// Every refusal waits at least the base pause. The refusals of one client
// are also spaced out: each is answered one interval after the one before,
// and the interval grows while the refusals go on (one refusal is forgiven
// per second of quiet), so a client guessing passwords gets a few answers
// a second whatever number of connections it opens. The pacer is asked
// only of credentials that were checked and failed: a right answer of the
// same client is never paced. While a client's next refusal lies more than
// kHoldBackMs ahead its refusals are held back (HoldBack: each waits its
// turn in the loop, without a worker); past kDropMs a further failed
// request loses its connection at once, unanswered, so that the queue of
// refusals stays short.
//
// Clients are held in a table of at most kCapacity entries; when it is full
// the client that failed longest ago makes room. Shared by every HTTP
// worker under its own lock.
class XCRefusalPacer {
public:
    static constexpr int kBaseMs = 200;
    static constexpr int kIntervalMs = 250;
    static constexpr int kLongestIntervalMs = 4000;
    static constexpr int kHoldBackMs = 1000;
    static constexpr int kDropMs = 10000;
    static constexpr size_t kCapacity = 4096;

    XCRefusalPacer() = default;
    XCRefusalPacer(const XCRefusalPacer&) = delete;
    XCRefusalPacer& operator=(const XCRefusalPacer&) = delete;

    // What becomes of a failed request of the client: its refusal is
    // scheduled (Check, HoldBack: far behind others), or the connection is
    // dropped.
    enum Verdict { Check, HoldBack, Drop };
    Verdict verdict(const std::string& client, uint64_t nowMs) const;
    // Counts one refusal of the client at nowMs (XCClock::monotonicMs) and
    // gives the time its answer goes.
    uint64_t scheduleRefusal(const std::string& client, uint64_t nowMs);

    size_t size() const;

private:
    struct Client {
        uint32_t count = 0;
        uint64_t lastMs = 0;
        uint64_t nextMs = 0;
    };
    void makeRoom(uint64_t nowMs);

    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Client> m_clients;
};
