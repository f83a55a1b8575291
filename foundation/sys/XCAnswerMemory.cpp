/*
 * Keeps a registry of living accounts beside process-wide totals of bytes held and room claimed. A
 * thread's current account is set first; a Hold then binds to it with its first bytes and posts
 * each change to both the account and the matching total. heldNow and holdings read these counts,
 * and claimRoom leaves the decision to an installed judge.
 */
#include "foundation/sys/XCAnswerMemory.h"

#include "platform/XCFreeMemory.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

// Every account alive, under one lock; the process's total apart, so that
// a Hold that grows takes no lock.
struct Accounts {
    std::mutex mutex;
    // Raw pointers can be followed under the lock because ~Account takes the same lock to remove
    // itself.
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
    // Bound only when leaving zero, so later changes go to the same account even if the thread's
    // current one has changed; with no current account, nothing counts until the Hold is back at
    // 0.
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
        // Dropping the last reference runs ~Account, which takes the registry lock, so set must
        // not be called with that lock held.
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

std::atomic<XCAnswerMemory::RoomJudge>& roomJudge() {
    static std::atomic<XCAnswerMemory::RoomJudge> judge{nullptr};
    return judge;
}

} // namespace

XCAnswerMemory::RoomJudge XCAnswerMemory::setRoomJudge(RoomJudge judge) {
    return roomJudge().exchange(judge);
}

bool XCAnswerMemory::claimRoom(Claim& claim, int64_t bytes) {
    const RoomJudge judge = roomJudge().load();
    if (judge != nullptr)
        return judge(claim, bytes);
    // A negative amount becomes 0, as the cast to size_t would turn it into a huge claim.
    claim.set(static_cast<size_t>(bytes > 0 ? bytes : 0));
    return true;
}

int64_t XCAnswerMemory::heldNow() {
    Accounts& all = accounts();
    // Without claims each account's figure is its held bytes, so the running total answers without
    // the lock.
    if (all.claimed.load() == 0)
        return all.held.load();
    // Each account counts what it holds or the room it claims, whichever
    // is more.
    int64_t total = 0;
    std::lock_guard<std::mutex> guard(all.mutex);
    // An account holding 3 MiB under a 5 MiB claim counts 5 and one holding 4 MiB unclaimed counts
    // 4, so 9 in all; adding the two totals would give 12.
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
