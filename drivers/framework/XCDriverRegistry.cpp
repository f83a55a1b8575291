#include "drivers/framework/XCDriverRegistry.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cwchar>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "foundation/sys/CMutex.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"

namespace {

// How long a look-up waits for the registry locks.
const uint32_t kRegistryWaitMs = 10000;

struct KeyLess {
    bool operator()(const XCWString& a, const XCWString& b) const {
        return std::wcscmp(a.data(), b.data()) < 0;
    }
};
typedef std::map<XCWString, XCDriver*, KeyLess> DriverMap;

struct Registry {
    XCDriverList ordinary;
    XCDriverList virtuals;
    XCDriverList others;
    CMutex listMutex;
    CMutex registryMutex;
    DriverMap byName;
    DriverMap byId;
    // How many look-ups hold each driver (findDriver to releaseDriver): a
    // driver about to be deleted waits until none does.
    std::mutex holdMutex;
    std::condition_variable holdsReleased;
    std::unordered_map<const XCDriver*, int> holds;
    // Counts every change of the lists and maps (see driverRegistryChanges).
    std::atomic<uint64_t> changes{0};
};

// Built on first use, so that drivers made during static initialisation
// find it, and never destroyed, so that drivers destroyed at exit do too.
Registry& registry() {
    static Registry* instance = new Registry();
    return *instance;
}

void eraseEntriesOf(DriverMap& map, const XCDriver* driver) {
    for (auto it = map.begin(); it != map.end();)
        it = it->second == driver ? map.erase(it) : std::next(it);
}

bool removeFrom(XCDriverList& list, const XCDriver* driver) {
    auto it = std::find(list.begin(), list.end(), driver);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

XCDriver* lookUp(const DriverMap& map, const XCWString& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

// Holds the registry mutex, then the list mutex; reports a lock that did
// not come in time.
class BothLocks {
public:
    explicit BothLocks(const wchar_t* what)
        : m_registry(&registry().registryMutex), m_list(&registry().listMutex) {
        m_held = m_registry.lock(kRegistryWaitMs) && m_list.lock(kRegistryWaitMs);
        if (!m_held)
            logMessage(LogErr, L"Driver registry: %ls abandoned, lock not taken in time", what);
    }
    bool held() const { return m_held; }

private:
    CSyncLock m_registry;
    CSyncLock m_list;
    bool m_held;
};

} // namespace

namespace {

XCDriver* lookUpKey(Registry& r, const XCWString& key) {
    if (XCDriver* driver = lookUp(r.byName, key))
        return driver;
    if (XCDriver* driver = lookUp(r.byId, key))
        return driver;
    const int32_t dot = key.find(L".");
    if (dot < 0)
        return nullptr;
    XCWString head;
    head.assignLeft(key, dot);
    if (XCDriver* driver = lookUp(r.byId, head))
        return driver;
    return lookUp(r.byName, head);
}

} // namespace

XCDriver* findDriver(const XCWString& key) {
    BothLocks locks(L"look-up");
    if (!locks.held())
        return nullptr;
    Registry& r = registry();
    XCDriver* driver = lookUpKey(r, key);
    if (driver != nullptr) {
        // Counted while the registry locks are held: a driver withdrawn
        // before is no longer in the maps, one withdrawn after waits.
        std::lock_guard<std::mutex> guard(r.holdMutex);
        ++r.holds[driver];
    }
    return driver;
}

XCDriver* findDriver(const wchar_t* key) {
    return findDriver(XCWString(key));
}

void holdDriver(XCDriver* driver) {
    if (!driver)
        return;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.holdMutex);
    ++r.holds[driver];
}

void keepDriver(XCDriver* driver) {
    if (!driver)
        return;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.holdMutex);
    auto it = r.holds.find(driver);
    if (it == r.holds.end())
        return;
    if (--it->second <= 0) {
        r.holds.erase(it);
        r.holdsReleased.notify_all();
    }
}

void releaseKeptDriver(XCDriver* driver) {
    if (!driver)
        return;
    CSyncLock lock(&registry().registryMutex);
    if (!lock.lock(kRegistryWaitMs)) {
        logMessage(LogErr, L"Driver registry: release abandoned, lock not taken in time");
        return;
    }
    driver->onRelease();
}

void releaseDriver(XCDriver* driver) {
    releaseKeptDriver(driver);
    keepDriver(driver);
}

void unlistDriver(XCDriver* driver) {
    Registry& r = registry();
    CSyncLock lock(&r.listMutex);
    lock.lock(CSyncObject::WAIT_FOREVER);
    if (!removeFrom(r.ordinary, driver))
        removeFrom(r.virtuals, driver);
    r.changes.fetch_add(1);
}

uint64_t driverRegistryChanges() {
    return registry().changes.load();
}

XCDriver* findOwningDriver(const XCDriver* driver) {
    if (!driver)
        return nullptr;
    Registry& r = registry();
    CSyncLock lock(&r.listMutex);
    if (!lock.lock(kRegistryWaitMs)) {
        logMessage(LogErr, L"Driver registry: owner search abandoned, lock not taken in time");
        return nullptr;
    }
    for (XCDriver* candidate : r.ordinary)
        if (candidate->containsDriver(driver))
            return candidate;
    return nullptr;
}

XCDriver* findModuleHost(const XCWString& moduleName) {
    if (moduleName.isEmpty())
        return nullptr;
    std::vector<XCDriver*> candidates;
    {
        Registry& r = registry();
        CSyncLock lock(&r.listMutex);
        if (!lock.lock(kRegistryWaitMs)) {
            logMessage(LogErr, L"Driver registry: module host search abandoned, lock not taken in time");
            return nullptr;
        }
        candidates.assign(r.ordinary.begin(), r.ordinary.end());
    }
    for (XCDriver* candidate : candidates)
        if (candidate->hostsModuleNamed(moduleName))
            return candidate;
    return nullptr;
}

XCHeldDriverList::XCHeldDriverList(Which which) {
    Registry& r = registry();
    CSyncLock lock(&r.listMutex);
    if (!lock.lock(kRegistryWaitMs)) {
        logMessage(LogErr, L"Driver registry: list walk abandoned, lock not taken in time");
        return;
    }
    // Only registered drivers: a driver joins its list in its constructor,
    // before its model's part is made, and is registered once its
    // configuration has loaded. The maps change only under both locks.
    std::unordered_set<const XCDriver*> registered;
    for (const auto& entry : r.byName)
        registered.insert(entry.second);
    for (const auto& entry : r.byId)
        registered.insert(entry.second);
    const XCDriverList& list = which == Virtual ? r.virtuals : r.ordinary;
    for (XCDriver* driver : list)
        if (registered.count(driver) != 0)
            m_drivers.push_back(driver);
    // Counted under the list lock: withdraw takes a driver out of the list
    // under the same lock before it waits for the holds.
    std::lock_guard<std::mutex> guard(r.holdMutex);
    for (XCDriver* driver : m_drivers)
        ++r.holds[driver];
}

XCHeldDriverList::~XCHeldDriverList() {
    for (XCDriver* driver : m_drivers)
        keepDriver(driver);
}

void XCDriverRegistry::join(XCDriver* driver, int kind) {
    Registry& r = registry();
    CSyncLock lock(&r.listMutex);
    lock.lock(CSyncObject::WAIT_FOREVER);
    if (kind == XCDriver::KIND_VIRTUAL)
        r.virtuals.push_back(driver);
    else if (kind == XCDriver::KIND_OTHER)
        r.others.push_back(driver);
    else
        r.ordinary.push_back(driver);
    r.changes.fetch_add(1);
}

void XCDriverRegistry::leave(XCDriver* driver) {
    Registry& r = registry();
    // Without limit: a driver must never stay reachable once it is gone.
    CSyncLock lock(&r.listMutex);
    lock.lock(CSyncObject::WAIT_FOREVER);
    if (!removeFrom(r.ordinary, driver) && !removeFrom(r.virtuals, driver))
        removeFrom(r.others, driver);
    eraseEntriesOf(r.byName, driver);
    eraseEntriesOf(r.byId, driver);
    r.changes.fetch_add(1);
}

bool XCDriverRegistry::withdraw(XCDriver* driver, uint32_t limitMs) {
    Registry& r = registry();
    {
        CSyncLock registryLock(&r.registryMutex);
        registryLock.lock(CSyncObject::WAIT_FOREVER);
        CSyncLock listLock(&r.listMutex);
        listLock.lock(CSyncObject::WAIT_FOREVER);
        eraseEntriesOf(r.byName, driver);
        eraseEntriesOf(r.byId, driver);
        if (!removeFrom(r.ordinary, driver))
            removeFrom(r.virtuals, driver);
        r.changes.fetch_add(1);
    }
    std::unique_lock<std::mutex> guard(r.holdMutex);
    if (r.holdsReleased.wait_for(guard, std::chrono::milliseconds(limitMs),
                                 [&r, driver] { return r.holds.count(driver) == 0; }))
        return true;
    // A holder that never released it: the count goes with the driver, so
    // that a driver made later at the same address does not inherit it.
    r.holds.erase(driver);
    guard.unlock();
    const XCWString name = driver->getName();
    logMessage(LogErr, L"Driver '%ls' is still held by a request after %u ms; it is deleted all the same",
               name.data(), static_cast<unsigned>(limitMs));
    return false;
}

void XCDriverRegistry::enter(XCDriver* driver) {
    const XCWString name = driver->getName();
    const XCWString id = driver->getId();
    Registry& r = registry();
    CSyncLock registryLock(&r.registryMutex);
    registryLock.lock(CSyncObject::WAIT_FOREVER);
    CSyncLock listLock(&r.listMutex);
    listLock.lock(CSyncObject::WAIT_FOREVER);
    eraseEntriesOf(r.byName, driver);
    eraseEntriesOf(r.byId, driver);
    r.byId[id] = driver;
    r.byName[name] = driver;
    r.changes.fetch_add(1);
}
