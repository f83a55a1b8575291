#include "foundation/sys/XCAnswerMemory.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

// Every account alive, under one lock; the process's total apart, so that
// a Hold that grows takes no lock.
struct Accounts {
    std::mutex mutex;
    std::vector<const XCAnswerMemory::Account*> alive;
    std::atomic<int64_t> held{0};
    std::atomic<uint64_t> budget{XCAnswerMemory::kDefaultBudget};
    std::atomic<XCAnswerMemory::Gate> gate{nullptr};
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
        m_account->m_bytes += change;
        accounts().held += change;
    }
    m_bytes = bytes;
    if (m_bytes == 0)
        m_account.reset();
}

void XCAnswerMemory::setBudget(uint64_t bytes) {
    accounts().budget = bytes == 0 ? kDefaultBudget : bytes;
}

uint64_t XCAnswerMemory::budget() {
    return accounts().budget.load();
}

void XCAnswerMemory::setGate(Gate gate) {
    accounts().gate = gate;
}

bool XCAnswerMemory::mayTake(int64_t bytes) {
    const Gate gate = accounts().gate.load();
    return gate == nullptr || gate(bytes);
}

int64_t XCAnswerMemory::heldNow() {
    return accounts().held.load();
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
