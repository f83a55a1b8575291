#include <gtest/gtest.h>

#include "support/DataStopLines.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "FrameworkTestDrivers.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCValue.h"
#include "support/JoinOnExit.h"
#include "support/WaitUntil.h"

namespace {

std::wstring text(const XCWString& s) {
    return s.data();
}

} // namespace

TEST(DriverStatus, NamesAndRequestTexts) {
    const struct {
        int code;
        const char* name;
    } names[] = {{1, "STATUS_OK"},
                 {4, "STATUS_NOINIT"},
                 {17, "STATUS_ZMODEM"},
                 {18, "STATUS_BADCONNECTION"},
                 {33, "STATUS_PLAY"},
                 {34, "STATUS_TIMEOUT"},
                 {65, "STATUS_STOP"},
                 {66, "STATUS_TIMEOUT"},
                 {129, "STATUS_DOWNLOAD_FILE"},
                 {130, "STATUS_BADPHASE"},
                 {257, "STATUS_COMM_DISABLED"},
                 {258, "STATUS_BADVERSION"},
                 {513, "STATUS_BATTERY_WARNING"},
                 {514, "STATUS_SDERROR"},
                 {1026, "STATUS_WARNING"},
                 {2, "STATUS_TIMEOUT"},
                 {999, "STATUS_TIMEOUT"},
                 {0, "STATUS_TIMEOUT"}};
    for (const auto& n : names)
        EXPECT_STREQ(n.name, XCDriver::statusName(n.code)) << n.code;

    const struct {
        int code, id;
    } ids[] = {{0, 0},        {4097, 35096}, {4098, 35097}, {4100, 35095}, {4104, 35098},
               {4112, 35099}, {4128, 35100}, {4160, 35268}, {4224, 35437}, {4352, 38436},
               {4368, 39599}, {4608, 38437}, {5120, 38438}, {4099, 35101}, {-1, 35101}};
    for (const auto& i : ids)
        EXPECT_EQ(i.id, XCDriver::requestResultTextId(i.code)) << i.code;
}

TEST(DriverBase, NewDriverDefaultsAndNullTable) {
    EXPECT_THROW(TestDriver(GivenTable{nullptr}), Domain::CoreExceptionNS::CoreException);

    TestDriver a, b;
    EXPECT_EQ(L"DefaultName", text(a.getName()));
    EXPECT_EQ(L"DefaultId", text(a.getId()));
    EXPECT_EQ(L"00000000-0000-0000-0000-000000000000", text(a.getRevision()));
    EXPECT_EQ(L"", text(a.getDescription()));
    // NAME and DESCRIPTION hold no text until a configuration is loaded.
    EXPECT_EQ(0, a.findVariable(L"NAME")->getValueStatus());
    EXPECT_EQ(0, a.findVariable(L"DESCRIPTION")->getValueStatus());
    EXPECT_TRUE(a.isCommEnabled() && a.isHistoric() && a.isVisible());
    EXPECT_FALSE(a.isWritePending());
    EXPECT_TRUE(a.getSelectionFlags().none());
    EXPECT_EQ(-1, a.getMaxErrors());

    // Change GUIDs differ between drivers and after markChanged.
    EXPECT_NE(a.getChangeGuid(), b.getChangeGuid());
    const XCGuid before = a.getChangeGuid();
    a.markChanged();
    EXPECT_NE(before, a.getChangeGuid());
}

TEST(DriverBase, ConfigurationKeysAndFlags) {
    const struct {
        const char* flagText; // nullptr: the key is missing
        bool value;
    } flags[] = {{"T", true},  {nullptr, true}, {"F", false}, {"t", false},
                 {"1", false}, {"true", false}, {"", false}};
    for (const auto& f : flags) {
        SCOPED_TRACE(f.flagText ? f.flagText : "missing");
        XmlDocument doc;
        XmlNode* element = doc.createRoot(L"driver");
        element->setChildText(L"id", L"B1");
        element->setChildText(L"name", L"BOILER");
        element->setChildText(L"description", L"Boiler room");
        if (f.flagText) {
            XCWString value;
            value.assignFromNarrow(f.flagText);
            element->setChildText(L"commEnabled", value);
            element->setChildText(L"historic", value);
            element->setChildText(L"visible", value);
        }
        TestDriver d;
        ASSERT_EQ(1, d.loadConfig(element));
        EXPECT_EQ(f.value, d.isCommEnabled());
        EXPECT_EQ(f.value, d.isHistoric());
        EXPECT_EQ(f.value, d.isVisible());
        // A missing revision is the null GUID's text, not a new GUID.
        EXPECT_EQ(L"00000000-0000-0000-0000-000000000000", text(d.getRevision()));
        XCWString nameValue;
        d.findVariable(L"NAME")->getValueWText(nameValue);
        EXPECT_EQ(L"BOILER", text(nameValue));
        XCWString descriptionValue;
        d.findVariable(L"DESCRIPTION")->getValueWText(descriptionValue);
        EXPECT_EQ(L"Boiler room", text(descriptionValue));

        XmlDocument saved;
        XmlNode* out = saved.createRoot(L"driver");
        ASSERT_EQ(1, d.saveConfig(out));
        EXPECT_EQ(L"B1", childText(out, L"id"));
        EXPECT_EQ(L"BOILER", childText(out, L"name"));
        EXPECT_EQ(L"Boiler room", childText(out, L"description"));
        EXPECT_EQ(L"00000000-0000-0000-0000-000000000000", childText(out, L"revision"));
        const wchar_t* tf = f.value ? L"T" : L"F";
        EXPECT_EQ(tf, childText(out, L"commEnabled"));
        EXPECT_EQ(tf, childText(out, L"historic"));
        EXPECT_EQ(tf, childText(out, L"visible"));
    }
    TestDriver d;
    EXPECT_EQ(0, d.loadConfig(nullptr));
    XmlDocument doc;
    XmlNode* element = doc.createRoot(L"driver");
    element->setChildText(L"driver", L"TESTDRV");
    EXPECT_TRUE(d.matchesConfig(element, true));
    EXPECT_TRUE(d.matchesConfig(nullptr, false));
    element->setChildText(L"driver", L"OTHER");
    EXPECT_FALSE(d.matchesConfig(element, true));
}

TEST_F(DriverEventsFixture, EnteringTimeoutOnceLogsPostsAndInvalidates) {
    TestDriver d(L"BOILER");
    setValue(d, kCodeV1, 1.5);
    setValue(d, kCodeV2, 2.5);
    XCDateTime now;
    now.setToNowUtc();
    d.setLastReadingTime(now);
    ASSERT_TRUE(d.setStatus(4));

    startCapture();
    EXPECT_TRUE(d.setStatus(34));
    EXPECT_TRUE(d.setStatus(34)); // already there: nothing repeats
    EXPECT_EQ(1,
              countOf(captured(), "Driver 'BOILER' goes to TIMEOUT status (communication error possible)!"));
    EXPECT_EQ(1u, events->getPostCount());
    EXPECT_EQ(34, d.getStatus());
    EXPECT_EQ(0, d.findVariableByCode(kCodeV1)->getValueStatus());
    EXPECT_EQ(0, d.findVariableByCode(kCodeV2)->getValueStatus());
    EXPECT_NE(0, d.findVariable(L"NAME")->getValueStatus());
    EXPECT_NE(0, d.findVariable(L"VDTTM")->getValueStatus());
    EXPECT_NE(0, d.findVariable(L"STATUS")->getValueStatus());

    // Leaving and entering again repeats the actions once more.
    EXPECT_TRUE(d.setStatus(1));
    startCapture();
    EXPECT_TRUE(d.setStatus(34));
    EXPECT_EQ(1, countOf(captured(), "goes to TIMEOUT status"));
    EXPECT_EQ(2u, events->getPostCount());
}

// Out of reach (timed out, or its line cannot be used) the values are no
// values, whichever way the device got there; any other status keeps them.
// Only the time-out logs and posts the communication error.
TEST_F(DriverEventsFixture, OutOfReachStatusesInvalidateTheValuesAndOthersKeepThem) {
    const struct {
        int from;
        int to;
        bool invalidates;
        int posts;
    } cases[] = {
        {1, 18, true, 0},   {4, 18, true, 0},   {1, 34, true, 1},   {18, 34, true, 1},
        {34, 18, true, 0},  {1, 4, false, 0},   {1, 66, false, 0},  {1, 17, false, 0},
        {1, 257, false, 0}, {1, 129, false, 0}, {1, 514, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        TestDriver d(L"BOILER");
        XCDateTime now;
        now.setToNowUtc();
        d.setLastReadingTime(now);
        ASSERT_TRUE(d.setStatus(c.from));
        setValue(d, kCodeV1, 1.5);
        const auto postsBefore = events->getPostCount();
        EXPECT_TRUE(d.setStatus(c.to));
        EXPECT_EQ(c.to, d.getStatus());
        EXPECT_EQ(!c.invalidates, d.findVariableByCode(kCodeV1)->getValueStatus() != 0);
        EXPECT_NE(0, d.findVariable(L"VDTTM")->getValueStatus());
        EXPECT_NE(0, d.findVariable(L"NAME")->getValueStatus());
        EXPECT_EQ(postsBefore + static_cast<std::decay_t<decltype(postsBefore)>>(c.posts),
                  events->getPostCount());
        // The next reading brings the value back, and staying out of reach
        // does not take it again.
        setValue(d, kCodeV1, 2.5);
        EXPECT_TRUE(d.setStatus(c.to));
        double value = 0.0;
        EXPECT_NE(0, d.findVariableByCode(kCodeV1)->getValueStatus());
        d.findVariableByCode(kCodeV1)->getValueDouble(value);
        EXPECT_EQ(2.5, value);
    }
}

TEST_F(DriverEventsFixture, TimeoutInvalidatesOnlyTheListedCodesAndNeedsStatusAndTimeVariables) {
    class Listing : public TestDriver {
    public:
        bool getVariableCodes(std::vector<uint32_t>& codes) override {
            codes = {kCodeV2, kCodeStatus, 999};
            return true;
        }
    } listing;
    setValue(listing, kCodeV1, 1);
    setValue(listing, kCodeV2, 2);
    EXPECT_TRUE(listing.setStatus(34));
    EXPECT_NE(0, listing.findVariableByCode(kCodeV1)->getValueStatus());
    EXPECT_EQ(0, listing.findVariableByCode(kCodeV2)->getValueStatus());
    EXPECT_EQ(34, listing.getStatus());

    TestDriver noTime;
    ASSERT_TRUE(noTime.removeVariable(kCodeLastReadingTime));
    setValue(noTime, kCodeV1, 1);
    EXPECT_FALSE(noTime.setStatus(34)); // logged and posted, then stopped
    EXPECT_NE(0, noTime.findVariableByCode(kCodeV1)->getValueStatus());
    noTime.setLastReadingTime(XCDateTime()); // nothing to write, no harm

    TestDriver noStatus;
    ASSERT_TRUE(noStatus.removeVariable(kCodeStatus));
    EXPECT_EQ(2, noStatus.getStatus());
    EXPECT_FALSE(noStatus.setStatus(1));

    // A driver without a recorder still invalidates.
    events.reset();
    TestDriver alone;
    setValue(alone, kCodeV1, 1);
    EXPECT_TRUE(alone.setStatus(34));
    EXPECT_EQ(0, alone.findVariableByCode(kCodeV1)->getValueStatus());
}

TEST_F(DriverEventsFixture, ForcingAndValuesByHandle) {
    TestDriver d(L"PUMP");
    XCDriver::VariableHandle forceable = 0, v1 = 0, disabled = 0;
    ASSERT_TRUE(d.getVariableHandle(L"FORCEABLE", forceable));
    ASSERT_TRUE(d.getVariableHandle(L"V1", v1));
    EXPECT_EQ(kCodeForceable, forceable);
    EXPECT_FALSE(d.getVariableHandle(L"DISABLED", disabled)); // disabled
    EXPECT_FALSE(d.getVariableHandle(L"v1", disabled));       // names are case-sensitive
    EXPECT_FALSE(d.getVariableHandle(nullptr, disabled));

    startCapture();
    EXPECT_FALSE(d.forceVariableDouble(v1, 3)); // enabled, not forceable
    EXPECT_FALSE(d.forceVariableDouble(XCDriver::makeHandle(kCodeDisabled), 3));
    EXPECT_FALSE(d.forceVariableDouble(XCDriver::makeHandle(555), 3));
    EXPECT_FALSE(d.isWritePending());
    EXPECT_TRUE(d.forceVariableDouble(forceable, 7));
    EXPECT_TRUE(d.isWritePending());
    const std::string log = captured();
    EXPECT_EQ(1, countOf(log, "Variable 'V1' is not forceable (won't be changed)!"));
    EXPECT_EQ(1, countOf(log, "Variable 'DISABLED' is not enabled (won't be changed)!"));
    EXPECT_EQ(1, countOf(log, "Variable 'FORCEABLE' is about to be changed..."));
    double forced = 0;
    d.findVariableByCode(kCodeForceable)->getForcedDouble(forced);
    EXPECT_EQ(7.0, forced);

    // Values by handle: computed values are set, read and reset.
    XCValue value;
    EXPECT_FALSE(d.getVariableValueByHandle(XCDriver::makeHandle(555), value));
    EXPECT_EQ(0, d.getVariableStatusByHandle(v1));
    EXPECT_TRUE(d.setVariableDouble(v1, 4.25));
    EXPECT_NE(0, d.getVariableStatusByHandle(v1));
    ASSERT_TRUE(d.getVariableValueByHandle(v1, value));
    EXPECT_EQ(4.25, value.getDouble());
    EXPECT_FALSE(d.setVariableDouble(XCDriver::makeHandle(kCodeDisabled), 1));
    EXPECT_TRUE(d.isVariableEnabledByHandle(v1));
    EXPECT_FALSE(d.isVariableEnabledByHandle(XCDriver::makeHandle(kCodeDisabled)));
    EXPECT_TRUE(d.resetVariable(v1));
    EXPECT_EQ(0, d.getVariableStatusByHandle(v1));
    EXPECT_FALSE(d.resetVariable(XCDriver::makeHandle(555)));

    setValue(d, kCodeV2, 9);
    ASSERT_TRUE(d.resetAllVariables());
    EXPECT_EQ(0, d.findVariableByCode(kCodeV2)->getValueStatus());
    EXPECT_NE(0, d.findVariable(L"NAME")->getValueStatus());

    EXPECT_EQ(kCodeV2, d.getVariableCode(L"V2"));
    EXPECT_EQ(XCDriver::kNoCode, d.getVariableCode(L"NOPE"));
    EXPECT_EQ(d.findVariableByCode(kCodeV1), d.findVariableByStoreCode(1));
    EXPECT_TRUE(d.hasVariableHandle(v1));
    EXPECT_FALSE(d.hasVariableHandle(XCDriver::makeHandle(555)));
}

TEST(DriverBase, SelectionBitsQualifiedNamesAndPermits) {
    TestDriver d(L"BOILER");
    d.setSelectionFlagBits(3, 7, -1);
    XCVSFlagSet expected;
    expected.set(3);
    expected.set(7);
    EXPECT_EQ(expected, d.getSelectionFlags());
    EXPECT_THROW(d.setSelectionFlagBits(1, 34, -1), std::out_of_range);
    XCVSFlagSet onlyFirst;
    onlyFirst.set(1);
    EXPECT_EQ(onlyFirst, d.getSelectionFlags()); // cleared, then set up to the bad bit

    TestDriver other(L"BOILER 2");
    const struct {
        XCDriver* driver;
        const wchar_t* name;
        bool owner;
    } names[] = {{&d, L"BOILER.VDTTM", true},   {&d, L".VDTTM", false},   {&d, L"BOILER", false},
                 {&d, L"BOILERX.V", false},     {&d, L"boiler.V", false}, {&other, L"BOILER.VDTTM", false},
                 {&other, L"BOILER 2.V1", true}};
    for (const auto& n : names)
        EXPECT_EQ(n.owner, n.driver->isOwnerOfQualifiedName(XCWString(n.name), nullptr)) << n.name;

    XCWString head, tail;
    d.splitQualifiedName(XCWString(L"A.B.C"), head, tail);
    EXPECT_EQ(L"A", text(head));
    EXPECT_EQ(L"B.C", text(tail));
    d.splitQualifiedName(XCWString(L"ABC"), head, tail);
    EXPECT_EQ(L"", text(head));
    EXPECT_EQ(L"ABC", text(tail));

    // All permits taken: a reader of another thread waits in vain until they
    // come back; the collector's own thread reads at once.
    d.acquireAllUses();
    bool taken = true;
    std::thread([&] { taken = d.acquireUse(100); }).join();
    EXPECT_FALSE(taken);
    EXPECT_EQ(4, d.getStatus());
    d.releaseAllUses();
    EXPECT_TRUE(d.acquireUse(100));
    // A collector waits for the reader's permit; once it holds them all a
    // reader of another thread gets none.
    std::atomic<bool> collected{false};
    std::atomic<bool> probed{false};
    std::thread collector([&] {
        d.acquireAllUses();
        collected.store(true);
        while (!probed.load())
            std::this_thread::yield();
    });
    d.releaseUse();
    ASSERT_TRUE(waitUntil([&] { return collected.load(); }, 10000));
    std::thread([&] { taken = d.acquireUse(0); }).join();
    probed.store(true);
    collector.join();
    EXPECT_FALSE(taken);
    d.releaseAllUses();
    EXPECT_EQ(4, d.getStatus());
}

// A collection of every use beside readers: new readers wait from its
// start, the collector waits for the use a reader holds, and that reader's
// own nested reads (getStatus inside its use) go at once instead of
// waiting out the driver's wait behind the collector that waits for it.
// Beside readers that never stop, each collection comes within a bound far
// below the driver's wait.
TEST(DriverBase, ACollectionOfEveryUseTakesItsTurnBesideReaders) {
    TestDriver d(L"BOILER");
    d.setStatus(4);
    std::atomic<bool> heldByReader{false};
    std::atomic<bool> giveBack{false};
    std::atomic<int> nestedStatus{-1};
    std::atomic<double> nestedSeconds{-1};
    std::atomic<bool> collected{false};
    std::thread reader;
    std::thread collector;
    {
        // A failed check below ends the case here: the reader gives its use
        // back, so the collector gets every use, and both are joined.
        JoinOnExit joined([&] { giveBack.store(true); }, {&reader, &collector});
        reader = std::thread([&] {
            const bool held = d.acquireUse(0);
            EXPECT_TRUE(held);
            heldByReader.store(true);
            while (!giveBack.load())
                std::this_thread::yield();
            const auto start = std::chrono::steady_clock::now();
            nestedStatus.store(d.getStatus());
            nestedSeconds.store(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (held)
                d.releaseUse();
        });
        ASSERT_TRUE(waitUntil([&] { return heldByReader.load(); }, 10000));
        collector = std::thread([&] {
            d.acquireAllUses();
            collected.store(true);
        });
        // The collection has begun once a new reader is refused.
        ASSERT_TRUE(waitUntil(
            [&] {
                if (!d.acquireUse(0))
                    return true;
                d.releaseUse();
                return false;
            },
            10000))
            << "a new reader still gets a use while a collection waits";
        EXPECT_FALSE(collected.load());
    }
    EXPECT_TRUE(collected.load());
    EXPECT_EQ(4, nestedStatus.load());
    EXPECT_LT(nestedSeconds.load(), 1.0);
    d.releaseAllUses();

    // Readers that never stop, each reading a page of values within its
    // use.
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    readers.reserve(8);
    std::thread rebuilder;
    JoinOnExit joined([&] { stop.store(true); }, {&rebuilder});
    for (int r = 0; r < 8; ++r)
        readers.emplace_back([&] {
            while (!stop.load()) {
                if (d.acquireUse(static_cast<int>(XCDriver::kLockWaitMs))) {
                    for (int value = 0; value < 50; ++value)
                        d.getStatus();
                    d.releaseUse();
                }
            }
        });
    for (std::thread& t : readers)
        joined.add(&t);
    std::atomic<int> rounds{0};
    std::atomic<double> worst{0};
    rebuilder = std::thread([&] {
        for (int round = 0; round < 20; ++round) {
            const auto start = std::chrono::steady_clock::now();
            d.acquireAllUses();
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            worst.store(std::max(worst.load(), took));
            d.releaseAllUses();
            rounds.fetch_add(1);
        }
    });
    // A ceiling only a collection that never gets its turn reaches.
    EXPECT_TRUE(waitUntil([&] { return rounds.load() == 20; }, 20000)) << rounds.load() << " collections";
    stop.store(true);
    for (std::thread& t : readers)
        t.join();
    rebuilder.join();
    std::cout << "20 collections beside 8 readers that never stop: worst " << worst.load() << " s\n";
    EXPECT_LT(worst.load(), 2.0);
}

// One thread's nested uses count against the driver's permits as any
// others do, and a use that another thread gives back still comes back, so
// that a collection after it is not held off for ever.
TEST(DriverBase, NestedUsesCountAgainstThePermitsAndComeBackFromAnyThread) {
    TestDriver d(L"BOILER");
    int taken = 0;
    while (taken <= XCDriver::kUsePermits && d.acquireUse(0))
        ++taken;
    EXPECT_EQ(XCDriver::kUsePermits, taken);
    std::thread([&] {
        for (int i = 0; i < taken; ++i)
            EXPECT_TRUE(d.releaseUse());
        EXPECT_FALSE(d.releaseUse());
    }).join();
    std::atomic<bool> collected{false};
    std::thread collector([&] {
        d.acquireAllUses();
        collected.store(true);
        d.releaseAllUses();
    });
    const bool came = waitUntil([&] { return collected.load(); }, 10000);
    EXPECT_TRUE(came) << "a collection waits for uses another thread gave back";
    // Those uses still counted to this thread: given back here, the
    // collector has them all and the case ends at once.
    if (!came)
        while (d.releaseUse()) {
        }
    collector.join();
}

// A device that stops answering is named once on the daemon's error output,
// whichever out-of-reach status it goes through, and once more when it
// answers again; statuses that tell nothing of an answer leave the notice
// raised, and a device removed while out of reach takes its notice with it
// without a word, so that a new device of its id is named anew.
TEST_F(DriverEventsFixture, ADeviceOutOfReachIsNamedOnceAndOnceMoreWhenItAnswers) {
    DataStopLines lines;
    const std::string down = "Device 'BOILER' (B1) does not answer";
    const std::string up = "Device 'BOILER' (B1) answers again";
    {
        TestDriver d(L"BOILER", L"B1");
        const struct {
            int status;
            size_t downs;
            size_t ups;
        } steps[] = {
            {4, 0, 0}, {1, 0, 0}, {34, 1, 0}, {34, 1, 0}, {18, 1, 0}, {34, 1, 0}, {257, 1, 0}, {4, 1, 0},
            {1, 1, 1}, {1, 1, 1}, {18, 2, 1}, {66, 2, 2}, {4, 2, 2},  {1, 2, 2},  {34, 3, 2},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.status);
            ASSERT_TRUE(d.setStatus(step.status));
            EXPECT_EQ(step.downs, DataStopLines::count(down)) << DataStopLines::all();
            EXPECT_EQ(step.ups, DataStopLines::count(up)) << DataStopLines::all();
        }
        EXPECT_NE(std::string::npos, DataStopLines::all().find(down + ": its values show no value until it "
                                                                      "answers again (STATUS_TIMEOUT)"));
    }
    // Gone while out of reach: no line, and a new device of the same id that
    // does not answer is named.
    EXPECT_EQ(3u, DataStopLines::count(down));
    EXPECT_EQ(2u, DataStopLines::count(up));
    TestDriver again(L"BOILER", L"B1");
    ASSERT_TRUE(again.setStatus(18));
    EXPECT_EQ(4u, DataStopLines::count(down)) << DataStopLines::all();
    ASSERT_TRUE(again.setStatus(1));
    EXPECT_EQ(3u, DataStopLines::count(up)) << DataStopLines::all();
}

// The list of variable names is made once and kept while the table's names
// stay as they are; a variable added or removed makes a new list, while a
// caller still walking the old one keeps it whole.
TEST(DriverBase, TheListOfVariableNamesFollowsTheTable) {
    TestDriver d(L"BOILER", L"B1");
    const auto has = [](const XCDriver::VariableNameList& names, const wchar_t* name) {
        for (const XCWString& n : names)
            if (n == XCWString(name))
                return true;
        return false;
    };
    const std::shared_ptr<const XCDriver::VariableNameList> first = d.variableNames();
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(has(*first, L"V2"));
    EXPECT_EQ(first, d.variableNames());

    ASSERT_TRUE(d.getVariables()->removeVariableByName(L"V2"));
    const std::shared_ptr<const XCDriver::VariableNameList> second = d.variableNames();
    ASSERT_NE(nullptr, second);
    EXPECT_FALSE(has(*second, L"V2"));
    EXPECT_TRUE(has(*second, L"V1"));
    EXPECT_TRUE(has(*first, L"V2"));
    EXPECT_EQ(first->size(), second->size() + 1);

    ASSERT_NE(nullptr, d.getVariables()->addVariable(0x7F000003u, L"V3", "third", XCVSValue::TypeDOUBLE, 0, 0,
                                                     0, 1, 0, 3));
    const std::shared_ptr<const XCDriver::VariableNameList> third = d.variableNames();
    ASSERT_NE(nullptr, third);
    EXPECT_TRUE(has(*third, L"V3"));
    EXPECT_FALSE(has(*second, L"V3"));
}

// STATUS has one lock whichever way it is reached: set by setStatus and read
// by its handle (as a state document reads it) while another thread holds
// the lock of the other values, the reader sees the status set and does not
// wait for that hold.
TEST_F(DriverEventsFixture, TheStatusHasOneLockWhicheverWayItIsReached) {
    TestDriver d(L"VALVE");
    ASSERT_TRUE(d.setStatus(4));
    CSyncLock values(&d.getDriverMutex());
    ASSERT_TRUE(values.lock(1000));
    std::atomic<bool> done{false};
    XCValue seen;
    bool read = false;
    bool set = false;
    std::thread reader([&] {
        set = d.setStatus(1);
        read = d.getVariableValueByHandle(XCDriver::makeHandle(kCodeStatus), seen);
        done = true;
    });
    const bool doneWhileHeld = waitUntil([&] { return done.load(); }, 30000);
    values.unlock();
    reader.join();
    EXPECT_TRUE(doneWhileHeld);
    EXPECT_TRUE(set);
    EXPECT_TRUE(read);
    EXPECT_EQ(1, static_cast<int>(seen.getDouble()));
    EXPECT_EQ(1, d.getStatus());
}
