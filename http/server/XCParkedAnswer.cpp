#include "http/server/XCParkedAnswer.h"

#include <algorithm>
#include <chrono>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <netinet/in.h>

#include "http/server/XCHttpConnectionLoop.h"
#include "http/server/XCHttpServer.h"
#include "http/server/XCHttpServiceHooks.h"
#include "http/server/dispatchHttpRequest.h"
#include "http/wire/XCHttpRequestHeader.h"
#include "platform/XCClock.h"

namespace {

// Every exchange that has waited for its client, under one lock.
struct ParkedAnswers {
    std::mutex mutex;
    std::vector<XCParkedAnswer*> listed;
    int parked = 0;
    int limit = XCParkedAnswer::kDefaultLimit;
    std::atomic<int> budgetWaitMs{XCParkedAnswer::kBudgetWaitMs};
};

ParkedAnswers& parkedAnswers() {
    static ParkedAnswers answers;
    return answers;
}

// Held while a claim is judged and taken: claims waiting together see each
// other's room.
std::mutex& claimsMutex() {
    static std::mutex claiming;
    return claiming;
}

// A claim that grows (the text of a forwarded answer it counts, to be
// parsed), waiting for its room: whose it is.
struct GrowingClaim {
    const XCAnswerMemory::Claim* claim;
    const XCAnswerMemory::Account* account;
};

// The growing claims waiting, in the order they came, under claimsMutex.
// Each holds what it has read while it waits: the first is judged without
// the texts of the others (each of them takes its own room after it), and
// a new claim of the same address or login waits behind them, so that
// texts waiting for their parse never hold the room every one of them
// needs, and what has been read is parsed before more is made.
std::list<GrowingClaim>& growingClaims() {
    static std::list<GrowingClaim> claims;
    return claims;
}

bool sameHolder(const XCAnswerMemory::Account& a, const XCAnswerMemory::Account& b) {
    return a.peer == b.peer || (!a.login.empty() && a.login == b.login);
}

// Whether bytes more fit beside what is held within the limit. Bytes past
// what the limit leaves beside a long answer's are judged as that much: such
// a claim goes once the rest holds no more than a long answer's bytes.
bool fitsWithin(int64_t held, int64_t bytes, int64_t limit) {
    const int64_t answer = XCParkedAnswer::kAnswerBytes;
    const int64_t most = std::max(limit - answer, answer);
    return held + std::min(bytes, most) <= limit;
}

// The loop-back calls living, by the local port of each of their
// connections.
struct LoopbackCalls {
    std::mutex mutex;
    std::unordered_map<uint16_t, XCParkedAnswer::LoopbackCall*> byPort;
};

LoopbackCalls& loopbackCalls() {
    static LoopbackCalls calls;
    return calls;
}

bool engineBusy() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    return hooks != nullptr && hooks->isEngineBusy();
}

// The exchange the calling thread serves now.
thread_local XCParkedAnswer* t_exchange = nullptr;

// The login a request names (empty: none), whose answer holds what it
// holds once that login has held.
std::string namedLogin(const XCHttpRequestHeader& request) {
    const XCString& name = request.getAuthorization().getUsername();
    if (request.getAuthorization().getScheme() != XCHttpAuthorization::SchemeDigest || name.data() == nullptr)
        return std::string();
    return std::string(name.data(), static_cast<size_t>(name.length()));
}

// What the answers in flight hold now, by address and by login.
struct BudgetHeld {
    int64_t total = 0;
    std::unordered_map<uint32_t, int64_t> byPeer;
    std::unordered_map<std::string, int64_t> byLogin;
    // The holders: logins, and addresses holding without one.
    std::unordered_set<std::string> holders;

    BudgetHeld() {
        for (const XCAnswerMemory::Holding& h : XCAnswerMemory::holdings()) {
            total += h.bytes;
            byPeer[h.peer] += h.bytes;
            if (!h.login.empty())
                byLogin[h.login] += h.bytes;
            holders.insert(holderOf(h.peer, h.login));
        }
    }
    static std::string holderOf(uint32_t peer, const std::string& login) {
        return login.empty() ? "@" + std::to_string(peer) : login;
    }
    // What the address or the login holds, whichever is more, so that one
    // user from many addresses holds no more than from one.
    int64_t heldBy(const XCAnswerMemory::Account& account) const {
        const auto ofPeer = byPeer.find(account.peer);
        const int64_t held = ofPeer == byPeer.end() ? 0 : ofPeer->second;
        const auto ofLogin = account.login.empty() ? byLogin.end() : byLogin.find(account.login);
        const int64_t heldByLogin = ofLogin == byLogin.end() ? 0 : ofLogin->second;
        return held > heldByLogin ? held : heldByLogin;
    }
};

} // namespace

XCParkedAnswer::XCParkedAnswer(XCHttpConnectionLoop& loop, XCHttpClientConnection& connection,
                               const XCHttpRequestHeader& request)
    : m_loop(loop), m_connection(connection), m_request(request), m_long(loop.isLongAnswer(request)),
      m_outer(t_exchange),
      m_account(std::make_shared<XCAnswerMemory::Account>(connection.peer, namedLogin(request))),
      m_outerAccount(XCAnswerMemory::current()), m_roomOwed(m_long) {
    t_exchange = this;
    XCAnswerMemory::setCurrent(m_account);
}

XCParkedAnswer::~XCParkedAnswer() {
    t_exchange = m_outer;
    XCAnswerMemory::setCurrent(m_outerAccount);
    {
        ParkedAnswers& all = parkedAnswers();
        std::lock_guard<std::mutex> guard(all.mutex);
        if (m_listed)
            all.listed.erase(std::find(all.listed.begin(), all.listed.end(), this));
        if (m_parked)
            --all.parked;
    }
    // The lent worker finishes what it serves and ends.
    m_loan.reset();
}

XCParkedAnswer::LoopbackCall::LoopbackCall() : m_caller(t_exchange) {}

XCParkedAnswer::LoopbackCall::~LoopbackCall() {
    LoopbackCalls& calls = loopbackCalls();
    std::lock_guard<std::mutex> guard(calls.mutex);
    for (uint16_t port : m_ports) {
        const auto listed = calls.byPort.find(port);
        if (listed != calls.byPort.end() && listed->second == this)
            calls.byPort.erase(listed);
    }
}

void XCParkedAnswer::LoopbackCall::noteConnection(int localPort) {
    if (localPort <= 0 || localPort > 65535)
        return;
    const uint16_t port = static_cast<uint16_t>(localPort);
    LoopbackCalls& calls = loopbackCalls();
    std::lock_guard<std::mutex> guard(calls.mutex);
    // The port is this call's while its connection is open: no other
    // connection from it to the server lives meanwhile.
    calls.byPort[port] = this;
    m_ports.push_back(port);
}

bool XCParkedAnswer::LoopbackCall::leftTheQueueUnanswered() const {
    LoopbackCalls& calls = loopbackCalls();
    std::lock_guard<std::mutex> guard(calls.mutex);
    return m_head == Head::LeftQueue;
}

uint64_t XCParkedAnswer::LoopbackCall::headWaitUntil(uint64_t nowMs, int readMs) const {
    // Asked on the calling thread, which is the caller's own.
    if (m_caller != nullptr && m_caller->m_connection.socket.peerHasLeft())
        return 0;
    const uint64_t read = static_cast<uint64_t>(readMs > 0 ? readMs : 0);
    LoopbackCalls& calls = loopbackCalls();
    std::lock_guard<std::mutex> guard(calls.mutex);
    if (m_head == Head::Queued)
        return nowMs + read;
    return m_head == Head::Begun ? m_begunMs + read : 0;
}

void XCParkedAnswer::noteLoopbackHead(uint16_t peerPort, HeadMove move) {
    LoopbackCalls& calls = loopbackCalls();
    std::lock_guard<std::mutex> guard(calls.mutex);
    const auto listed = calls.byPort.find(peerPort);
    if (listed == calls.byPort.end())
        return;
    LoopbackCall& call = *listed->second;
    call.m_head = move == HeadMove::Queued  ? LoopbackCall::Head::Queued
                  : move == HeadMove::Begun ? LoopbackCall::Head::Begun
                                            : LoopbackCall::Head::LeftQueue;
    if (move == HeadMove::Begun)
        call.m_begunMs = XCClock::monotonicMs();
}

int XCParkedAnswer::loopbackHeadsQueued() {
    LoopbackCalls& calls = loopbackCalls();
    std::lock_guard<std::mutex> guard(calls.mutex);
    std::unordered_set<const LoopbackCall*> queued;
    for (const auto& listed : calls.byPort)
        if (listed.second->m_head == LoopbackCall::Head::Queued)
            queued.insert(listed.second);
    return static_cast<int>(queued.size());
}

bool XCParkedAnswer::loopbackCallerHasLeft(uint16_t peerPort) {
    LoopbackCalls& calls = loopbackCalls();
    std::lock_guard<std::mutex> guard(calls.mutex);
    const auto listed = calls.byPort.find(peerPort);
    // The caller outlives the call, which is unlisted under this lock.
    return listed != calls.byPort.end() && listed->second->m_caller != nullptr &&
           listed->second->m_caller->m_connection.socket.peerHasLeft();
}

bool XCParkedAnswer::LoopbackCall::isCallPort(uint16_t localPort) {
    LoopbackCalls& calls = loopbackCalls();
    std::lock_guard<std::mutex> guard(calls.mutex);
    return calls.byPort.count(localPort) > 0;
}

void XCParkedAnswer::cut(Cut why) {
    m_cut = true;
    if (m_parked) {
        m_parked = false;
        --parkedAnswers().parked;
    }
    if (why == Cut::ForBudget && m_connection.peer == htonl(INADDR_LOOPBACK)) {
        // Told before the connection ends: the call sees its answer break
        // off after this.
        LoopbackCalls& calls = loopbackCalls();
        std::lock_guard<std::mutex> guard(calls.mutex);
        const auto call = calls.byPort.find(m_connection.peerPort);
        if (call != calls.byPort.end())
            call->second->m_gaveWay = true;
    }
    std::lock_guard<std::mutex> guard(m_connection.socketMutex);
    m_connection.socket.shutdownBoth();
}

int64_t XCParkedAnswer::budgetShareOf(int64_t budget, int holders) {
    const int64_t share = budget / ((holders > 1 ? holders : 1) + 1);
    return share > kAnswerBytes ? share : kAnswerBytes;
}

std::string XCParkedAnswer::budgetRefusal() {
    return "The answers in flight hold the memory the server keeps for them (" +
           std::to_string(XCAnswerMemory::budget() / (1024 * 1024)) +
           " MiB), or your share of it: ask again once your answers are read, or in a moment";
}

bool XCParkedAnswer::clientHasLeft() const {
    if (m_connection.socket.peerHasLeft())
        return true;
    // The inner request of a loop-back call is asked for the caller's
    // client.
    return m_connection.peer == htonl(INADDR_LOOPBACK) && loopbackCallerHasLeft(m_connection.peerPort);
}

bool XCParkedAnswer::roomOnceSignedIn() {
    if (t_exchange == nullptr || !t_exchange->m_roomOwed)
        return true;
    t_exchange->m_roomOwed = false;
    return t_exchange->waitForRoom(kAnswerBytes, nullptr);
}

bool XCParkedAnswer::takeOwedRoom() {
    if (!m_roomOwed)
        return true;
    m_roomOwed = false;
    if (waitForRoom(kAnswerBytes, nullptr))
        return true;
    ParkedAnswers& all = parkedAnswers();
    std::lock_guard<std::mutex> guard(all.mutex);
    if (!m_cut)
        cut(Cut::ForBudget);
    return false;
}

bool XCParkedAnswer::claimRoom(XCAnswerMemory::Claim& claim, int64_t bytes) {
    if (t_exchange == nullptr) {
        claim.set(static_cast<size_t>(std::max<int64_t>(bytes, 0)));
        return true;
    }
    return t_exchange->takeOwedRoom() && t_exchange->waitForRoom(bytes, &claim);
}

bool XCParkedAnswer::waitForRoom(int64_t bytes, XCAnswerMemory::Claim* claim) {
    const uint64_t until =
        XCClock::monotonicMs() + static_cast<uint64_t>(parkedAnswers().budgetWaitMs.load());
    // A claim that grows (a text it counted while it was read, now to be
    // parsed) is judged by its new room, what it counts standing in it, and
    // waits among the growing claims (growingClaims).
    const bool growing = claim != nullptr && claim->bytes() > 0;
    std::list<GrowingClaim>& waitingGrowth = growingClaims();
    std::list<GrowingClaim>::iterator listed = waitingGrowth.end();
    struct Unlist {
        std::list<GrowingClaim>& claims;
        std::list<GrowingClaim>::iterator& at;
        ~Unlist() {
            if (at == claims.end())
                return;
            std::lock_guard<std::mutex> guard(claimsMutex());
            claims.erase(at);
        }
    } unlist{waitingGrowth, listed};
    for (;;) {
        // A client that has left is made nothing.
        if (clientHasLeft())
            return false;
        {
            std::unique_lock<std::mutex> claiming(claimsMutex(), std::defer_lock);
            if (claim != nullptr)
                claiming.lock();
            if (growing && listed == waitingGrowth.end())
                listed = waitingGrowth.insert(waitingGrowth.end(), GrowingClaim{claim, m_account.get()});
            const int64_t budget = static_cast<int64_t>(XCAnswerMemory::budget());
            BudgetHeld held;
            std::unordered_set<std::string> holders = held.holders;
            holders.insert(BudgetHeld::holderOf(m_account->peer, m_account->login));
            // Behind a growing claim of the same address or login, listed
            // before this one. A growing claim first among its holder's is
            // judged without its holder's texts waiting (each of them takes
            // its own room after it) and with the others' counted, which
            // hold memory while they wait; the first of all is judged
            // without any, so that texts of several holders waiting
            // together never hold the room each of them needs.
            bool behind = false;
            for (auto it = waitingGrowth.begin(); claim != nullptr && it != listed; ++it)
                behind = behind || sameHolder(*it->account, *m_account);
            if (growing && !behind) {
                const bool firstOfAll = listed == waitingGrowth.begin();
                for (auto it = waitingGrowth.begin(); it != waitingGrowth.end(); ++it) {
                    if (!firstOfAll && !sameHolder(*it->account, *m_account))
                        continue;
                    const int64_t text = static_cast<int64_t>(it->claim->bytes());
                    held.total -= text;
                    held.byPeer[it->account->peer] -= text;
                    if (!it->account->login.empty())
                        held.byLogin[it->account->login] -= text;
                }
            }
            const int64_t mine = std::max<int64_t>(held.heldBy(*m_account), 0);
            const bool budgetRoom = fitsWithin(std::max<int64_t>(held.total, 0), bytes, budget);
            // A reload cuts the answer at its first slice.
            if (engineBusy() ||
                (budgetRoom && !behind &&
                 fitsWithin(mine, bytes, budgetShareOf(budget, static_cast<int>(holders.size()))))) {
                if (claim != nullptr)
                    claim->set(static_cast<size_t>(std::max<int64_t>(bytes, 0)));
                return true;
            }
            if (!budgetRoom) {
                // The holder holding most gives way first: its parked
                // answer whose client has kept it waiting longest, when
                // that holder holds more than this one's.
                ParkedAnswers& all = parkedAnswers();
                std::lock_guard<std::mutex> guard(all.mutex);
                XCParkedAnswer* chosen = nullptr;
                int64_t chosenHeld = mine;
                bool giving = false;
                for (XCParkedAnswer* other : all.listed) {
                    // An answer cut before is still giving its memory back.
                    giving = giving || other->m_cut;
                    if (!other->m_parked || !other->m_waiting || other->m_cut)
                        continue;
                    const int64_t heldByOther = held.heldBy(*other->m_account);
                    if (heldByOther > chosenHeld || (chosen != nullptr && heldByOther == chosenHeld &&
                                                     other->m_waitSinceMs < chosen->m_waitSinceMs)) {
                        chosen = other;
                        chosenHeld = heldByOther;
                    }
                }
                if (chosen != nullptr && !giving)
                    chosen->cut(Cut::ForBudget);
            }
        }
        if (XCClock::monotonicMs() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool XCParkedAnswer::begins() {
    if (!takeOwedRoom())
        return false;
    bool park = false;
    {
        ParkedAnswers& all = parkedAnswers();
        std::lock_guard<std::mutex> guard(all.mutex);
        // Looked at under the lock that endClientWaits takes after the flag
        // is set: a wait either sees the flag or is seen by that call.
        if (m_cut || (engineBusy() && !readsNothingAReloadFrees(m_request)))
            return false;
        if (!m_listed) {
            // The answer is being written: its login has been checked.
            m_peer = m_connection.peer;
            const XCString& name = m_request.getAuthorization().getUsername();
            if (m_request.getAnswerUse() == XCHttpRequestHeader::AnswerUseFirst && name.data() != nullptr)
                m_login.assign(name.data(), static_cast<size_t>(name.length()));
            all.listed.push_back(this);
            m_listed = true;
        }
        m_waiting = true;
        m_waitSinceMs = XCClock::monotonicMs();
        if (XCAnswerMemory::heldNow() > static_cast<int64_t>(XCAnswerMemory::budget()) &&
            std::none_of(all.listed.begin(), all.listed.end(),
                         [](const XCParkedAnswer* other) { return other->m_cut.load(); })) {
            // Past the budget, and no answer cut before still giving its
            // memory back: one waiting answer of the holder holding the
            // most bytes gives way, this one counted in, the one whose
            // client has kept it waiting longest among that holder's.
            const BudgetHeld held;
            XCParkedAnswer* chosen = this;
            int64_t chosenHeld = held.heldBy(*m_account);
            for (XCParkedAnswer* other : all.listed) {
                if (other == this || !other->m_parked || !other->m_waiting || other->m_cut)
                    continue;
                const int64_t heldByOther = held.heldBy(*other->m_account);
                if (heldByOther > chosenHeld ||
                    (heldByOther == chosenHeld && other->m_waitSinceMs < chosen->m_waitSinceMs)) {
                    chosen = other;
                    chosenHeld = heldByOther;
                }
            }
            chosen->cut(Cut::ForBudget);
            if (chosen == this) {
                m_waiting = false;
                return false;
            }
        }
        if (!m_parked && all.parked >= all.limit) {
            // What each address and login holds, this answer counted in:
            // one of the holder holding most gives way, the one whose
            // client has kept it waiting longest among its answers.
            std::unordered_map<uint32_t, int> byPeer;
            std::unordered_map<std::string, int> byLogin;
            for (const XCParkedAnswer* other : all.listed)
                if (other->m_parked || other == this) {
                    ++byPeer[other->m_peer];
                    if (!other->m_login.empty())
                        ++byLogin[other->m_login];
                }
            XCParkedAnswer* chosen = nullptr;
            int chosenHeld = 0;
            for (XCParkedAnswer* other : all.listed) {
                if (other == this || !other->m_parked || !other->m_waiting)
                    continue;
                const int held = XCHttpConnectionLoop::heldByAddressOrLogin(byPeer, byLogin, other->m_peer,
                                                                            other->m_login);
                if (chosen == nullptr || held > chosenHeld ||
                    (held == chosenHeld && other->m_waitSinceMs < chosen->m_waitSinceMs)) {
                    chosen = other;
                    chosenHeld = held;
                }
            }
            if (chosen != nullptr)
                chosen->cut(Cut::ForParkedBound);
        }
        if (!m_parked && all.parked < all.limit) {
            m_parked = true;
            ++all.parked;
            park = !m_loan;
        }
    }
    if (park) {
        // Made outside the lock: the new worker's start waits for its thread.
        m_loop.parkExchange(&m_connection);
        m_loan.reset(new XCHttpServerWorkerLoan(m_connection.socket.getLocalPort()));
    }
    return true;
}

void XCParkedAnswer::ends() {
    ParkedAnswers& all = parkedAnswers();
    std::lock_guard<std::mutex> guard(all.mutex);
    m_waiting = false;
}

bool XCParkedAnswer::goesOn() {
    if (!m_long || (!engineBusy() && !m_cut))
        return true;
    ParkedAnswers& all = parkedAnswers();
    std::lock_guard<std::mutex> guard(all.mutex);
    if (!m_cut && !readsNothingAReloadFrees(m_request))
        cut(Cut::ForReload);
    return !m_cut;
}

bool XCParkedAnswer::answerGoesOn() {
    if (t_exchange == nullptr)
        return true;
    XCParkedAnswer& answer = *t_exchange;
    if (!answer.takeOwedRoom())
        return false;
    if (answer.m_long && !answer.m_cut && answer.clientHasLeft()) {
        ParkedAnswers& all = parkedAnswers();
        std::lock_guard<std::mutex> guard(all.mutex);
        if (!answer.m_cut)
            answer.cut(Cut::ClientLeft);
    }
    return answer.goesOn();
}

void XCParkedAnswer::setLimit(int limit) {
    ParkedAnswers& all = parkedAnswers();
    std::lock_guard<std::mutex> guard(all.mutex);
    all.limit = limit < 1 ? kDefaultLimit : limit;
}

void XCParkedAnswer::setBudgetWaitMs(int ms) {
    parkedAnswers().budgetWaitMs = ms < 1 ? kBudgetWaitMs : ms;
}

int XCParkedAnswer::parkedCount() {
    ParkedAnswers& all = parkedAnswers();
    std::lock_guard<std::mutex> guard(all.mutex);
    return all.parked;
}

void XCParkedAnswer::endClientWaits() {
    ParkedAnswers& all = parkedAnswers();
    std::lock_guard<std::mutex> guard(all.mutex);
    for (XCParkedAnswer* answer : all.listed)
        if (answer->m_waiting && !answer->m_cut && !readsNothingAReloadFrees(answer->m_request))
            answer->cut(Cut::ForReload);
}
