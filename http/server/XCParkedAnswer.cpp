#include "http/server/XCParkedAnswer.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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
};

ParkedAnswers& parkedAnswers() {
    static ParkedAnswers answers;
    return answers;
}

bool engineBusy() {
    const XCHttpServiceHooks* hooks = XCHttpServiceHooks::getInstance();
    return hooks != nullptr && hooks->isEngineBusy();
}

// The exchange the calling thread serves now.
thread_local XCParkedAnswer* t_exchange = nullptr;

} // namespace

XCParkedAnswer::XCParkedAnswer(XCHttpConnectionLoop& loop, XCHttpClientConnection& connection,
                               const XCHttpRequestHeader& request)
    : m_loop(loop), m_connection(connection), m_request(request), m_long(loop.isLongAnswer(request)),
      m_outer(t_exchange) {
    t_exchange = this;
}

XCParkedAnswer::~XCParkedAnswer() {
    t_exchange = m_outer;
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

void XCParkedAnswer::cut() {
    m_cut = true;
    if (m_parked) {
        m_parked = false;
        --parkedAnswers().parked;
    }
    std::lock_guard<std::mutex> guard(m_connection.socketMutex);
    m_connection.socket.shutdownBoth();
}

bool XCParkedAnswer::begins() {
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
                chosen->cut();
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
        cut();
    return !m_cut;
}

bool XCParkedAnswer::answerGoesOn() {
    return t_exchange == nullptr || t_exchange->goesOn();
}

void XCParkedAnswer::setLimit(int limit) {
    ParkedAnswers& all = parkedAnswers();
    std::lock_guard<std::mutex> guard(all.mutex);
    all.limit = limit < 1 ? kDefaultLimit : limit;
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
            answer->cut();
}
