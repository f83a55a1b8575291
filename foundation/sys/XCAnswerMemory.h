#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The memory the answers in flight hold, counted in one place for the
// whole process: every buffer an answer fills (the rows of its record sets,
// a slice of a streamed read or a set read whole, the bytes its connection
// keeps for a client that has not read them) counts what it holds through
// a Hold, on behalf of the answer its thread serves when the Hold first
// takes bytes. The server installs an Account for every exchange on the
// thread that serves it (setCurrent) and judges from these counts which
// answer may begin or must give way; threads that serve no answer (polls,
// the tick) count nothing.
class XCAnswerMemory {
public:
    // One answer's holding: whose it is (the connection's address, the
    // login its request names, empty for none) and the bytes it holds now.
    // An account lives as long as a Hold of its bytes, so that bytes an
    // answer leaves with its connection count for it after its exchange.
    class Account {
    public:
        Account(uint32_t peer, std::string login);
        ~Account();
        Account(const Account&) = delete;
        Account& operator=(const Account&) = delete;

        const uint32_t peer;
        const std::string login;
        // What the answer counts: what its buffers hold, and at least the
        // room it has claimed (Claim) while the claim stands.
        int64_t bytes() const {
            const int64_t held = m_bytes.load();
            const int64_t claimed = m_claimed.load();
            return held > claimed ? held : claimed;
        }

    private:
        friend class XCAnswerMemory;
        std::atomic<int64_t> m_bytes{0};
        std::atomic<int64_t> m_claimed{0};
    };

    // The calling thread's answer from now on (null: none).
    static void setCurrent(std::shared_ptr<Account> account);
    static const std::shared_ptr<Account>& current();

    // Bytes some buffer holds for an answer: taken from the account current
    // when it first holds any, given back as it shrinks and when it goes.
    class Hold {
    public:
        Hold() = default;
        ~Hold() { set(0); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // The buffer holds bytes now; at 0 it leaves its account, so that
        // its next bytes count for the answer of that time.
        void set(size_t bytes);
        void add(size_t bytes) { set(m_bytes + bytes); }
        size_t bytes() const { return m_bytes; }

    protected:
        // A claim's room, not a buffer's bytes (Claim).
        explicit Hold(bool claim) : m_claim(claim) {}

    private:
        std::shared_ptr<Account> m_account;
        size_t m_bytes = 0;
        const bool m_claim = false;
    };

    // Room an answer claims before it makes what it will hold (a graph's
    // points, a built tree): its account counts at least these bytes while
    // the claim stands, its buffers' bytes filling the room claimed and
    // counting beyond it, so that answers judged meanwhile see what it is
    // about to hold. Taken for the account current when set (none: nothing
    // counts); the one who claims judges first whether the room is there.
    // A claim of kGiveBackBytes or more that ends gives the heap's free
    // memory back (giveBackFreeMemory): what its answer held goes back to
    // the system before the next answer takes its room, where each worker's
    // heap arena kept what its answers had freed (16 graphs at their limit,
    // read by 8 addresses, raised a release daemon's peak by 50 MiB with
    // their claims letting four at a time hold their points).
    class Claim : public Hold {
    public:
        Claim() : Hold(true) {}
        static const size_t kGiveBackBytes = 1024 * 1024;
    };

    // Every answer in flight holds at most this much together (the answers
    // that would pass it wait or give way); kDefaultBudget until set, a 0
    // restores it.
    static const uint64_t kDefaultBudget = 32ull * 1024u * 1024u;
    static void setBudget(uint64_t bytes);
    static uint64_t budget();
    // Bytes the answers in flight hold now, the room they claim counted.
    static int64_t heldNow();

    // How a claim's room is judged: the server installs the judge that
    // weighs it against every answer in flight, its holder's share among
    // them, and waits or refuses as they hold (XCParkedAnswer::claimRoom).
    // claimRoom asks it, so that what a lower layer is about to hold (a
    // document converted whole) takes its room in the one count, as a
    // graph's points do; without a judge (no server) the room is taken at
    // once. False: no room came, and the answer is to be refused.
    using RoomJudge = bool (*)(Claim& claim, int64_t bytes);
    // Installs the judge (null: none), giving back the one it replaces.
    static RoomJudge setRoomJudge(RoomJudge judge);
    static bool claimRoom(Claim& claim, int64_t bytes);

    // What each account holds now (those holding nothing left out).
    struct Holding {
        uint32_t peer;
        std::string login;
        int64_t bytes;
    };
    static std::vector<Holding> holdings();
};
