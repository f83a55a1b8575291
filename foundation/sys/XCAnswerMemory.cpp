#include "foundation/sys/XCAnswerMemory.h"

#include "platform/XCFreeMemory.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Every account alive, under one lock; the process's total apart, so that
// a Hold that grows takes no lock.
struct Accounts {
    std::mutex mutex;
    std::vector<const XCAnswerMemory::Account*> alive;
    std::atomic<int64_t> held{0};
    // The room the claims standing take, whatever their accounts hold.
    std::atomic<int64_t> claimed{0};
    std::atomic<uint64_t> budget{XCAnswerMemory::kDefaultBudget};
};

Accounts& accounts() {
    static Accounts all;
    return all;
}

thread_local std::shared_ptr<XCAnswerMemory::Account> t_current;

} // namespace

XCAnswerMemory::Account::Account(uint32_t peerAddress, std::string loginName)
    : peer(peerAddress), login(std::move(loginName)) {
    Accounts& all = accounts();
    std::lock_guard<std::mutex> guard(all.mutex);
    all.alive.push_back(this);
}

XCAnswerMemory::Account::~Account() {
    Accounts& all = accounts();
    std::lock_guard<std::mutex> guard(all.mutex);
    all.alive.erase(std::find(all.alive.begin(), all.alive.end(), this));
}

void XCAnswerMemory::setCurrent(std::shared_ptr<Account> account) {
    t_current = std::move(account);
}

const std::shared_ptr<XCAnswerMemory::Account>& XCAnswerMemory::current() {
    return t_current;
}

void XCAnswerMemory::Hold::set(size_t bytes) {
    if (bytes == m_bytes)
        return;
    if (m_bytes == 0)
        m_account = t_current;
    if (m_account) {
        const int64_t change = static_cast<int64_t>(bytes) - static_cast<int64_t>(m_bytes);
        (m_claim ? m_account->m_claimed : m_account->m_bytes) += change;
        (m_claim ? accounts().claimed : accounts().held) += change;
    }
    const bool largeClaim = m_claim && m_bytes >= Claim::kGiveBackBytes;
    m_bytes = bytes;
    if (m_bytes == 0) {
        const bool counted = m_account != nullptr;
        m_account.reset();
        if (largeClaim && counted)
            giveBackFreeMemory();
    }
}

void XCAnswerMemory::setBudget(uint64_t bytes) {
    accounts().budget = bytes == 0 ? kDefaultBudget : bytes;
}

uint64_t XCAnswerMemory::budget() {
    return accounts().budget.load();
}

namespace {

// The reservations standing and waiting, under one lock.
struct Reservations {
    std::mutex mutex;
    std::condition_variable changed;
    int64_t reserved = 0;
    std::map<std::string, int> standing;
    // Holders' last turns, and the waiters in the order they came.
    std::map<std::string, uint64_t> lastTurn;
    uint64_t turns = 0;
    std::list<std::pair<std::string, int64_t>> waiting;
};

Reservations& reservations() {
    static Reservations all;
    return all;
}

std::string holderOfCurrent() {
    const std::shared_ptr<XCAnswerMemory::Account>& account = t_current;
    if (!account->login.empty())
        return account->login;
    return "@" + std::to_string(account->peer);
}

} // namespace

bool XCAnswerMemory::Reservation::take(int64_t bytes, int waitMs) {
    release();
    if (!t_current)
        return true;
    Reservations& all = reservations();
    std::unique_lock<std::mutex> lock(all.mutex);
    m_holder = holderOfCurrent();
    const auto me = all.waiting.insert(all.waiting.end(), std::make_pair(m_holder, bytes));
    const uint64_t budgetBytes = accounts().budget.load();
    // Whether a waiter may take its room now: its holder has none standing,
    // and the room fits the budget beside the others or stands alone.
    const auto fits = [&](const std::pair<std::string, int64_t>& waiter) {
        const auto standing = all.standing.find(waiter.first);
        if (standing != all.standing.end() && standing->second > 0)
            return false;
        return all.reserved == 0 || all.reserved + waiter.second <= static_cast<int64_t>(budgetBytes);
    };
    // The one to go: among the waiters that fit, the holder whose last turn
    // is oldest, the first come among its waiters.
    const auto next = [&]() {
        auto chosen = all.waiting.end();
        uint64_t chosenTurn = 0;
        for (auto it = all.waiting.begin(); it != all.waiting.end(); ++it) {
            if (!fits(*it))
                continue;
            const auto last = all.lastTurn.find(it->first);
            const uint64_t turn = last == all.lastTurn.end() ? 0 : last->second;
            if (chosen == all.waiting.end() || turn < chosenTurn) {
                chosen = it;
                chosenTurn = turn;
            }
        }
        return chosen;
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs > 0 ? waitMs : 0);
    for (;;) {
        if (next() == me) {
            all.waiting.erase(me);
            all.reserved += bytes;
            ++all.standing[m_holder];
            all.lastTurn[m_holder] = ++all.turns;
            m_bytes = bytes;
            m_taken = true;
            // Another waiter may fit beside this one.
            all.changed.notify_all();
            return true;
        }
        if (all.changed.wait_until(lock, until) == std::cv_status::timeout && next() != me) {
            all.waiting.erase(me);
            all.changed.notify_all();
            return false;
        }
    }
}

void XCAnswerMemory::Reservation::release() {
    if (!m_taken)
        return;
    Reservations& all = reservations();
    {
        std::lock_guard<std::mutex> guard(all.mutex);
        all.reserved -= m_bytes;
        if (--all.standing[m_holder] <= 0)
            all.standing.erase(m_holder);
        // Holders' turns are kept only while they matter: once none waits
        // and none stands, the order starts afresh.
        if (all.waiting.empty() && all.standing.empty())
            all.lastTurn.clear();
    }
    all.changed.notify_all();
    m_taken = false;
    m_bytes = 0;
}

int XCAnswerMemory::waitingNow() {
    Reservations& all = reservations();
    std::lock_guard<std::mutex> guard(all.mutex);
    return static_cast<int>(all.waiting.size());
}

int64_t XCAnswerMemory::reservedNow() {
    Reservations& all = reservations();
    std::lock_guard<std::mutex> guard(all.mutex);
    return all.reserved;
}

int64_t XCAnswerMemory::heldNow() {
    Accounts& all = accounts();
    if (all.claimed.load() == 0)
        return all.held.load();
    // Each account counts what it holds or the room it claims, whichever
    // is more.
    int64_t total = 0;
    std::lock_guard<std::mutex> guard(all.mutex);
    for (const Account* account : all.alive)
        total += account->bytes();
    return total;
}

std::vector<XCAnswerMemory::Holding> XCAnswerMemory::holdings() {
    std::vector<Holding> out;
    Accounts& all = accounts();
    std::lock_guard<std::mutex> guard(all.mutex);
    for (const Account* account : all.alive)
        if (account->bytes() > 0)
            out.push_back(Holding{account->peer, account->login, account->bytes()});
    return out;
}
