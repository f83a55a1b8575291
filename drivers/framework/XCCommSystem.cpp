#include "drivers/framework/XCCommSystem.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "drivers/framework/DriverFactories.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/VirtualDriverMakers.h"
#include "events/system/SystemEventCommunicationStart.h"
#include "events/system/SystemEventCommunicationStop.h"
#include "events/system/XCSystemEventsServer.h"
#include "foundation/cfgfile/ConfigFileCheck.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/ThreadSupport.h"
#include "platform/XCClock.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/FileLookup.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCVSBlockPool.h"

using Domain::CoreExceptionNS::CoreException;

namespace {

// The tick thread's state word, shared by the process.
std::atomic<int> g_tickState{XCCommSystem::TICK_STOPPED};
// The tick thread sleeps on this condition until its next second; a stop
// request wakes it at once.
std::mutex g_tickWakeMutex;
std::condition_variable g_tickWake;

void wakeTickThread() {
    std::lock_guard<std::mutex> guard(g_tickWakeMutex);
    g_tickWake.notify_all();
}
// The bound of each wait for a driver or for the tick thread.
std::atomic<uint32_t> g_waitLimitMs{30000};
// The bound of the wait for a start or stop in progress in another thread.
const uint32_t kStartStopLockMs = 600000;
// How long a driver about to be deleted waits for the requests that hold it
// (a device answer in progress) to hand it back.
const uint32_t kWithdrawWaitMs = 5000;
// The type token of the parking variant's counters, started first.
const wchar_t kParkingCounterType[] = L"R$PKC";

std::wstring textOf(const XCWString& text) {
    return std::wstring(text.data(), static_cast<size_t>(text.length()));
}

XCWString childText(const XmlNode& element, const wchar_t* name) {
    XCWString text;
    element.getChildText(text, name, L"");
    return text;
}

XCWString configPath(const wchar_t* file) {
    DriverSettings* setup = DriverSettings::getInstance();
    return concat(setup != nullptr ? setup->getCfgPath() : XCWString(), file);
}

// Says a line of what the load of an element cannot use, and keeps it with
// the element's entry for the reloads that keep its parent as it is.
void sayRefusal(XCCommSystem::DriverEntry& entry, int32_t level, const XCWString& line) {
    logMessage(level, L"%ls", line.data());
    entry.refusalLines.emplace_back(level, line);
}

XCWString wideText(const char* text) {
    XCWString wide;
    utf8ToWide(wide, XCString(text != nullptr ? text : ""));
    return wide;
}

// A device whose model the factories make no driver for, named in one line:
// the factory's own words, then the device (name and id), its line, the
// file and why; it is left out. The elements come from the application, as
// copies that carry no path.
XCWString deviceWithoutDriverLine(const XmlNode& element, const XCWString& type, const XCDriver& line) {
    const XmlDocument* document = element.getDocument();
    const wchar_t* path = document != nullptr ? document->getPath() : nullptr;
    const XCWString file = path != nullptr && *path != L'\0' ? XCWString(path) : configPath(L"default.xcfg");
    XCWString text(L"Child driver '");
    for (const XCWString& piece :
         {type, XCWString(L"' not supported! Device '"), childText(element, L"name"), XCWString(L"' ("),
          childText(element, L"id"), XCWString(L") of line '"), line.getName(), XCWString(L"' in "), file,
          XCWString(L" is not loaded: "), wideText(missingDriverReason(type.data()))})
        text.append(piece);
    return text;
}

// Says again what the load said of the children that loaded no driver, in
// the entry and below it: a reload that keeps them as they are says what
// the start said.
void sayRefusalsAgain(const XCCommSystem::DriverEntry& entry) {
    for (const auto& line : entry.failedChildLines)
        logMessage(line.first, L"%ls", line.second.data());
    for (const XCCommSystem::DriverEntry* child : entry.children)
        sayRefusalsAgain(*child);
}

// A first-level element whose model no registration names, in one line:
// the type table's own words, then the element (name and id) and the file;
// it is left out with its devices.
void nameLineWithoutModel(const XmlNode& element, const XCWString& type) {
    const XmlDocument* document = element.getDocument();
    const wchar_t* path = document != nullptr ? document->getPath() : nullptr;
    const XCWString file = path != nullptr && *path != L'\0' ? XCWString(path) : configPath(L"default.xcfg");
    logMessage(LogErr,
               L"Driver '%ls' not found! Not supported in this code release! Line '%ls' (%ls) in %ls is not "
               L"loaded, nor its devices",
               type.data(), childText(element, L"name").data(), childText(element, L"id").data(),
               file.data());
}

bool isParking() {
    DriverSettings* setup = DriverSettings::getInstance();
    return setup != nullptr && setup->isParkingProduct() != 0;
}

void postEvent(SystemEvent* event) {
    try {
        XCSystemEventsServer::instance().post(event, XCWString());
    } catch (const CoreException&) {
        // No recorder (the communication system used outside the engine).
        logMessage(LogErr, L"System event %ls not recorded", event->getName());
        delete event;
    }
}

// A virtual driver whose class is not part of this build: the element is
// read but no driver is made for it.
void reportMissingVirtualDriver(const wchar_t* className, const XCWString& what) {
    logMessage(LogNotice, L"Virtual driver class '%ls' is not part of this build; '%ls' not loaded!",
               className, what.data());
}

// Whether a driver name may become part of the driver's data-file paths:
// empty, or a name that cannot lead out of the data folder (the configured
// text is checked too, since a NUL in it would cut the name short).
bool isDataFileName(const XCWString& name) {
    return name.isEmpty() || isFolderBoundName(name);
}

// Polls the driver every pollMs until done answers true, at most the wait
// limit; a wait that runs out is logged ("did not <what> in time").
bool waitForDriver(XCDriver* driver, bool (*done)(XCDriver*), const wchar_t* what, uint32_t pollMs) {
    const uint32_t begin = getTickCountMs();
    while (!done(driver)) {
        if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), begin)) >= g_waitLimitMs.load()) {
            const XCWString name = driver->getName();
            logMessage(LogErr, L"Driver '%ls' did not %ls in time!", name.data(), what);
            return false;
        }
        sleepMs(pollMs);
    }
    return true;
}

bool isStateKnown(int state) {
    return state == XCCommSystem::TICK_RUNNING || state == XCCommSystem::TICK_STOP_REQUESTED ||
           state == XCCommSystem::TICK_STOPPED;
}

} // namespace

// ------------------------------------------------------------------ entries

XCCommSystem::DriverEntry::DriverEntry(XCCommSystem* owner) : owner(owner) {}

XCCommSystem::DriverEntry::~DriverEntry() {
    if (driver != nullptr) {
        owner->removeDriver(driver, firstLevel);
        XCDriverRegistry::withdraw(driver, kWithdrawWaitMs);
        delete driver;
        driver = nullptr;
    }
    for (DriverEntry* child : children)
        delete child;
    children.clear();
}

// ------------------------------------------------------------ construction

XCCommSystem::XCCommSystem() : XCInstancePointer(this) {}

XCCommSystem::~XCCommSystem() {
    try {
        clear(true);
    } catch (...) {
        logMessage(LogErr, L"Communication system: clearing on destruction failed");
    }
    logMessage(LogAlert, L"PARANDO TELVARO");
}

void XCCommSystem::setWaitLimitMs(uint32_t ms) {
    g_waitLimitMs.store(ms);
}

int XCCommSystem::getTickState() {
    return g_tickState.load();
}

bool XCCommSystem::isStarted() const {
    return g_tickState.load() == TICK_RUNNING;
}

// ------------------------------------------------------------------- lists

bool XCCommSystem::addDriver(XCDriver* driver, bool firstLevel) {
    std::lock_guard<std::mutex> guard(m_listsMutex);
    m_fieldDrivers.push_back(driver);
    (firstLevel ? m_firstLevelDrivers : m_childDrivers).push_back(driver);
    return true;
}

bool XCCommSystem::removeDriver(XCDriver* driver, bool firstLevel) {
    // By identity: another driver that shares the id keeps its place.
    auto removeFirst = [driver](DriverList& list) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == driver) {
                list.erase(it);
                return;
            }
    };
    std::lock_guard<std::mutex> guard(m_listsMutex);
    removeFirst(m_fieldDrivers);
    removeFirst(firstLevel ? m_firstLevelDrivers : m_childDrivers);
    return true;
}

namespace {

std::vector<XCDriver*> holdEach(const XCCommSystem::DriverList& list) {
    std::vector<XCDriver*> out(list.begin(), list.end());
    for (XCDriver* driver : out)
        holdDriver(driver);
    return out;
}

} // namespace

std::vector<XCDriver*> XCCommSystem::holdParentDrivers() const {
    std::lock_guard<std::mutex> guard(m_listsMutex);
    return holdEach(m_firstLevelDrivers);
}

std::vector<XCDriver*> XCCommSystem::holdFieldDrivers() const {
    std::lock_guard<std::mutex> guard(m_listsMutex);
    return holdEach(m_fieldDrivers);
}

void XCCommSystem::appendVirtualDriver(XCDriver* driver) {
    if (driver == nullptr)
        return;
    m_virtualDrivers.push_back(driver);
    driver->registerName();
}

XCDriver* XCCommSystem::findDriverByConfig(const XmlNode* element) const {
    for (XCDriver* driver : m_firstLevelDrivers)
        if (driver->matchesConfig(element, true))
            return driver;
    return nullptr;
}

// ----------------------------------------------------------------- loading

bool XCCommSystem::entryDiffers(const DriverEntry& entry, const XmlNode& node) {
    if (entry.driver == nullptr)
        throw CoreException(0, "Unexpected situation detected!");
    if (!(childText(node, L"id") == entry.driver->getId()))
        throw CoreException(0, "Unexpected situation detected (not the same driver)!");
    if (!(XCDriver::revisionFromText(childText(node, L"revision")) == entry.driver->getRevision()))
        return true;
    // A line keeps the connection it opened with the settings it was loaded
    // with: settings edited without a new revision (another port or speed
    // written into the application) make it a changed line, closed and
    // built anew with its devices, as a restart would.
    if (entry.ownSettingsKnown && ownSettingsDigest(node) != entry.ownSettings)
        return true;
    const XmlNode* children = node.findNode(L"childDevices");
    const size_t known = entry.children.size() + entry.failedChildren.size();
    if (children == nullptr)
        return known != 0;
    if (static_cast<size_t>(children->childCount()) != known)
        return true;
    for (const DriverEntry* child : entry.children) {
        const XCWString id = child->driver->getId();
        XCWString path = concat(concat(XCWString(L"childDevice?id="), id), L"?");
        const XmlNode* element = children->findNode(path.data());
        if (element == nullptr || entryDiffers(*child, *element))
            return true;
    }
    // Children that did not load are kept as the elements they were, so an
    // unchanged configuration does not recreate their line.
    for (const std::unique_ptr<XmlDocument>& failed : entry.failedChildren) {
        const XmlNode* copy = failed->getRoot();
        bool found = false;
        for (auto it = children->childrenBegin(); it != children->childrenEnd() && !found; ++it)
            found = (*it)->equals(*copy);
        if (!found)
            return true;
    }
    for (auto it = children->childrenBegin(); it != children->childrenEnd(); ++it) {
        const XCWString id = childText(**it, L"id");
        bool owned = false;
        for (const DriverEntry* child : entry.children)
            owned = owned || child->driver->getId() == id;
        for (const std::unique_ptr<XmlDocument>& failed : entry.failedChildren)
            owned = owned || childText(*failed->getRoot(), L"id") == id;
        if (!owned)
            return true;
    }
    return false;
}

uint64_t XCCommSystem::ownSettingsDigest(const XmlNode& element) {
    // FNV-1a over the written form of each child but "childDevices", then
    // the attributes' names and values; each piece is closed by a value no
    // byte has, so that pieces cannot run into each other.
    uint64_t digest = 14695981039346656037ull;
    const auto add = [&digest](const char* bytes, int32_t length) {
        for (int32_t i = 0; i < length; ++i) {
            digest ^= static_cast<unsigned char>(bytes[i]);
            digest *= 1099511628211ull;
        }
        digest ^= 0x100u;
        digest *= 1099511628211ull;
    };
    for (auto it = element.childrenBegin(); it != element.childrenEnd(); ++it) {
        if ((*it)->getName().equals(L"childDevices"))
            continue;
        XCString text;
        (*it)->writeTo(text);
        add(text.data(), text.length());
    }
    for (auto it = element.attributesBegin(); it != element.attributesEnd(); ++it) {
        XCString text;
        text.assignFromWide(it->first);
        add(text.data(), text.length());
        text.assignFromWide(it->second);
        add(text.data(), text.length());
    }
    return digest;
}

void XCCommSystem::sayDevicesEditedInPlace(const DriverEntry& entry, const XmlNode& element) {
    const XmlNode* children = element.findNode(L"childDevices");
    if (children == nullptr || entry.driver == nullptr)
        return;
    for (const DriverEntry* child : entry.children) {
        if (child->driver == nullptr)
            continue;
        const XCWString id = child->driver->getId();
        XCWString path = concat(concat(XCWString(L"childDevice?id="), id), L"?");
        const XmlNode* edited = children->findNode(path.data());
        if (edited == nullptr)
            continue;
        if (child->loadedSettingsKnown && ownSettingsDigest(*edited) != child->loadedSettings) {
            const XmlDocument* document = element.getDocument();
            const wchar_t* from = document != nullptr ? document->getPath() : nullptr;
            const XCWString file =
                from != nullptr && *from != L'\0' ? XCWString(from) : configPath(L"default.xcfg");
            const XCWString name = child->driver->getName();
            const XCWString line = entry.driver->getName();
            logMessage(
                LogWarning,
                L"Device '%ls' (%ls) of line '%ls' in %ls was edited without a new revision: the reload "
                L"keeps it as it was loaded; a new <revision> of the device, or a restart, loads the edit",
                name.data(), id.data(), line.data(), file.data());
        }
        sayDevicesEditedInPlace(*child, *edited);
    }
}

void XCCommSystem::loadCommSystem(const XmlNode* node) {
    auto next = node != nullptr ? node->childrenBegin() : XmlNode::ConstChildIterator();
    loadCommSystem([node, next](size_t, XmlDocument&) mutable -> const XmlNode* {
        if (node == nullptr || next == node->childrenEnd())
            return nullptr;
        return *next++;
    });
}

void XCCommSystem::loadCommSystem(const DeviceElements& elements) {
    // 1. Entries whose device element is gone or changed. Each element is
    // compared as a copy: drivers' threads may edit the application while
    // it is reloaded.
    const DriverSettings* settings = DriverSettings::getInstance();
    std::vector<DriverEntry*> removed;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        DriverEntry* entry = it->second;
        XmlDocument copy;
        const XmlNode* device = settings != nullptr && settings->copyDeviceNode(entry->driver->getId(), copy)
                                    ? copy.getRoot()
                                    : nullptr;
        bool stale = device == nullptr;
        if (!stale && !(childText(*device, L"id") == entry->driver->getId())) {
            // Found by name: the device of this id is gone, and another one
            // carries its id as name.
            stale = true;
        }
        if (!stale)
            stale = entryDiffers(*entry, *device);
        if (stale) {
            removed.push_back(entry);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }

    // 2. Stop them all, then wait for each and destroy it.
    for (DriverEntry* entry : removed)
        entry->driver->stop();
    for (DriverEntry* entry : removed)
        waitStopped(entry->driver);
    for (DriverEntry* entry : removed)
        destroyWhenStopped(entry);

    // 3. New drivers; a running driver whose id is present stays untouched.
    // Each element's copy (when the source copies) is freed before the next
    // one is made.
    for (size_t index = 0;; ++index) {
        XmlDocument scratch;
        const XmlNode* element = elements(index, scratch);
        if (element == nullptr)
            break;
        if (element->findNode(L"id") == nullptr)
            continue;
        const std::wstring id = textOf(childText(*element, L"id"));
        const auto kept = m_entries.find(id);
        if (kept != m_entries.end()) {
            sayRefusalsAgain(*kept->second);
            sayDevicesEditedInPlace(*kept->second, *element);
            continue;
        }
        std::unique_ptr<DriverEntry> entry(new DriverEntry(this));
        if (loadDriver(entry.get(), element, nullptr))
            m_entries[id] = entry.release();
    }

    // 4. The system variables: one driver for the life of the list.
    for (XCDriver* driver : m_virtualDrivers)
        if (XCWString(driver->getType()) == XCWString(L"R$SYS"))
            return;
    const VirtualDriverMakers& makers = virtualDriverMakers();
    if (makers.systemVariables == nullptr) {
        reportMissingVirtualDriver(L"XCDriverVirtualSystemVariables", XCWString(L"R$SYS"));
        return;
    }
    appendVirtualDriver(makers.systemVariables());
}

bool XCCommSystem::loadDriver(DriverEntry* entry, const XmlNode* element, const XCDriver* line) {
    if (entry->driver != nullptr)
        throw CoreException(0, "Unexpected situation detected!");
    const bool firstLevel = line == nullptr;
    const XCWString type = childText(*element, L"driver");
    XCDriver* driver = nullptr;
    bool loaded = false;
    {
        // The driver's variables, made by its constructor and its
        // configuration, lie together in the order they were made: the
        // order its polls read them.
        XCVSBlockPool::Scope pooled;
        // A model no registration names is told here, once, with its
        // element and file; the type table and the factory would give two
        // lines that name neither.
        if (firstLevel && !isRegisteredModel(type.data())) {
            nameLineWithoutModel(*element, type);
            return false;
        }
        driver = firstLevel ? createOtherDriver(type.data(), true) : createDeviceDriver(type.data(), false);
        if (driver == nullptr) {
            if (!firstLevel) {
                sayRefusal(*entry, LogAlert, deviceWithoutDriverLine(*element, type, *line));
                entry->refusalNamed = true;
            }
            return false;
        }
        entry->driver = driver;
        entry->firstLevel = firstLevel;
        // Taken before the driver reads it: what a later reload compares
        // with is the element as the application held it.
        const uint64_t loadedSettings = ownSettingsDigest(*element);
        if (firstLevel) {
            entry->ownSettings = loadedSettings;
            entry->ownSettingsKnown = true;
        }
        entry->loadedSettings = loadedSettings;
        entry->loadedSettingsKnown = true;

        // A configuration a driver refuses by an exception fails that
        // driver alone; the rest of the application still loads.
        try {
            loaded = driver->loadConfig(element) != 0;
        } catch (const CoreException& e) {
            sayRefusal(*entry, LogErr,
                       concat(XCWString(L"Driver configuration refused: "), wideText(e.getMessage())));
        } catch (const std::exception& e) {
            sayRefusal(*entry, LogErr,
                       concat(XCWString(L"Driver configuration refused: "), wideText(e.what())));
        }
    }
    const XCWString name = driver->getName();
    if (!loaded) {
        sayRefusal(*entry, LogErr,
                   concat(concat(XCWString(L"Couldn't load driver '"), name), L"'s configuration!"));
    } else if (!isDataFileName(name) || !isDataFileName(childText(*element, L"name"))) {
        sayRefusal(*entry, LogErr,
                   concat(concat(XCWString(L"Driver '"), name),
                          L"' refused: its name may not hold '/', '\\', '..' or control characters!"));
        loaded = false;
    }
    if (!loaded) {
        entry->driver = nullptr;
        delete driver;
        return false;
    }
    driver->registerName();
    if (!firstLevel) {
        addDriver(driver, false);
    } else {
        std::lock_guard<std::mutex> guard(m_listsMutex);
        m_fieldDrivers.push_back(driver);
    }
    // A first-level driver joins its list once its children are attached,
    // so that a request's copy of that list (holdParentDrivers) never meets
    // a line whose children are still being added.
    struct ListWhenDone {
        XCCommSystem* owner;
        XCDriver* driver;
        bool firstLevel;
        ~ListWhenDone() {
            if (!firstLevel)
                return;
            std::lock_guard<std::mutex> guard(owner->m_listsMutex);
            owner->m_firstLevelDrivers.push_back(driver);
        }
    } listWhenDone{this, driver, firstLevel};

    const XmlNode* children = element->findNode(L"childDevices");
    if (children == nullptr)
        return true;
    for (auto it = children->childrenBegin(); it != children->childrenEnd(); ++it) {
        std::unique_ptr<DriverEntry> child(new DriverEntry(this));
        if (loadDriver(child.get(), *it, driver)) {
            entry->children.push_back(child.get());
            driver->addChild(child.release()->driver);
            continue;
        }
        // A device without a driver has named itself with this line.
        entry->failedChildLines.insert(entry->failedChildLines.end(), child->refusalLines.begin(),
                                       child->refusalLines.end());
        if (!child->refusalNamed) {
            const XCWString said =
                concat(concat(XCWString(L"Couldn't load driver '"), name), L"'s child configuration!");
            logMessage(LogErr, L"%ls", said.data());
            entry->failedChildLines.emplace_back(LogErr, said);
        }
        std::unique_ptr<XmlDocument> copy(new XmlDocument());
        copy->createRoot(L"childDevice")->copyFrom(**it);
        entry->failedChildren.push_back(std::move(copy));
    }
    return true;
}

// ---------------------------------------------------------- other loaders

namespace {

// The files of the virtual drivers in the configuration folder.
const wchar_t kCalculatedVariablesFile[] = L"default.xcal";
const wchar_t kZonesFile[] = L"zones.xcfg";

// The discriminator files ("*.xdct") of the configuration folder, in the
// order the folder lists them.
std::vector<XCWString> discriminatorFiles() {
    std::vector<XCWString> files;
    XCFileFind find;
    if (!find.findFile(configPath(L"*.xdct")))
        return files;
    bool more;
    do {
        more = find.findNextFile();
        if (find.isDots() || find.isDirectory())
            continue;
        files.push_back(find.getFilePath());
    } while (more);
    return files;
}

// A file that is present but cannot be read or parsed loads nothing and is
// left as it is; one line names it and says why. True when it is so.
bool refusedUnusable(const XCWString& path, const wchar_t* what) {
    const XCString refusal = unusableFileReason(path);
    if (refusal.isEmpty())
        return false;
    logMessage(LogErr, L"%ls not loaded, the file is kept: %s", what, refusal.data());
    return true;
}

} // namespace

XCString XCCommSystem::virtualDriverFilesRefusal() {
    for (const wchar_t* file : {kCalculatedVariablesFile, kZonesFile}) {
        const XCString refusal = unusableFileReason(configPath(file));
        if (!refusal.isEmpty())
            return refusal;
    }
    for (const XCWString& path : discriminatorFiles()) {
        const XCString refusal = unusableFileReason(path);
        if (!refusal.isEmpty())
            return refusal;
    }
    return XCString();
}

XCCommSystem::LoadedVirtualDrivers XCCommSystem::loadedVirtualDrivers() const {
    return m_loaded;
}

void XCCommSystem::loadParking() {
    DriverSettings* setup = DriverSettings::getInstance();
    if (setup == nullptr || !setup->isParkingProduct())
        return;
    XmlDocument document;
    const XCWString path = configPath(L"default.xpark");
    if (!document.load(path.data()) || document.getRoot() == nullptr)
        return;
    const XmlNode* root = document.getRoot();
    DriverSettings::ParkingSettings settings = setup->getParkingSettings();
    settings.discardOccupLowerThan = root->getChildInt(L"filters/discardOccupLowerThan", -1);
    auto flag = [](const XmlNode* node, const wchar_t* name) { return node->childTextEquals(name, L"T"); };
    auto text = [](const XmlNode* node, const wchar_t* name) { return childText(*node, name); };

    const XmlNode* error = root->findNode(L"events/eventError");
    settings.errorPresent = error != nullptr;
    if (error != nullptr) {
        settings.errorDescription = text(error, L"description");
        settings.errorNotify = flag(error, L"notify");
        settings.errorRecord = flag(error, L"record");
        settings.errorDelay = error->getChildInt(L"delayToActivate", 0);
    }
    const XmlNode* time = root->findNode(L"events/eventTime");
    settings.timePresent = time != nullptr;
    if (time != nullptr) {
        settings.timeDescription = text(time, L"description");
        settings.timeNotify = flag(time, L"notify");
        settings.timeRecord = flag(time, L"record");
        settings.timeSeconds = time->getChildInt(L"time", 0);
    }
    const XmlNode* steal = root->findNode(L"events/eventSteal");
    settings.stealPresent = steal != nullptr;
    if (steal != nullptr) {
        settings.stealDescription = text(steal, L"description");
        settings.stealRecord = flag(steal, L"record");
        settings.stealNotify = flag(steal, L"notify");
        settings.stealScreen = flag(steal, L"screen");
    }
    const XmlNode* reserve = root->findNode(L"events/eventReserve");
    settings.reservePresent = reserve != nullptr;
    if (reserve != nullptr)
        settings.reserveRecord = flag(reserve, L"record");
    setup->setParkingSettings(settings);
}

void XCCommSystem::createEventsDriver() {
    const VirtualDriverMakers& makers = virtualDriverMakers();
    if (makers.eventsVariables == nullptr)
        return;
    std::vector<XCDriver*> drivers;
    try {
        makers.eventsVariables(drivers);
    } catch (const std::exception& e) {
        logMessage(LogErr, L"Events variables: %s", e.what());
    }
    for (XCDriver* driver : drivers)
        appendVirtualDriver(driver);
}

void XCCommSystem::loadZones() {
    XmlDocument document;
    const XCWString path = configPath(kZonesFile);
    m_loaded.zones = 0;
    // A file that is present but cannot be read is the user's zones, not a
    // missing file: it is kept as it is (no zone is loaded until it is
    // mended) instead of being replaced by an empty list.
    if (refusedUnusable(path, L"Zones"))
        return;
    if (!document.load(path.data()) || document.getRoot() == nullptr) {
        document.setPath(path.data());
        document.createRoot(L"zones");
        if (!document.save())
            logMessage(LogErr, L"Couldn't save '%ls'!", path.data());
    }
    // Zones come after every other driver, so that their members exist.
    const XmlNode* root = document.getRoot();
    const VirtualDriverMakers& makers = virtualDriverMakers();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if (!((*it)->getName() == XCWString(L"zone")))
            continue;
        XCDriver* zone = nullptr;
        bool created = makers.zone != nullptr;
        try {
            if (created)
                zone = makers.zone(**it);
        } catch (const CoreException& e) {
            logMessage(LogErr, L"Zone refused: %s", e.getMessage() ? e.getMessage() : "");
            created = false;
        } catch (const std::exception& e) {
            logMessage(LogErr, L"Zone refused: %s", e.what());
            created = false;
        }
        if (!created)
            logMessage(LogErr, L"Couldn't create XCDriverVirtualZone object!");
        // A refused zone (no members list, an unusable id) is left out.
        if (zone != nullptr)
            ++m_loaded.zones;
        appendVirtualDriver(zone);
    }
}

void XCCommSystem::loadDiscriminators() {
    m_loaded.discriminators = 0;
    for (const XCWString& path : discriminatorFiles()) {
        if (refusedUnusable(path, L"Discriminator"))
            continue;
        XmlDocument document;
        if (!document.load(path.data()) || document.getRoot() == nullptr) {
            // Gone since it was listed.
            continue;
        }
        const VirtualDriverMakers& makers = virtualDriverMakers();
        if (makers.discriminator == nullptr) {
            reportMissingVirtualDriver(L"XCDriverVirtualDiscriminator", path);
            continue;
        }
        XCDriver* driver = makers.discriminator(*document.getRoot());
        if (driver == nullptr) {
            logMessage(LogErr, L"Discriminator '%ls' lacks its sections; skipped!", path.data());
            continue;
        }
        ++m_loaded.discriminators;
        appendVirtualDriver(driver);
    }
}

void XCCommSystem::loadCalculatedVariables() {
    XmlDocument document;
    const XCWString path = configPath(kCalculatedVariablesFile);
    m_loaded.calculatedVariablesGroups = 0;
    // A file that cannot be read loads no group; nothing writes over it.
    if (refusedUnusable(path, L"Calculated variables groups"))
        return;
    if (!document.load(path.data()) || document.getRoot() == nullptr)
        return;
    const XmlNode* root = document.getRoot();
    const VirtualDriverMakers& makers = virtualDriverMakers();
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if (!((*it)->getName() == XCWString(L"variablesGroup")))
            continue;
        const XCWString name = childText(**it, L"name");
        if (makers.calculatedVariablesGroup == nullptr) {
            reportMissingVirtualDriver(L"XCDriverVirtualCalculatedVariables", name);
            continue;
        }
        XCDriver* driver = makers.calculatedVariablesGroup(**it);
        if (driver == nullptr) {
            logMessage(LogErr, L"Calculated variables group '%ls' not loaded!", name.data());
            continue;
        }
        ++m_loaded.calculatedVariablesGroups;
        appendVirtualDriver(driver);
    }
}

// -------------------------------------------------------------- start, stop

bool XCCommSystem::waitStarted(XCDriver* driver) {
    return waitForDriver(
        driver, [](XCDriver* d) { return d->isStarted(); }, L"start", 1);
}

bool XCCommSystem::waitStopped(XCDriver* driver) {
    return waitForDriver(
        driver, [](XCDriver* d) { return d->isStopped(); }, L"stop", 10);
}

void XCCommSystem::startFirstLevelDrivers() {
    const int link = static_cast<int>(m_firstLevelDrivers.size()) / 100 + 1;
    for (XCDriver* driver : m_firstLevelDrivers) {
        driver->attachEngineLink(link, 500);
        driver->start();
    }
}

void XCCommSystem::startVirtualDrivers(VirtualGroup group) {
    std::vector<XCDriver*> started;
    for (XCDriver* driver : m_virtualDrivers) {
        const bool counter = XCWString(driver->getType()) == XCWString(kParkingCounterType);
        if ((group == PARKING_COUNTERS && !counter) || (group == OTHER_VIRTUAL && counter))
            continue;
        driver->start();
        started.push_back(driver);
    }
    for (XCDriver* driver : started)
        waitStarted(driver);
}

void XCCommSystem::start() {
    CSyncLock lock(&m_startStopMutex);
    if (!lock.lock(kStartStopLockMs)) {
        logMessage(LogErr, L"Communication system: start abandoned, a start or stop did not end in time!");
        return;
    }
    postEvent(new SystemEventCommunicationStart());
    if (isParking()) {
        startVirtualDrivers(PARKING_COUNTERS);
        startFirstLevelDrivers();
        startVirtualDrivers(OTHER_VIRTUAL);
    } else {
        startFirstLevelDrivers();
        startVirtualDrivers(ALL_VIRTUAL);
    }
    if (g_tickState.load() != TICK_STOPPED) {
        logMessage(LogErr, L"Communication system: the tick thread still runs; no second one is started!");
        return;
    }
    g_tickState.store(TICK_RUNNING);
    if (!m_tickThread.start(&XCCommSystem::tickRoutine, this)) {
        logMessage(LogErr, L"Communication system: the tick thread could not be started!");
        g_tickState.store(TICK_STOPPED);
    }
}

void* XCCommSystem::tickRoutine(void* self) {
    try {
        static_cast<XCCommSystem*>(self)->runTicks();
    } catch (const std::exception& e) {
        logMessage(LogErr, L"Communication system: tick thread ended by an exception: %s", e.what());
    } catch (...) {
        logMessage(LogErr, L"Communication system: tick thread ended by an exception");
    }
    g_tickState.store(TICK_STOPPED);
    return nullptr;
}

void XCCommSystem::runTicks() {
    // The first tick a full second after the start at the least, as the
    // devices' first turns expect.
    uint64_t next = wholeSecondAfterUs(1000);
    while (g_tickState.load() == TICK_RUNNING) {
        // One wake-up a second, at the whole second of the monotonic clock
        // that the daemon's other periodic workers wake at too; a stop
        // request ends the wait at once.
        if (XCClock::monotonicUs() < next) {
            std::unique_lock<std::mutex> lock(g_tickWakeMutex);
            g_tickWake.wait_until(lock, steadyMomentUs(next),
                                  [] { return g_tickState.load() != TICK_RUNNING; });
            continue;
        }
        next = wholeSecondAfterUs(1);
        XCDateTime time;
        time.setToNowUtc();
        for (const DriverList* list : {&m_firstLevelDrivers, &m_virtualDrivers}) {
            for (XCDriver* driver : *list) {
                // One failing driver neither ends the ticks nor costs the
                // others theirs.
                try {
                    driver->onSecondTick(time);
                } catch (const std::exception& e) {
                    const XCWString name = driver->getName();
                    logMessage(LogErr, L"Driver '%ls': second tick failed: %s", name.data(), e.what());
                } catch (...) {
                    const XCWString name = driver->getName();
                    logMessage(LogErr, L"Driver '%ls': second tick failed", name.data());
                }
            }
        }
    }
}

void XCCommSystem::stopFirstLevelDrivers() {
    for (XCDriver* driver : m_firstLevelDrivers)
        driver->stop();
    for (XCDriver* driver : m_firstLevelDrivers)
        waitStopped(driver);
}

void XCCommSystem::stop(bool stopLines) {
    CSyncLock lock(&m_startStopMutex);
    if (!lock.lock(kStartStopLockMs)) {
        logMessage(LogErr, L"Communication system: stop abandoned, a start or stop did not end in time!");
        return;
    }
    int state = g_tickState.load();
    if (!isStateKnown(state))
        return;
    if (state == TICK_STOPPED) {
        // The tick and the virtual drivers stopped before, the lines kept
        // running (a reload); a stop of the lines now still stops them, or
        // their polling threads would outlive the drivers at shutdown.
        if (stopLines || isParking())
            stopFirstLevelDrivers();
        return;
    }
    if (state == TICK_RUNNING && g_tickState.compare_exchange_strong(state, TICK_STOP_REQUESTED))
        wakeTickThread();
    bool tickEnded = true;
    const uint32_t begin = getTickCountMs();
    while (g_tickState.load() != TICK_STOPPED) {
        if (static_cast<uint32_t>(tickDiffMs(getTickCountMs(), begin)) >= g_waitLimitMs.load()) {
            logMessage(LogErr, L"Communication system: the tick thread did not end in time!");
            tickEnded = false;
            break;
        }
        sleepMs(1);
    }
    if (tickEnded)
        m_tickThread.join();

    std::vector<XCDriver*> stopping;
    for (XCDriver* driver : m_virtualDrivers) {
        driver->stop();
        stopping.push_back(driver);
    }
    for (XCDriver* driver : stopping)
        waitStopped(driver);
    if (stopLines || isParking())
        stopFirstLevelDrivers();
    postEvent(new SystemEventCommunicationStop());
    // A tick thread that is still inside a driver keeps the state at "stop
    // requested", so nothing is freed under it.
    if (tickEnded)
        g_tickState.store(TICK_STOPPED);
}

// ------------------------------------------------------------------- clear

namespace {
// Joins the threads of the entry's drivers that did not stop in time.
void joinEntry(XCCommSystem::DriverEntry* entry) {
    for (XCCommSystem::DriverEntry* child : entry->children)
        joinEntry(child);
    if (entry->driver != nullptr && !entry->driver->isStopped())
        entry->driver->joinStop();
}
} // namespace

bool XCCommSystem::entryStopped(const DriverEntry* entry) {
    if (entry->driver != nullptr && !entry->driver->isStopped())
        return false;
    for (const DriverEntry* child : entry->children)
        if (!entryStopped(child))
            return false;
    return true;
}

void XCCommSystem::destroyWhenStopped(DriverEntry* entry) {
    if (!entryStopped(entry))
        joinEntry(entry);
    if (entryStopped(entry)) {
        delete entry;
        return;
    }
    const XCWString name = entry->driver->getName();
    logMessage(LogErr, L"Driver '%ls' still runs; it is left in place and not deleted!", name.data());
}

void XCCommSystem::destroyAllEntries() {
    for (auto& item : m_entries)
        destroyWhenStopped(item.second);
    m_entries.clear();
    m_fieldDrivers.clear();
    m_firstLevelDrivers.clear();
    m_childDrivers.clear();
}

void XCCommSystem::clear(bool all) {
    stop(all);
    if (g_tickState.load() != TICK_STOPPED) {
        logMessage(LogErr, L"Communication system: the tick thread still runs; no driver is deleted!");
        return;
    }
    for (XCDriver* driver : m_virtualDrivers) {
        if (driver->isStopped() || driver->joinStop()) {
            XCDriverRegistry::withdraw(driver, kWithdrawWaitMs);
            delete driver;
            continue;
        }
        const XCWString name = driver->getName();
        logMessage(LogErr, L"Driver '%ls' still runs; it is left in place and not deleted!", name.data());
    }
    if (all || isParking())
        destroyAllEntries();
    m_virtualDrivers.clear();
    m_loaded = LoadedVirtualDrivers();
}
