#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "FrameworkTestDrivers.h"
#include "support/WaitUntil.h"
#include "drivers/framework/XCDriverRegistry.h"

namespace {

bool inOrdinaryList(const XCDriver* driver) {
    const XCHeldDriverList listed(XCHeldDriverList::Ordinary);
    return std::find(listed.begin(), listed.end(), driver) != listed.end();
}

bool inVirtualList(const XCDriver* driver) {
    const XCHeldDriverList listed(XCHeldDriverList::Virtual);
    return std::find(listed.begin(), listed.end(), driver) != listed.end();
}

// A line-like driver that owns the children it was given (same id).
class Owner : public TestDriver {
public:
    explicit Owner(const XCDriver* child) : m_child(child) {}
    bool containsDriver(const XCDriver* driver) const override {
        return driver && driver->getId() == m_child->getId();
    }

private:
    const XCDriver* m_child;
};

} // namespace

TEST(DriverRegistry, KeysFindDriversByNameIdAndQualifiedName) {
    TestDriver boiler(L"BOILER", L"B1"), pump(L"PUMP", L"P1"), empty(L"", L"E1");
    // A name that is another driver's id: the name wins.
    TestDriver confusing(L"P1", L"C1");
    for (XCDriver* d : {(XCDriver*)&boiler, (XCDriver*)&pump, (XCDriver*)&empty, (XCDriver*)&confusing})
        d->registerName();

    const struct {
        const wchar_t* key;
        XCDriver* found;
    } cases[] = {
        {L"BOILER", &boiler}, {L"B1", &boiler},   {L"BOILER.VDTTM", &boiler}, {L"B1.STATUS", &boiler},
        {L"PUMP", &pump},     {L"pump", nullptr}, {L"BOILERX", nullptr},      {L"NOTHING", nullptr},
        {L"P1", &confusing},  {L"P1.V1", &pump},  {L"C1.V1", &confusing},     {L"BOILER.A.B", &boiler},
        {L".VDTTM", &empty},  {L"", &empty},      {L"X.BOILER", nullptr},
    };
    for (const auto& c : cases) {
        XCDriver* found = findDriver(XCWString(c.key));
        EXPECT_EQ(c.found, found) << c.key;
        releaseDriver(found);
    }
    // Every hand-back ran the driver's release hook once.
    EXPECT_EQ(5, boiler.releases);
    releaseDriver(nullptr);
}

// A driver about to be deleted leaves the maps at once and waits for the
// requests that found it; a bound variable's kept driver is not waited for.
TEST(DriverRegistry, AWithdrawnDriverWaitsForItsHoldersOnly) {
    TestDriver meter(L"METER", L"M1");
    meter.registerName();
    XCDriver* request = findDriver(XCWString(L"METER"));
    ASSERT_EQ(&meter, request);
    XCDriver* bound = findDriver(XCWString(L"M1.VI1"));
    ASSERT_EQ(&meter, bound);
    keepDriver(bound);

    std::atomic<bool> withdrawn{false}, waited{false};
    std::thread deleter([&] {
        waited = XCDriverRegistry::withdraw(&meter, 600000);
        withdrawn = true;
    });
    // No look-up finds it any more, while the request still holds it.
    EXPECT_TRUE(waitUntil(
        [] {
            XCDriver* found = findDriver(XCWString(L"METER"));
            releaseDriver(found);
            return found == nullptr;
        },
        30000));
    EXPECT_EQ(nullptr, findDriver(XCWString(L"M1")));
    EXPECT_FALSE(withdrawn);
    releaseDriver(request);
    deleter.join();
    EXPECT_TRUE(waited);
    releaseKeptDriver(bound);
    EXPECT_GE(meter.releases, 2);

    // A holder that never hands it back: the wait ends at its limit, and the
    // count does not outlive the withdrawal.
    meter.registerName();
    ASSERT_EQ(&meter, findDriver(XCWString(L"METER")));
    EXPECT_FALSE(XCDriverRegistry::withdraw(&meter, 50));
    meter.registerName();
    EXPECT_TRUE(XCDriverRegistry::withdraw(&meter, 600000));
    // Handing back a driver that is no longer counted changes nothing.
    releaseDriver(&meter);
    EXPECT_EQ(nullptr, findDriver(XCWString(L"METER")));
}

TEST(DriverRegistry, DestroyedDriversLeaveNoEntryWhateverTheirNames) {
    // Duplicate names: the last registered wins; its destruction does not
    // bring the earlier one back, and the earlier one's destruction does not
    // remove the later one.
    TestDriver first(L"DUP", L"D1");
    first.registerName();
    {
        TestDriver second(L"DUP", L"D2");
        second.registerName();
        EXPECT_EQ(&second, findDriver(L"DUP"));
    }
    EXPECT_EQ(nullptr, findDriver(L"DUP"));
    EXPECT_EQ(&first, findDriver(L"D1"));

    // A shared name or id: destroying the earlier driver leaves the later
    // one's entry, and the earlier one's other key goes with it.
    const struct {
        const wchar_t *olderName, *olderId, *newerName, *newerId, *sharedKey, *olderOnlyKey;
    } shared[] = {{L"SAME", L"S1", L"SAME", L"S2", L"SAME", L"S1"}, {L"A", L"ID", L"B", L"ID", L"ID", L"A"}};
    for (const auto& c : shared) {
        std::unique_ptr<TestDriver> older(new TestDriver(c.olderName, c.olderId));
        older->registerName();
        TestDriver newer(c.newerName, c.newerId);
        newer.registerName();
        older.reset();
        EXPECT_EQ(&newer, findDriver(c.sharedKey)) << c.sharedKey;
        EXPECT_EQ(nullptr, findDriver(c.olderOnlyKey)) << c.olderOnlyKey;
    }

    // Renamed after registration: the old keys still lead to it until it
    // registers again, and none of them survives its destruction.
    {
        TestDriver renamed(L"OLD", L"R1");
        renamed.registerName();
        renamed.setName(L"NEW");
        renamed.setId(L"R2");
        EXPECT_EQ(&renamed, findDriver(L"OLD"));
        renamed.registerName();
        EXPECT_EQ(nullptr, findDriver(L"OLD"));
        EXPECT_EQ(nullptr, findDriver(L"R1"));
        EXPECT_EQ(&renamed, findDriver(L"NEW"));
        renamed.setName(L"NEWER");
    }
    EXPECT_EQ(nullptr, findDriver(L"NEW"));
    EXPECT_EQ(nullptr, findDriver(L"R2"));
    EXPECT_EQ(nullptr, findDriver(L"NEWER"));
}

TEST(DriverRegistry, ListsByKindUnlistingAndOwners) {
    std::unique_ptr<TestDriver> ordinary(new TestDriver(L"O", L"O"));
    std::unique_ptr<TestDriver> virtualOne(new TestDriver(L"V", L"V", XCDriver::KIND_VIRTUAL));
    std::unique_ptr<TestDriver> other(new TestDriver(L"X", L"X", XCDriver::KIND_OTHER));
    const TestDriver* ordinaryAddress = ordinary.get();
    // Walks see registered drivers only.
    EXPECT_FALSE(inOrdinaryList(ordinary.get()));
    for (TestDriver* d : {ordinary.get(), virtualOne.get(), other.get()})
        d->registerName();
    EXPECT_TRUE(inOrdinaryList(ordinary.get()));
    EXPECT_FALSE(inVirtualList(ordinary.get()));
    EXPECT_TRUE(inVirtualList(virtualOne.get()));
    EXPECT_FALSE(inOrdinaryList(other.get()) || inVirtualList(other.get()));

    // An unlisted driver is still found when it was registered.
    unlistDriver(ordinary.get());
    EXPECT_FALSE(inOrdinaryList(ordinary.get()));
    EXPECT_EQ(ordinary.get(), findDriver(L"O"));
    ordinary.reset();
    EXPECT_FALSE(inOrdinaryList(ordinaryAddress));
    EXPECT_EQ(nullptr, findDriver(L"O"));

    const TestDriver* virtualAddress = virtualOne.get();
    virtualOne.reset();
    EXPECT_FALSE(inVirtualList(virtualAddress));

    TestDriver child(L"CHILD", L"K1");
    Owner owner(&child);
    EXPECT_EQ(&owner, findOwningDriver(&child));
    EXPECT_EQ(nullptr, findOwningDriver(nullptr));
    TestDriver stranger(L"S", L"K2");
    EXPECT_EQ(nullptr, findOwningDriver(&stranger));
}

// A reload deletes drivers (withdrawn first, as the communication system
// does) while a request walks the list and reads each driver it finds: the
// walk holds what it found, so no driver goes from under it, and a
// withdrawn driver is no longer walked.
TEST(DriverRegistry, AListWalkHoldsItsDriversWhileAReloadDeletesThem) {
    std::atomic<bool> stop{false};
    std::atomic<long> read{0};
    std::thread walker([&] {
        while (!stop.load()) {
            for (XCDriver* driver : XCHeldDriverList(XCHeldDriverList::Ordinary))
                if (driver->getName() == XCWString(L"RELOADED") && driver->getStatus() != 0)
                    ++read;
        }
    });
    // Until the walker has read some of them, at least 3000 times.
    for (int i = 0; i < 3000 || (read.load() == 0 && i < 3000000); ++i) {
        std::unique_ptr<TestDriver> driver(new TestDriver(L"RELOADED", L"R1"));
        driver->registerName();
        driver->setStatus(1);
        EXPECT_TRUE(XCDriverRegistry::withdraw(driver.get(), 600000));
        EXPECT_FALSE(inOrdinaryList(driver.get()));
    }
    stop = true;
    walker.join();
    EXPECT_GT(read.load(), 0);
}
