#include "support/SameText.h"
#include "support/TestText.h"
#include "support/ThreadCount.h"
#include "support/WaitUntil.h"
#include "drivers/framework/CatalogueFixture.h"
#include "FrameworkTestDrivers.h"
#include "../lines/LinePeers.h"

#include "drivers/framework/XCCommSystem.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCConnectionTCP.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/remote_engines/XCDriverVirtualTVS.h"
#include "engine/DefaultXCFG.h"
#include "engine/XCTelvaroSetup.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "model/values/XCVSBlockPool.h"
#include "model/variables/XCVSVariable.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The order in which drivers of one test saw their ticks.
std::atomic<int> g_sequence{0};

// A driver that records what the communication system does with it.
class RecordingDriver : public TestDriver {
public:
    RecordingDriver(const wchar_t* name, int kind = KIND_ORDINARY) : TestDriver(name, name, kind) {}
    int attachEngineLink(int l, int v) override {
        link = l;
        value = v;
        return 1;
    }
    int start() override {
        ++starts;
        startOrder = ++g_sequence;
        return 1;
    }
    void stop() override { ++stops; }
    void onSecondTick(const XCDateTime& now) override {
        std::lock_guard<std::mutex> guard(mutex);
        tickMs.push_back(getTickCountMs());
        tickOrder.push_back(++g_sequence);
        if (throwOnTick)
            throw std::runtime_error("tick failure");
    }
    size_t ticks() {
        std::lock_guard<std::mutex> guard(mutex);
        return tickMs.size();
    }
    std::atomic<int> link{0}, value{0}, starts{0}, stops{0}, startOrder{0};
    std::atomic<bool> throwOnTick{false};
    std::mutex mutex;
    std::vector<uint32_t> tickMs;
    std::vector<int> tickOrder;
};

// A parking counter of the parking variant.
class ParkingCounter : public RecordingDriver {
public:
    explicit ParkingCounter(const wchar_t* name) : RecordingDriver(name, KIND_VIRTUAL) {}
    const wchar_t* getType() const override { return L"R$PKC"; }
};

// A host root with the catalogue, the setup object (configuration folder
// "/cfg/"), the system-event recorder, the application document and the
// communication system.
class CommSystem : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        // The setup object owns and loads the catalogue.
        m_setup.reset(new XCTelvaroSetup());
        m_setup->setCfgPath(L"/cfg/");
        m_events.reset(new XCSystemEventsServer());
        m_document.reset(new DefaultXCFG());
        m_root->makeDirs("cfg");
        m_comm.reset(new XCCommSystem());
        XCCommSystem::setWaitLimitMs(5000);
    }
    void TearDown() override {
        m_comm.reset();
        XCCommSystem::setWaitLimitMs(30000);
        m_document.reset();
        m_events.reset();
        m_setup.reset();
        CatalogueFixture::TearDown();
    }

    // Writes the application with the devices as its "commSystem" and loads
    // it into the document; the "commSystem" node.
    const XmlNode* writeApplication(const std::string& devices) {
        m_root->write("cfg/default.xcfg", "<main><commSystem>" + devices + "</commSystem></main>");
        return reloadDocument();
    }
    const XmlNode* reloadDocument() {
        EXPECT_TRUE(m_document->loadFile(L"/cfg/default.xcfg"));
        return m_document->getRoot()->findNode(L"commSystem");
    }
    // The engine's reload: stop without the lines, clear, read the
    // application again, reconcile, start.
    void reload() {
        m_comm->stop(false);
        m_comm->clear(false);
        m_comm->loadCommSystem(reloadDocument());
        m_comm->start();
    }

    std::vector<std::wstring> names(XCCommSystem::DriverList::iterator begin,
                                    XCCommSystem::DriverList::iterator end) {
        std::vector<std::wstring> out;
        for (auto it = begin; it != end; ++it)
            out.push_back((*it)->getName().data());
        return out;
    }
    std::vector<std::wstring> fieldNames() {
        return names(m_comm->firstLevelDriversBegin(), m_comm->firstLevelDriversEnd());
    }
    std::vector<std::wstring> parentNames() {
        return names(m_comm->parentDriversBegin(), m_comm->parentDriversEnd());
    }
    static bool has(const std::string& log, const std::string& text) {
        return log.find(text) != std::string::npos;
    }

    std::unique_ptr<XCTelvaroSetup> m_setup;
    std::unique_ptr<XCSystemEventsServer> m_events;
    std::unique_ptr<DefaultXCFG> m_document;
    std::unique_ptr<XCCommSystem> m_comm;
};

std::string line(const std::string& id, const std::string& type, const std::string& name,
                 const std::string& more = "") {
    return "<device><id>" + id + "</id><driver>" + type + "</driver><name>" + name + "</name>" + more +
           "</device>";
}

TEST_F(CommSystem, LoadsTheFirstLevelDriversTheFactoriesKnow) {
    const XmlNode* node = writeApplication(
        line("L1", "COM_GTCP", "Line 1",
             "<address>127.0.0.1</address><socket>1502</socket><childDevices>"
             "<childDevice><id>D1</id><driver>DUFUR</driver><name>Dufur</name></childDevice>"
             "<childDevice><id>D2</id><driver>NOSUCH</driver><name>Nosuch</name></childDevice>"
             "</childDevices>") +
        line("L2", "COM_GUDP", "Line 2", "<address>127.0.0.1</address><socket>1503</socket>") +
        line("L1", "COM_GUDP", "Same id") + "<device><driver>COM_GTCP</driver><name>No id</name></device>" +
        line("B1", "BABA", "Baba") + line("F1", "FILESTD", "Files") + line("C1", "IPCAM", "Camera") +
        line("O1", "OPCCLIENT", "Opc") + line("K1", "KENED", "Kened") + line("H1", "LINENOTU", "Notu"));
    m_comm->loadCommSystem(node);

    EXPECT_EQ((std::vector<std::wstring>{L"Line 1", L"Line 2"}), fieldNames());
    EXPECT_EQ((std::vector<std::wstring>{L"Line 1", L"Line 2"}), parentNames());
    EXPECT_EQ(m_comm->childDriversBegin(), m_comm->childDriversEnd());
    XCDriver* line1 = findDriver(L"Line 1");
    ASSERT_NE(nullptr, line1);
    EXPECT_EQ(std::wstring(L"COM_GTCP"), line1->getType());
    EXPECT_EQ(line1, findDriver(L"L1"));
    releaseDriver(line1);
    for (const wchar_t* absent :
         {L"Same id", L"No id", L"Baba", L"Files", L"Camera", L"Opc", L"Kened", L"Notu", L"Dufur", L"Nosuch"})
        EXPECT_EQ(nullptr, findDriver(absent)) << std::wstring(absent).size();

    const std::string log = logText();
    // A device without a driver is named in one line, with its line.
    EXPECT_TRUE(has(log, "Child driver 'DUFUR' not supported! Device 'Dufur' (D1) of line 'Line 1' in "))
        << log;
    EXPECT_TRUE(has(log, "default.xcfg is not loaded: the model has no driver in this build")) << log;
    EXPECT_TRUE(has(log, "Child driver 'NOSUCH' not supported! Device 'Nosuch' (D2) of line 'Line 1' in "))
        << log;
    EXPECT_TRUE(has(log, "default.xcfg is not loaded: no model of this build has that name")) << log;
    EXPECT_FALSE(has(log, "child configuration")) << log;
    EXPECT_TRUE(has(log, "Driver 'BABA' is not a first level driver (can't be father)!"));
    EXPECT_TRUE(has(log, "Parent driver 'IPCAM' not supported!"));
    EXPECT_TRUE(has(log, "Parent driver 'KENED' not supported!"));
    // A gateway without its lines refuses its element and is left out.
    EXPECT_TRUE(has(log, "Notu: Does not exist xml tag to load config line connection!")) << log;

    // The element of a line finds it again; another address does not.
    const XmlNode* line2Element = m_document->findDeviceNode(L"L2");
    ASSERT_NE(nullptr, line2Element);
    XCDriver* line2 = m_comm->findDriverByConfig(line2Element);
    ASSERT_NE(nullptr, line2);
    EXPECT_EQ(std::wstring(L"Line 2"), line2->getName().data());
    XmlDocument other;
    XmlNode* moved = other.createRoot(L"device");
    moved->copyFrom(*line2Element);
    moved->setChildText(L"socket", L"1600");
    EXPECT_EQ(nullptr, m_comm->findDriverByConfig(moved));

    // Everything goes with clear(true).
    m_comm->clear(true);
    EXPECT_EQ(m_comm->firstLevelDriversBegin(), m_comm->firstLevelDriversEnd());
    EXPECT_EQ(nullptr, findDriver(L"Line 1"));
}

// The engine's load takes the device elements from a source that copies
// them one at a time out of the application: each element's driver is built
// before the next element is asked for, into a scratch document of its own,
// so no more than one element's copy is held at once. Elements without an
// id and repeated ids are passed over as in the walk over a node.
TEST_F(CommSystem, LoadsTheDeviceElementsOfASourceOneAtATime) {
    writeApplication(line("L1", "COM_GUDP", "Line 1", "<address>127.0.0.1</address><socket>1502</socket>") +
                     "<device><driver>COM_GUDP</driver><name>No id</name></device>" +
                     line("L2", "COM_GUDP", "Line 2", "<address>127.0.0.1</address><socket>1503</socket>") +
                     line("L1", "COM_GUDP", "Same id", "<address>127.0.0.1</address><socket>1504</socket>"));
    std::vector<size_t> asked, loadedBefore;
    std::vector<bool> scratchEmpty;
    m_comm->loadCommSystem([&](size_t index, XmlDocument& scratch) -> const XmlNode* {
        asked.push_back(index);
        loadedBefore.push_back(fieldNames().size());
        scratchEmpty.push_back(!scratch.hasRoot());
        return m_document->copyChildNode(L"commSystem", index, scratch) ? scratch.getRoot() : nullptr;
    });
    EXPECT_EQ((std::vector<std::wstring>{L"Line 1", L"Line 2"}), fieldNames());
    EXPECT_EQ((std::vector<size_t>{0, 1, 2, 3, 4}), asked);
    EXPECT_EQ((std::vector<size_t>{0, 1, 1, 2, 2}), loadedBefore);
    EXPECT_EQ(std::vector<bool>(5, true), scratchEmpty);
}

TEST_F(CommSystem, RefusesNamesThatCouldLeaveTheDataFolder) {
    const struct {
        std::wstring name;
        bool kept;
    } cases[] = {
        {L"../escape", false}, {L"a/b", false},
        {L"a\\b", false},      {L"..", false},
        {L"x..y", false},      {L"tab\tin", false},
        {L"bell\x07", false},  {std::wstring(L"nul\0x", 5), false},
        {L"BOILER 2", true},   {L"L\u00EDnea.1", true},
        {L"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        m_comm->clear(true);
        XmlDocument application;
        XmlNode* device = application.createRoot(L"main")->addChild(L"commSystem")->addChild(L"device");
        device->setChildText(L"id", L"L1");
        device->setChildText(L"driver", L"COM_GTCP");
        XCWString name;
        name.assignChars(c.name.data(), static_cast<int32_t>(c.name.size()));
        device->setChildText(L"name", name);
        m_comm->loadCommSystem(application.getRoot()->findNode(L"commSystem"));
        EXPECT_EQ(c.kept ? 1u : 0u, fieldNames().size());
        EXPECT_EQ(c.kept, findDriver(L"L1") != nullptr);
    }
    EXPECT_TRUE(has(logText(), "refused: its name may not hold"));
}

// A driver that refuses its configuration with an exception (here the host
// box of a line of modules whose line lacks its "cadence") is left out and
// reported; the drivers after it still load.
TEST_F(CommSystem, ADriverRefusingItsConfigurationLeavesTheOthersLoaded) {
    const XmlNode* node = writeApplication(
        line("B1", "GOJOSLINEEMBEDDED", "Box",
             "<connectionLine><id>B1</id><name>Box_LINECOM</name><driver>COM_RS</driver><port>2</port>"
             "</connectionLine>") +
        line("L2", "COM_GUDP", "Line 2", "<address>127.0.0.1</address><socket>1503</socket>"));
    m_comm->loadCommSystem(node);
    EXPECT_EQ((std::vector<std::wstring>{L"Line 2"}), fieldNames());
    EXPECT_TRUE(has(logText(), "Not found node in configuration!")) << logText();
}

TEST_F(CommSystem, StartsTicksOnceASecondAndStopsInOrder) {
    RecordingDriver a(L"A"), b(L"B");
    m_comm->addDriver(&a, true);
    m_comm->addDriver(&b, true);
    RecordingDriver* virtualDriver = new RecordingDriver(L"V", XCDriver::KIND_VIRTUAL);
    m_comm->appendVirtualDriver(virtualDriver);
    EXPECT_EQ(virtualDriver, findDriver(L"V"));
    releaseDriver(virtualDriver);
    const unsigned long posts = m_events->getPostCount();

    m_comm->start();
    EXPECT_TRUE(m_comm->isStarted());
    EXPECT_EQ(posts + 1, m_events->getPostCount());
    for (RecordingDriver* d : {&a, &b}) {
        EXPECT_EQ(1, d->link.load());
        EXPECT_EQ(500, d->value.load());
        EXPECT_EQ(1, d->starts.load());
    }
    EXPECT_EQ(1, virtualDriver->starts.load());

    // A driver whose tick throws costs the others nothing.
    a.throwOnTick = true;
    ASSERT_TRUE(waitUntil([&] { return virtualDriver->ticks() >= 3; }, 30000));
    m_comm->stop(false);
    EXPECT_EQ(XCCommSystem::TICK_STOPPED, XCCommSystem::getTickState());
    EXPECT_FALSE(m_comm->isStarted());
    {
        std::lock_guard<std::mutex> ga(a.mutex), gb(b.mutex), gv(virtualDriver->mutex);
        ASSERT_GE(a.tickMs.size(), 3u);
        ASSERT_EQ(a.tickMs.size(), virtualDriver->tickMs.size());
        ASSERT_EQ(a.tickMs.size(), b.tickMs.size());
        for (size_t i = 0; i < a.tickMs.size(); ++i) {
            // First-level drivers in list order, then the virtual ones.
            EXPECT_LT(a.tickOrder[i], b.tickOrder[i]);
            EXPECT_LT(b.tickOrder[i], virtualDriver->tickOrder[i]);
            if (i > 0) {
                // Each tick wakes at the next whole second, however late
                // the one before woke: a second less that one's lateness.
                const int32_t gap = tickDiffMs(a.tickMs[i], a.tickMs[i - 1]);
                EXPECT_GE(gap, 900);
                EXPECT_LE(gap, 1400);
            }
        }
    }
    // Without the lines only the virtual drivers stop.
    EXPECT_EQ(1, virtualDriver->stops.load());
    EXPECT_EQ(0, a.stops.load());
    EXPECT_EQ(posts + 2, m_events->getPostCount());
    const size_t ticks = a.ticks();
    sleepMs(1300);
    EXPECT_EQ(ticks, a.ticks());

    // A second stop without the lines does nothing; one with the lines
    // stops the lines the first left running (at shutdown after a stop
    // that kept them), and nothing else, posting nothing again.
    m_comm->stop(false);
    EXPECT_EQ(0, a.stops.load());
    m_comm->stop(true);
    EXPECT_EQ(1, a.stops.load());
    EXPECT_EQ(1, b.stops.load());
    EXPECT_EQ(1, virtualDriver->stops.load());
    EXPECT_EQ(posts + 2, m_events->getPostCount());

    m_comm->start();
    m_comm->stop(true);
    EXPECT_EQ(2, a.stops.load());
    EXPECT_EQ(2, b.stops.load());
    EXPECT_EQ(2, virtualDriver->stops.load());

    m_comm->removeDriver(&a, true);
    m_comm->removeDriver(&b, true);
    m_comm->clear(false);
    EXPECT_EQ(nullptr, findDriver(L"V"));
}

TEST_F(CommSystem, StartOrderOfBothVariants) {
    const struct {
        bool parking;
        // Start positions of the counter, the line and the other virtual
        // driver.
        int counter, line, other;
    } cases[] = {{false, 3, 1, 2}, {true, 1, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parking);
        m_setup->setProgramCode(c.parking ? XCTelvaroSetup::kParkingVariantBit : 0);
        RecordingDriver line(L"LINE");
        m_comm->addDriver(&line, true);
        RecordingDriver* other = new RecordingDriver(L"OTHER", XCDriver::KIND_VIRTUAL);
        ParkingCounter* counter = new ParkingCounter(L"COUNTER");
        m_comm->appendVirtualDriver(other);
        m_comm->appendVirtualDriver(counter);
        g_sequence = 0;
        m_comm->start();
        EXPECT_EQ(c.counter, counter->startOrder.load());
        EXPECT_EQ(c.line, line.startOrder.load());
        EXPECT_EQ(c.other, other->startOrder.load());
        // The parking variant also stops its lines on a reload's stop.
        m_comm->stop(false);
        EXPECT_EQ(c.parking ? 1 : 0, line.stops.load());
        m_comm->removeDriver(&line, true);
        m_comm->clear(false);
    }
}

// A virtual driver that does not stop until told.
class StuckDriver : public RecordingDriver {
public:
    explicit StuckDriver(std::atomic<bool>& destroyed)
        : RecordingDriver(L"STUCK", KIND_VIRTUAL), m_destroyed(destroyed) {}
    ~StuckDriver() override { m_destroyed = true; }
    bool isStopped() override { return mayStop.load(); }
    std::atomic<bool> mayStop{false};

private:
    std::atomic<bool>& m_destroyed;
};

TEST_F(CommSystem, ADriverThatDoesNotStopIsWaitedForBoundedAndNotFreed) {
    XCCommSystem::setWaitLimitMs(200);
    std::atomic<bool> destroyed{false};
    StuckDriver* stuck = new StuckDriver(destroyed);
    m_comm->appendVirtualDriver(stuck);
    m_comm->start();
    const uint32_t begin = getTickCountMs();
    m_comm->clear(false);
    // The driver never stops: only the wait limit ends the wait.
    const int32_t waited = tickDiffMs(getTickCountMs(), begin);
    EXPECT_GE(waited, 200);
    EXPECT_LT(waited, 200 + ceilingMs(20000));
    EXPECT_EQ(1, stuck->stops.load());
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(m_comm->virtualDriversBegin(), m_comm->virtualDriversEnd());
    const std::string log = logText();
    EXPECT_TRUE(has(log, "Driver 'STUCK' did not stop in time!"));
    EXPECT_TRUE(has(log, "Driver 'STUCK' still runs; it is left in place and not deleted!"));
    stuck->mayStop = true;
    delete stuck;
    EXPECT_TRUE(destroyed);
}

TEST_F(CommSystem, EngineLinkGrowsWithEveryHundredFirstLevelDrivers) {
    const struct {
        int drivers;
        int link;
    } cases[] = {{1, 1}, {99, 1}, {100, 2}, {250, 3}};
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<RecordingDriver>> drivers;
        for (int i = 0; i < c.drivers; ++i) {
            drivers.emplace_back(new RecordingDriver(std::to_wstring(i).c_str()));
            m_comm->addDriver(drivers.back().get(), true);
        }
        m_comm->start();
        m_comm->stop(true);
        for (auto& d : drivers) {
            EXPECT_EQ(c.link, d->link.load()) << c.drivers;
            EXPECT_EQ(500, d->value.load());
            EXPECT_EQ(1, d->stops.load());
            m_comm->removeDriver(d.get(), true);
        }
    }
}

TEST_F(CommSystem, EntryDiffersFromItsElement) {
    // Line L1 (revision r1) with children C1 (c1) and C2 (c2).
    XCCommSystem::DriverEntry entry(m_comm.get());
    entry.driver = new TestDriver(L"Line", L"L1");
    entry.driver->setRevision(L"r1");
    for (const wchar_t* id : {L"C1", L"C2"}) {
        XCCommSystem::DriverEntry* child = new XCCommSystem::DriverEntry(m_comm.get());
        child->driver = new TestDriver(id, id);
        child->driver->setRevision(id[1] == L'1' ? L"c1" : L"c2");
        entry.children.push_back(child);
    }
    auto child = [](const std::string& id, const std::string& revision) {
        return "<childDevice><id>" + id + "</id><revision>" + revision + "</revision></childDevice>";
    };
    auto element = [](const std::string& id, const std::string& revision, const std::string& children) {
        return "<device><id>" + id + "</id><revision>" + revision + "</revision>" + children + "</device>";
    };
    const std::string both = "<childDevices>" + child("C1", "c1") + child("C2", "c2") + "</childDevices>";
    const struct {
        const char* what;
        std::string xml;
        bool differs;
    } cases[] = {
        {"unchanged", element("L1", "r1", both), false},
        {"children in another order",
         element("L1", "r1", "<childDevices>" + child("C2", "c2") + child("C1", "c1") + "</childDevices>"),
         false},
        {"new revision", element("L1", "r2", both), true},
        {"no children", element("L1", "r1", ""), true},
        {"a child less", element("L1", "r1", "<childDevices>" + child("C1", "c1") + "</childDevices>"), true},
        {"a child more",
         element("L1", "r1",
                 "<childDevices>" + child("C1", "c1") + child("C2", "c2") + child("C3", "c3") +
                     "</childDevices>"),
         true},
        {"a child replaced",
         element("L1", "r1", "<childDevices>" + child("C1", "c1") + child("C3", "c2") + "</childDevices>"),
         true},
        {"a child's revision",
         element("L1", "r1", "<childDevices>" + child("C1", "c1") + child("C2", "c9") + "</childDevices>"),
         true},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        m_root->write("cfg/case.xml", c.xml);
        ASSERT_TRUE(doc.load(L"/cfg/case.xml"));
        EXPECT_EQ(c.differs, XCCommSystem::entryDiffers(entry, *doc.getRoot())) << c.what;
    }
    XmlDocument doc;
    m_root->write("cfg/case.xml", element("L9", "r1", both));
    ASSERT_TRUE(doc.load(L"/cfg/case.xml"));
    EXPECT_THROW(XCCommSystem::entryDiffers(entry, *doc.getRoot()), Domain::CoreExceptionNS::CoreException);
    XCCommSystem::DriverEntry empty(m_comm.get());
    EXPECT_THROW(XCCommSystem::entryDiffers(empty, *doc.getRoot()), Domain::CoreExceptionNS::CoreException);

    // A first-level entry also knows its own settings as loaded: a line's
    // keys or attributes edited in place make it differ, while a child's
    // element edited without a new revision is the child's own affair (its
    // revision rule), which keeps the line and its connection.
    m_root->write("cfg/case.xml",
                  "<device mode=\"a\"><id>L1</id><revision>r1</revision><socket>1502</socket>" + both +
                      "</device>");
    XmlDocument loaded;
    ASSERT_TRUE(loaded.load(L"/cfg/case.xml"));
    entry.ownSettings = XCCommSystem::ownSettingsDigest(*loaded.getRoot());
    entry.ownSettingsKnown = true;
    const auto edited = [&](const std::string& open, const std::string& socket, const std::string& children) {
        return open + "<id>L1</id><revision>r1</revision><socket>" + socket + "</socket>" + children +
               "</device>";
    };
    const std::string renamedChild = "<childDevices><childDevice><id>C1</id><revision>c1</revision><name>New "
                                     "name</name></childDevice>" +
                                     child("C2", "c2") + "</childDevices>";
    const struct {
        const char* what;
        std::string xml;
        bool differs;
    } settings[] = {
        {"as loaded", edited("<device mode=\"a\">", "1502", both), false},
        {"another port", edited("<device mode=\"a\">", "1503", both), true},
        {"another attribute value", edited("<device mode=\"b\">", "1502", both), true},
        {"an attribute less", edited("<device>", "1502", both), true},
        {"a child edited without its revision", edited("<device mode=\"a\">", "1502", renamedChild), false},
    };
    for (const auto& c : settings) {
        XmlDocument doc;
        m_root->write("cfg/case.xml", c.xml);
        ASSERT_TRUE(doc.load(L"/cfg/case.xml"));
        EXPECT_EQ(c.differs, XCCommSystem::entryDiffers(entry, *doc.getRoot())) << c.what;
    }
    entry.ownSettingsKnown = false;

    // A driver loaded without a revision matches an element without one.
    XCCommSystem::DriverEntry plain(m_comm.get());
    plain.driver = new TestDriver(L"Plain", L"P1");
    XmlDocument config;
    XmlNode* root = config.createRoot(L"device");
    root->setChildText(L"id", L"P1");
    plain.driver->loadConfig(root);
    EXPECT_FALSE(XCCommSystem::entryDiffers(plain, *root));
}

// Two lines of RTU frames over TCP to the Modbus slave, each with a polling
// device: a reload without changes keeps both lines and their threads; a new
// revision of the second line recreates only that one.
TEST_F(CommSystem, ReloadKeepsUnchangedLinesAndRecreatesAChangedOne) {
    std::unique_ptr<PeerProcess> slave;
    const int port = startSlave(slave, {"--tcp", "--framer", "rtu"});
    ASSERT_GT(port, 0);
    const std::string address = "<address>127.0.0.1</address><socket>" + std::to_string(port) + "</socket>";
    auto application = [&](const std::string& revision2) {
        return line("L1", "COM_GTCP", "Line 1",
                    "<revision>r1</revision>" + address +
                        "<childDevices><childDevice><id>D1</id><driver>DUFUR</driver><name>Dufur</name>"
                        "</childDevice></childDevices>") +
               line("L2", "COM_GTCP", "Line 2", "<revision>" + revision2 + "</revision>" + address);
    };
    m_comm->loadCommSystem(writeApplication(application("r1")));
    ASSERT_EQ(2u, fieldNames().size());
    auto lineNamed = [&](const wchar_t* name) {
        XCDriverConnection* line = dynamic_cast<XCDriverConnection*>(findDriver(name));
        releaseDriver(line);
        return line;
    };
    XCDriverConnection* line1 = lineNamed(L"Line 1");
    XCDriverConnection* line2 = lineNamed(L"Line 2");
    ASSERT_NE(nullptr, line1);
    ASSERT_NE(nullptr, line2);
    RegisterReader device1(L"Device 1"), device2(L"Device 2");
    line1->addChild(&device1);
    line2->addChild(&device2);
    m_comm->start();
    ASSERT_TRUE(waitUntil([&] { return device1.answers >= 2 && device2.answers >= 2; }, 10000));

    reload();
    EXPECT_FALSE(device1.stopped);
    EXPECT_FALSE(device2.stopped);
    EXPECT_EQ(XCDriverConnection::RUNNING, line1->getLineState());
    EXPECT_EQ(XCDriverConnection::RUNNING, line2->getLineState());
    EXPECT_EQ(line1, lineNamed(L"Line 1"));
    EXPECT_EQ(line2, lineNamed(L"Line 2"));
    int answers = device1.answers;
    EXPECT_TRUE(waitUntil([&] { return device1.answers > answers && device2.answers > answers; }, 10000));

    m_root->write("cfg/default.xcfg", "<main><commSystem>" + application("r2") + "</commSystem></main>");
    reload();
    EXPECT_FALSE(device1.stopped);
    EXPECT_TRUE(device2.stopped);
    EXPECT_EQ(XCDriverConnection::RUNNING, line1->getLineState());
    answers = device1.answers;
    EXPECT_TRUE(waitUntil([&] { return device1.answers > answers; }, 10000));
    XCDriverConnection* newLine2 = lineNamed(L"Line 2");
    ASSERT_NE(nullptr, newLine2);
    EXPECT_EQ(0, newLine2->getChildCount());
    EXPECT_EQ(std::wstring(L"r2"), newLine2->getRevision().data());
    EXPECT_EQ((std::vector<std::wstring>{L"Line 1", L"Line 2"}), fieldNames());

    m_comm->clear(true);
    EXPECT_TRUE(device1.stopped);
    EXPECT_EQ(nullptr, findDriver(L"Line 1"));
}

// A line whose own settings were edited in the application, its revision
// left as it was: the reload builds it anew from what the element now says
// (another address, port, speed or framing), while a line whose element is
// as it was keeps running as the same driver.
TEST_F(CommSystem, ReloadRebuildsALineWhoseSettingsWereEditedInPlace) {
    const std::string tcp = "<address>127.0.0.1</address><socket>1502</socket>";
    const std::string serial = "<port>2</port><baudRate>19200</baudRate>";
    const std::string modem =
        "<port>3</port><baudRate>9600</baudRate><parity>0</parity><dataBits>8</dataBits>";
    const struct {
        const char* what;
        const char* type;
        std::string before;
        std::string after;
        bool rebuilt;
    } cases[] = {
        {"Modbus/TCP as it was", "COM_MBTCP", tcp, tcp, false},
        {"Modbus/TCP at another port", "COM_MBTCP", tcp, "<address>127.0.0.1</address><socket>1503</socket>",
         true},
        {"TCP at another address", "COM_GTCP", tcp, "<address>127.0.0.2</address><socket>1502</socket>",
         true},
        {"serial as it was", "COM_RS", serial, serial, false},
        {"serial on another port", "COM_RS", serial, "<port>3</port><baudRate>19200</baudRate>", true},
        {"serial at another speed", "COM_RS", serial, "<port>2</port><baudRate>9600</baudRate>", true},
        {"modem with another parity", "COM_GSM", modem,
         "<port>3</port><baudRate>9600</baudRate><parity>1</parity><dataBits>8</dataBits>", true},
        {"modem with other data bits", "COM_GSM", modem,
         "<port>3</port><baudRate>9600</baudRate><parity>0</parity><dataBits>7</dataBits>", true},
    };
    const auto application = [](const char* type, const std::string& keys) {
        return line("L1", type, "Line 1", "<revision>r1</revision>" + keys) +
               line("L2", "COM_GTCP", "Line 2", "<revision>r2</revision><address>127.0.0.1</address>");
    };
    const auto lineNamed = [](const wchar_t* name) {
        XCDriver* driver = findDriver(name);
        releaseDriver(driver);
        return driver;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_comm->loadCommSystem(writeApplication(application(c.type, c.before)));
        XCDriver* line1 = lineNamed(L"Line 1");
        XCDriver* line2 = lineNamed(L"Line 2");
        ASSERT_NE(nullptr, line1);
        ASSERT_NE(nullptr, line2);
        // A mark the configuration does not set: a driver built anew has none.
        line1->setSelectionFlags(XCVSFlagSet().set(5));
        line2->setSelectionFlags(XCVSFlagSet().set(5));
        m_comm->start();
        m_root->write("cfg/default.xcfg",
                      "<main><commSystem>" + application(c.type, c.after) + "</commSystem></main>");
        reload();
        XCDriver* now = lineNamed(L"Line 1");
        ASSERT_NE(nullptr, now);
        EXPECT_EQ(!c.rebuilt, now->getSelectionFlags().test(5));
        EXPECT_TRUE(lineNamed(L"Line 2")->getSelectionFlags().test(5));
        // What runs is what the element says.
        XmlDocument element;
        m_root->write("cfg/line.xml", line("L1", c.type, "Line 1", "<revision>r1</revision>" + c.after));
        ASSERT_TRUE(element.load(L"/cfg/line.xml"));
        EXPECT_TRUE(now->matchesConfig(element.getRoot(), true));
        EXPECT_EQ(2u, fieldNames().size());
        m_comm->clear(true);
    }
}

// A meter under a device of a line (the loader builds the devices an
// element holds at any depth), edited in the file without a new revision: a
// reload keeps it as it was loaded and says so, naming the device it is
// under; a reload of the elements as they were says nothing.
TEST_F(CommSystem, AReloadSaysOfADeviceUnderADeviceEditedWithoutANewRevision) {
    const auto application = [](const std::string& meter) {
        return line("L1", "COM_GTCP", "Line 1",
                    "<revision>r1</revision><address>127.0.0.1</address><socket>1502</socket><childDevices>"
                    "<childDevice><id>C1</id><driver>MEKES</driver><name>Charger</name><stNum>1</stNum>"
                    "<childDevices><childDevice><id>M1</id><driver>KOVU</driver><name>" +
                        meter +
                        "</name><stNum>2</stNum></childDevice></childDevices></childDevice>"
                        "</childDevices>");
    };
    const auto named = [](const wchar_t* name) {
        XCDriver* driver = findDriver(name);
        releaseDriver(driver);
        return driver != nullptr;
    };
    const auto reloadSays = [&] {
        const size_t before = logText().size();
        reload();
        return logText().substr(before);
    };
    m_comm->loadCommSystem(writeApplication(application("Meter")));
    m_comm->start();
    ASSERT_TRUE(named(L"Meter")) << logText();
    EXPECT_FALSE(has(reloadSays(), "edited without a new revision")) << logText();

    m_root->write("cfg/default.xcfg", "<main><commSystem>" + application("Meter B") + "</commSystem></main>");
    const std::string said = reloadSays();
    EXPECT_EQ(1u, occurrences(said, "Device 'Meter' (M1) of line 'Charger' in /cfg/default.xcfg was edited "
                                    "without a new revision: the reload keeps it as it was loaded"))
        << said;
    EXPECT_TRUE(named(L"Meter"));
    EXPECT_FALSE(named(L"Meter B"));
    m_comm->clear(true);
}

TEST_F(CommSystem, ZonesFileAndParkingSettings) {
    m_comm->loadZones();
    EXPECT_EQ("<zones",
              m_root->read("cfg/zones.xcfg").substr(m_root->read("cfg/zones.xcfg").find("<zones"), 6));
    const std::string zones = "<zones><zone><name>North</name></zone></zones>";
    m_root->write("cfg/zones.xcfg", zones);
    m_comm->loadZones();
    EXPECT_SAME_TEXT(zones, m_root->read("cfg/zones.xcfg"));
    // A file that no longer parses is the user's zones: it is left byte for
    // byte, not replaced by an empty list.
    const std::string broken = "<zones><zone><name>North</name></zo";
    m_root->write("cfg/zones.xcfg", broken);
    m_comm->loadZones();
    EXPECT_SAME_TEXT(broken, m_root->read("cfg/zones.xcfg"));

    m_root->write("cfg/default.xpark",
                  "<main><filters><discardOccupLowerThan>5</discardOccupLowerThan></filters><events>"
                  "<eventError><description>E</description><notify>T</notify><record>F</record>"
                  "<delayToActivate>30</delayToActivate></eventError>"
                  "<eventSteal><record>T</record><screen>T</screen></eventSteal>"
                  "</events></main>");
    // Outside the parking variant the file is not read.
    m_comm->loadParking();
    EXPECT_EQ(-1, m_setup->getParkingSettings().discardOccupLowerThan);

    m_setup->setProgramCode(XCTelvaroSetup::kParkingVariantBit);
    m_comm->loadParking();
    const XCTelvaroSetup::ParkingSettings& s = m_setup->getParkingSettings();
    EXPECT_EQ(5, s.discardOccupLowerThan);
    EXPECT_TRUE(s.errorPresent);
    EXPECT_EQ(std::wstring(L"E"), s.errorDescription.data());
    EXPECT_TRUE(s.errorNotify);
    EXPECT_FALSE(s.errorRecord);
    EXPECT_EQ(30, s.errorDelay);
    EXPECT_FALSE(s.timePresent);
    EXPECT_TRUE(s.stealPresent);
    EXPECT_TRUE(s.stealRecord);
    EXPECT_FALSE(s.stealNotify);
    EXPECT_TRUE(s.stealScreen);
    EXPECT_FALSE(s.reservePresent);
}

} // namespace

// Charge points the factories know but create no driver for: the element
// is left out, its line and the line's other devices load.
TEST_F(CommSystem, ChargePointTypesWithoutADriverLeaveTheirSiblingsLoaded) {
    const XmlNode* node = writeApplication(
        line("L1", "COM_GTCP", "Line 1",
             "<address>127.0.0.1</address><socket>1502</socket><childDevices>"
             "<childDevice><id>J1</id><driver>JUBEX</driver><name>Jubex</name></childDevice>"
             "<childDevice><id>R1</id><driver>RALON</driver><name>Relay</name><stNum>1</stNum></childDevice>"
             "<childDevice><id>Z1</id><driver>ZMS</driver><name>Zms</name></childDevice>"
             "</childDevices>") +
        line("J2", "JUBEX", "Jubex box"));
    m_comm->loadCommSystem(node);
    EXPECT_EQ((std::vector<std::wstring>{L"Line 1", L"Relay"}), fieldNames());
    XCDriver* relay = findDriver(L"Relay");
    ASSERT_NE(nullptr, relay);
    EXPECT_EQ(std::wstring(L"RALON"), relay->getType());
    releaseDriver(relay);
    for (const wchar_t* absent : {L"Jubex", L"Zms", L"Jubex box"})
        EXPECT_EQ(nullptr, findDriver(absent));
    EXPECT_TRUE(has(logText(), "Device 'Jubex' (J1) of line 'Line 1' in ")) << logText();
    EXPECT_TRUE(has(logText(), "Device 'Zms' (Z1) of line 'Line 1' in ")) << logText();
    EXPECT_FALSE(has(logText(), "child configuration")) << logText();
}

// A configured device's variables, made while its configuration loads, lie
// together in the order of its configuration (its polls read them in that
// order); a reload that makes the device again does the same.
TEST_F(CommSystem, ADevicesVariablesLieTogetherInTheirOrder) {
    std::string variables;
    for (int r = 0; r < 20; ++r)
        variables += "<variable><id>R" + std::to_string(r) + "</id><name>Register " + std::to_string(r) +
                     "</name><type>NUMERIC</type><registers>1</registers><initAddress>" + std::to_string(r) +
                     "</initAddress><functionCode>3</functionCode><varCode>" + std::to_string(r + 1) +
                     "</varCode></variable>";
    auto application = [&variables](const std::string& port) {
        return line("L1", "COM_MBTCP", "Line 1",
                    "<address>127.0.0.1</address><socket>" + port +
                        "</socket><childDevices><childDevice><id>D1</id><driver>GMODBUS</driver>"
                        "<name>Device 1</name><stNum>1</stNum><variables>" +
                        variables + "</variables></childDevice></childDevices>");
    };
    auto expectTogether = [](XCDriver* device) {
        ASSERT_NE(nullptr, device);
        const char* previous = nullptr;
        size_t stepsWithinAPage = 0;
        for (uint32_t code = 0; code < 20; ++code) {
            XCVSVariable* variable = device->findVariableByCode(code);
            ASSERT_NE(nullptr, variable) << code;
            EXPECT_TRUE(XCVSBlockPool::isPooled(variable)) << code;
            EXPECT_TRUE(XCVSBlockPool::isPooled(variable->getValueInfo())) << code;
            const char* here = reinterpret_cast<const char*>(variable);
            if (previous != nullptr && here > previous &&
                static_cast<size_t>(here - previous) < XCVSBlockPool::kPageBytes)
                ++stepsWithinAPage;
            previous = here;
        }
        EXPECT_GE(stepsWithinAPage, 14u);
    };
    m_comm->loadCommSystem(writeApplication(application("1502")));
    XCDriver* device = findDriver(L"Device 1");
    expectTogether(device);
    releaseDriver(device);

    m_root->write("cfg/default.xcfg", "<main><commSystem>" + application("1503") + "</commSystem></main>");
    reload();
    device = findDriver(L"Device 1");
    expectTogether(device);
    releaseDriver(device);
    m_comm->stop(true);
}

namespace {

// A listening socket on a free port of 127.0.0.1 that never accepts nor
// answers; closed with the object.
class SilentListener {
public:
    explicit SilentListener(int backlog) : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address;
        std::memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(fd, backlog) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentListener() {
        if (fd >= 0)
            ::close(fd);
    }
    const int fd;
    int port = 0;
};

// A remote-engine peer script for one test; its request log is read back.
class EnginePeer {
public:
    EnginePeer() {
        process.reset(
            new PeerProcess({"/usr/bin/python3", std::string(TELVARO_PEERS_DIR) + "/remote_engine_peer.py",
                             "--log", folder.at("requests.log")}));
        const std::string line = process->readLine(20000);
        port = line.rfind("PORT ", 0) == 0 ? std::stoi(line.substr(5)) : 0;
    }
    std::string log() const { return folder.read("requests.log"); }
    ScratchFolder folder;
    std::unique_ptr<PeerProcess> process;
    int port = 0;
};

} // namespace

// A stop of everything while every kind of thread the communication system
// starts is busy: a TCP line and a serial line polling Modbus slaves, a line
// whose device never answers, a line whose connect to its gateway never
// completes, a remote engine's worker talking to its peer, and the tick.
// Once the system is cleared, every one of those threads has been joined:
// the process has as many threads as before the start, and nothing was left
// in place.
TEST_F(CommSystem, AStopUnderLoadJoinsEveryThreadItStarted) {
    std::unique_ptr<PeerProcess> tcpSlave;
    const int tcpPort = startSlave(tcpSlave, {"--tcp", "--framer", "rtu"});
    ASSERT_GT(tcpPort, 0);
    PtyPair pty(false, m_root->path());
    ASSERT_TRUE(pty.ready());
    std::unique_ptr<PeerProcess> serialSlave;
    ASSERT_EQ(0, startSlave(serialSlave, {"--rtu", pty.slaveEnd()}));
    SilentListener silent(8);
    ASSERT_GT(silent.port, 0);
    // A listener whose one queued connection fills its backlog: the next
    // connect to it is never completed.
    SilentListener full(0);
    ASSERT_GT(full.port, 0);
    sockaddr_in to;
    std::memset(&to, 0, sizeof(to));
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(full.port));
    const int queued = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(0, ::connect(queued, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
    EnginePeer engine;
    ASSERT_GT(engine.port, 0) << engine.process->errorOutput();
    // Without an interruption the connect would hold its line for a minute.
    const int connectTimeout = XCConnectionTCP::connectTimeoutMs();
    XCConnectionTCP::setConnectTimeoutMs(60000);

    auto tcpLine = [](const std::string& id, int port) {
        return line(id, "COM_GTCP", id,
                    "<address>127.0.0.1</address><socket>" + std::to_string(port) +
                        "</socket><timeOut>200</timeOut>");
    };
    m_comm->loadCommSystem(writeApplication(
        tcpLine("TCP", tcpPort) + line("RS", "COM_RS", "RS", "<port>2</port><baudRate>19200</baudRate>") +
        tcpLine("SILENT", silent.port) + tcpLine("UNREACHABLE", full.port)));
    ASSERT_EQ(4u, fieldNames().size());
    std::vector<std::unique_ptr<RegisterReader>> devices;
    for (const wchar_t* name : {L"TCP", L"RS", L"SILENT", L"UNREACHABLE"}) {
        XCDriverConnection* connection = dynamic_cast<XCDriverConnection*>(findDriver(name));
        releaseDriver(connection);
        ASSERT_NE(nullptr, connection);
        devices.emplace_back(new RegisterReader(name));
        connection->addChild(devices.back().get());
    }
    XCDriverVirtualTVS* remote = new XCDriverVirtualTVS(0);
    {
        XmlDocument config;
        const std::string text = "<device><id>E1</id><name>ENG1</name><address>127.0.0.1</address><socket>" +
                                 std::to_string(engine.port) +
                                 "</socket><user>u</user><password>p</password></device>";
        ASSERT_TRUE(config.parse(text.c_str()));
        ASSERT_TRUE(remote->LoadCfg(config.getRoot()));
    }
    m_comm->appendVirtualDriver(remote);

    const int before = processThreadCount();
    m_comm->start();
    // Under load: both slaves answered, the silent device was asked, the
    // unreachable line is inside its connect, and the remote engine asked
    // its peer.
    ASSERT_TRUE(waitUntil(
        [&] {
            return devices[0]->answers >= 2 && devices[1]->answers >= 2 && devices[2]->polls >= 2 &&
                   engine.log().find("status.xml") != std::string::npos;
        },
        60000))
        << "answers " << devices[0]->answers << " " << devices[1]->answers << ", silent polls "
        << devices[2]->polls << ", peer log: " << engine.log();
    EXPECT_EQ(0, devices[2]->answers.load());
    EXPECT_EQ(0, devices[3]->polls.load());
    EXPECT_GT(processThreadCount(), before);

    m_comm->clear(true);
    EXPECT_EQ(before, settledThreadCount(before));
    const std::string log = logText();
    EXPECT_FALSE(has(log, "left in place")) << log;
    for (const auto& device : devices)
        EXPECT_TRUE(device->stopped);
    EXPECT_EQ(nullptr, findDriver(L"UNREACHABLE"));
    XCConnectionTCP::setConnectTimeoutMs(connectTimeout);
    ::close(queued);
}
