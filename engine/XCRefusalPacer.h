#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// When the refusals of failed logins are answered: per client (the address
// a login comes from and the user name it tries) and per user name,
// wherever it comes from.
//
// Every refusal waits at least the base pause. The refusals of one client
// are also spaced out: each is answered one interval after the one before,
// and the interval grows while the refusals go on (one refusal is forgiven
// per second of quiet), so a client guessing passwords gets a few answers
// a second whatever number of connections it opens. The refusals of one
// user name are spaced out the same way across every address, so that
// guesses sent from many addresses are answered no faster than those of
// one. The pacer is asked only of credentials that were checked and
// failed: a right answer is never paced. While a refusal's turn (the later
// of its client's and its name's) lies more than kHoldBackMs ahead it is
// held back (HoldBack: it waits its turn in the loop, without a worker);
// past kDropMs a further failed request loses its connection at once,
// unanswered, so that the queue of refusals stays short.
//
// Clients and names are held in tables of at most kCapacity entries each,
// keyed by a hash drawn with a secret seed (an entry's size does not grow
// with the name sent); when a table is full the entry that failed longest
// ago makes room. The names of existing users have a table of their own, so
// that made-up names, however many, never push a user's pacing out. Shared
// by every HTTP worker under its own lock.
class XCRefusalPacer {
public:
    static constexpr int kBaseMs = 200;
    static constexpr int kIntervalMs = 250;
    static constexpr int kLongestIntervalMs = 4000;
    static constexpr int kHoldBackMs = 1000;
    static constexpr int kDropMs = 10000;
    static constexpr size_t kCapacity = 4096;

    XCRefusalPacer();
    XCRefusalPacer(const XCRefusalPacer&) = delete;
    XCRefusalPacer& operator=(const XCRefusalPacer&) = delete;

    // A failed login: the address it came from, the user name it tried and
    // whether a user of that name exists.
    struct Attempt {
        std::string address;
        std::string name;
        bool knownName = false;
    };

    // What becomes of a failed request: its refusal is scheduled (Check,
    // HoldBack: far behind others), or the connection is dropped.
    enum Verdict { Check, HoldBack, Drop };
    Verdict verdict(const Attempt& attempt, uint64_t nowMs) const;
    // Counts one refusal of the attempt's client and name at nowMs
    // (XCClock::monotonicMs) and gives the time its answer goes.
    uint64_t scheduleRefusal(const Attempt& attempt, uint64_t nowMs);

    // Entries held, over the three tables.
    size_t size() const;
    // The time the next refusal of a user name may go in the table of the
    // names of existing users (knownName) or of made-up names; 0 when that
    // table holds none of it.
    uint64_t nameTurn(const std::string& name, bool knownName) const;

private:
    struct Entry {
        uint32_t count = 0;
        uint64_t lastMs = 0;
        uint64_t nextMs = 0;
    };
    class Table {
    public:
        // The time the next refusal of the key may go (0: none queued).
        uint64_t nextMs(uint64_t key) const;
        uint64_t schedule(uint64_t key, uint64_t nowMs);
        size_t size() const { return m_entries.size(); }

    private:
        void makeRoom(uint64_t nowMs);
        std::unordered_map<uint64_t, Entry> m_entries;
    };
    uint64_t keyOf(const std::string& text) const;
    uint64_t clientKey(const Attempt& attempt) const;
    // The later of the turns of the attempt's client and name.
    uint64_t nextTurn(const Attempt& attempt) const;

    std::string m_seed;
    mutable std::mutex m_mutex;
    Table m_clients;
    Table m_users;
    Table m_madeUpNames;
};
