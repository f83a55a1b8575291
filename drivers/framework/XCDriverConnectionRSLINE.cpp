/*
 * Runs a serial line whose bus also carries modules at stations 2 to 9, and keeps a module file in
 * step with what answers. Loading, or the polling thread while unconfigured, discovers the
 * modules, compares them with the file by station, then loads, rewrites or retires entries.
 * Polling then interleaves the line's children with the modules. Lookups by name or handle try the
 * modules first and fall back to the base line. The module list is guarded by m_modulesMutex, a
 * non-recursive mutex, so it must be released before calling a method that locks it.
 */
#include "drivers/framework/XCDriverConnectionRSLINE.h"

#include <cstdlib>
#include <cwchar>
#include <string>

#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/DriverSettings.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/framework/ModelRegistry.h"
#include "drivers/framework/XCDriverConnectionGRS.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "drivers/framework/XCDriverRSLineModuleFactory.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/FileSystemCalls.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/XCFileFind.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/FileLookup.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

using Domain::CoreExceptionNS::CoreException;

namespace {

// The masks below use bit (station - 2), so stations 2 to 9 take bits 0 to 7. Arrays indexed by
// station have kLastStation + 1 = 10 elements, with 0 and 1 unused.
const int kFirstStation = 2;
const int kLastStation = 9;
const int kCodeRegister = 61450;

// Empty when there is no settings instance; configureModules() takes an empty folder as "keep no
// module file". File names are appended without a separator, so the configured path has to end
// with one.
XCWString cfgFolder() {
    DriverSettings* settings = DriverSettings::getInstance();
    return settings != nullptr ? settings->getCfgPath() : XCWString(L"");
}

XCWString dataFolder() {
    DriverSettings* settings = DriverSettings::getInstance();
    return settings != nullptr ? settings->getDataPath() : XCWString(L"");
}

// Without settings this is false, so retired data files are renamed rather than deleted.
bool isLocalVariant() {
    DriverSettings* settings = DriverSettings::getInstance();
    return settings != nullptr && settings->isLocalProduct();
}

std::wstring wide(const XCWString& text) {
    return std::wstring(text.data(), static_cast<size_t>(text.length()));
}

// The plain files of a folder.
std::vector<std::wstring> filesOf(const std::wstring& folder) {
    return findPlainFileNames(folder);
}

bool startsWith(const std::wstring& text, const std::wstring& head) {
    return text.compare(0, head.size(), head) == 0;
}

// Moves a retired data file out of the way: deleted in the local variant,
// otherwise renamed "__delNN__<name>" with the first free NN (the 99th is
// replaced when all are taken).
void retireFile(const std::wstring& folder, const std::wstring& name, bool local) {
    const std::wstring path = folder + L"/" + name;
    if (local) {
        removeFileW(XCWString(path.c_str()));
        return;
    }
    if (!retireDataFile(folder, name))
        logMessage(LogErr, L"Couldn't move away data file '%ls'!", path.c_str());
}

// A missing "stNum" reads as 0, which lies outside 2 to 9 and is therefore refused by the range
// checks.
int stationOf(const XmlNode* element) {
    return element->getChildInt(L"stNum", 0);
}

void throwOutOfRange(int station) {
    char text[96];
    std::snprintf(text, sizeof text, "Module station %d of the module file is outside 2 to 9!", station);
    throw CoreException(0, text);
}

} // namespace

// Starts unconfigured, so the first poll cycle runs the discovery unless loadConfig() has already
// succeeded with it. 900 seconds is the same default savePeriodOf() uses for an element without
// the key.
XCDriverConnectionRSLINE::XCDriverConnectionRSLINE(XCDriverConnectionGenericBase* inner)
    : XCDriverConnectionBase(inner != nullptr ? inner : new XCDriverConnectionGRS()), m_configured(false),
      m_savePeriodSeconds(900) {}

XCDriverConnectionRSLINE::~XCDriverConnectionRSLINE() = default;

// Clamps the period to 10 to 3600 seconds: "5" gives 10 and "7200" gives 3600. Text that is not a
// number parses as 0 and so also ends up as 10, not as the default of 900.
int XCDriverConnectionRSLINE::savePeriodOf(const XmlNode* element) {
    XCString text;
    element->getChildTextUtf8(text, L"savePeriod", "900");
    const long seconds = std::strtol(text.data(), nullptr, 10);
    if (seconds < 10)
        return 10;
    if (seconds >= 3600)
        return 3600;
    return static_cast<int>(seconds);
}

// Returns 0 when the element is null or the base refuses it, and throws when the cadence is
// missing. A failed module setup does not fail the load: the result is still 1, with m_configured
// left false so that pollCycle() repeats the setup.
int XCDriverConnectionRSLINE::loadConfig(const XmlNode* element) {
    m_configured.store(false);
    if (element == nullptr)
        return 0;
    // Stored before the modules are configured, because configureModules() compares this period
    // with the one in the module file.
    m_savePeriodSeconds.store(savePeriodOf(element));
    if (!XCDriverConnectionBase::loadConfig(element))
        return 0;
    const XmlNode* cadence = element->findNode(L"cadence");
    if (cadence == nullptr)
        throw CoreException(3, "Not found node in configuration!");
    // A private copy is kept because saveConfig() has to write the cadence back after the caller's
    // element may be gone.
    m_cadence.reset(new XmlDocument());
    m_cadence->createRoot(L"cadence")->copyFrom(*cadence);
    // The minimum is a floor and also the fallback. With minimum 20, an enabled value of 50 sets
    // 50, an enabled value of 10 sets 20, and anything but "T" in "enabled" sets 20 whatever the
    // value is.
    const int minimum = cadence->getChildInt(L"minimum_value", 0);
    const int value = cadence->getChildInt(L"value", 0);
    if (!cadence->childTextEquals(L"enabled", L"T") || value < minimum)
        setInnerCadence(true, minimum);
    else
        setInnerCadence(true, value);
    try {
        configureModules();
    } catch (const CoreException& e) {
        // Reported here; the polling thread tries again on its first cycle.
        const XCWString name = getName();
        logMessage(LogErr, L"Line connection '%ls': %s", name.data(), e.getMessage() ? e.getMessage() : "");
        m_configured.store(false);
    }
    return 1;
}

// The first child's type decides the file name. Null, also returned for a line without children,
// makes configureModules() build the name from the line id instead.
const char* XCDriverConnectionRSLINE::hostModuleFile() const {
    return m_children.empty() ? nullptr : moduleLineFileOfHost(m_children.front()->getType());
}

// Returns a copy taken under the lock, since configureModules() can assign the path from the
// polling thread. It is empty until a configuration run has got as far as building it.
XCWString XCDriverConnectionRSLINE::getModuleConfigPath() const {
    std::lock_guard<std::mutex> guard(m_modulesMutex);
    return m_moduleConfigPath;
}

size_t XCDriverConnectionRSLINE::getModuleCount() const {
    std::lock_guard<std::mutex> guard(m_modulesMutex);
    return m_modules.size();
}

// Asks the stations in ascending order and stops at the first that does not answer, so modules
// must be numbered without gaps: with 2, 3 and 5 on the bus, 5 is not found. A station that
// answers but yields no driver is skipped and the search goes on. The line must be open, and a
// stop request ends the search early with what was found so far.
std::vector<std::unique_ptr<XCDriverRSLineModule>> XCDriverConnectionRSLINE::discoverModules() {
    std::vector<std::unique_ptr<XCDriverRSLineModule>> found;
    XCModBusTransaction transaction(40, 0);
    for (int station = kFirstStation; station <= kLastStation; ++station) {
        if (m_lineState.load() == STOP_REQUESTED)
            break;
        logMessage(LogEmerg, L"Looking for Line module %d...", station);
        if (!readRegistersWithRetry(transaction, this, station, kCodeRegister, 2, 3, 3)) {
            logMessage(LogAlert, L"No Line module is answering (stNum=%d). Aborting/finishing discovery...",
                       station);
            break;
        }
        // The code spans two registers, high word first. Register values 1 and 515 give (1 << 16)
        // | 515 = 66051. The casts to unsigned keep the shift defined when the top bit is set.
        const int32_t code =
            static_cast<int32_t>((static_cast<uint32_t>(transaction.getRegister(kCodeRegister)) << 16) |
                                 static_cast<uint32_t>(transaction.getRegister(kCodeRegister + 1)));
        const XCWString model = getModuleModelName(code);
        XCDriverRSLineModule* module = nullptr;
        try {
            module = XCDriverRSLineModuleFactory::getInstance().create(station, code);
        } catch (const CoreException& e) {
            // A module whose driver cannot be made (its description missing
            // or refused) stays out; the stations after it are still looked
            // for.
            logMessage(LogErr, L"Line module %d with id '%ls' not created: %s", station, model.data(),
                       e.getMessage() ? e.getMessage() : "");
            continue;
        }
        // The factory hands over a raw pointer; from here the vector owns the module. A null
        // result means the code is not known, which is logged but does not end the discovery.
        if (module != nullptr) {
            found.emplace_back(module);
            logMessage(LogEmerg, L"Detected Line module %d with id '%ls' and added...", station,
                       model.data());
        } else {
            logMessage(LogErr, L"Detected Line module %d with id '%ls' but not recognized! Continuing...",
                       station, model.data());
        }
    }
    return found;
}

// Finds the modules on the bus and reconciles them with the module file. The line is opened just
// for the discovery and is closed again on return, so the caller has to reopen it for polling.
// Several paths return without setting m_configured (line not open, no configuration folder, no
// module answering), which makes pollCycle() come back here.
void XCDriverConnectionRSLINE::configureModules() {
    open();
    if (!isOpen()) {
        close();
        return;
    }
    std::vector<std::unique_ptr<XCDriverRSLineModule>> found = discoverModules();
    close();

    // Without a configuration folder there is no module file to keep.
    if (cfgFolder().isEmpty())
        return;
    // The id may become part of a file name below, so one that could lead out of the configuration
    // folder is refused before any path is built.
    const XCWString id = getId();
    if (!isFolderBoundName(id))
        throw CoreException(0, "The line id may not hold '/', '\\', '..' or control characters!");
    // A host type with its own file name uses that name. Otherwise the id is used: a line with id
    // "L1" gets "L1_lineConn.xcfg" in the configuration folder.
    XCWString path = cfgFolder();
    const char* hostFile = hostModuleFile();
    path = concat(path, hostFile != nullptr ? XCWString(hostFile) : concat(id, L"_lineConn"));
    path = concat(path, L".xcfg");
    {
        std::lock_guard<std::mutex> guard(m_modulesMutex);
        m_moduleConfigPath = path;
    }
    if (m_children.empty())
        throw CoreException(3, "Driver list size of Line Connection is empty!");
    // The prefix is handed to modules whose entries are written anew. It stays empty when a host
    // file name is in use and the first child has the same id as the line itself.
    XCWString prefix = m_children.front()->getName();
    if (hostFile != nullptr && m_children.front()->getId() == id)
        prefix = XCWString(L"");

    XmlDocument document;
    // A missing or unreadable file is replaced in memory by an empty root; the path is set so that
    // a later save knows its target.
    if (!document.load(path.data()) || document.getRoot() == nullptr) {
        document.setPath(path.data());
        document.createRoot(L"busLineConfig");
    }
    // Checked before anything is changed, because the station numbers of these entries index the
    // ten-element arrays further down. An entry without "stNum" counts as station 0 and throws
    // here too.
    const XmlNode* modules = document.findNode(L"modules");
    if (modules != nullptr)
        for (auto it = modules->childrenBegin(); it != modules->childrenEnd(); ++it) {
            const int station = stationOf(*it);
            if (station < kFirstStation || station > kLastStation)
                throwOutOfRange(station);
        }

    // A bus on which no module answers changes nothing: the module file and
    // the modules' data files stay, and the next cycle looks again.
    if (found.empty()) {
        logMessage(LogErr, L"Line connection: no module answered; the module configuration is kept.");
        return;
    }
    // Set before the comparison, which may still throw; loadConfig() sets it back to false in that
    // case.
    m_configured.store(true);
    {
        // The previous modules are destroyed by this assignment, so raw pointers from an earlier
        // copyModuleList() or moduleOfHandle() are no longer valid afterwards. The kept silent
        // entries go too and are rebuilt below from the file.
        std::lock_guard<std::mutex> guard(m_modulesMutex);
        m_modules = std::move(found);
        m_silent.reset();
    }

    // No "modules" element yet: mask 0 keeps nothing, so the modules found are written as new.
    if (modules == nullptr) {
        resetModuleConfiguration(document, prefix, 0);
        return;
    }
    // The current period is also the default of the lookup, so a file without the key counts as
    // unchanged. With a different period the old entries are not reused at all.
    if (document.getRoot()->getChildInt(L"modules/module/savePeriod", m_savePeriodSeconds.load()) !=
        m_savePeriodSeconds.load()) {
        // The data files must be retired before the elements are removed, because their names are
        // read from those elements. The mask -1 means that no station is skipped.
        retireModuleFiles(document.getRoot(), -1);
        document.getRoot()->removeChildren(L"modules");
        resetModuleConfiguration(document, prefix, 0);
        return;
    }

    // Compare bus and file station by station.
    XCDriverRSLineModule* atStation[kLastStation + 1] = {};
    for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules)
        atStation[module->getStationNumber()] = module.get();
    // If a station appears twice in the file, the first entry wins.
    const XmlNode* entryAt[kLastStation + 1] = {};
    for (auto it = modules->childrenBegin(); it != modules->childrenEnd(); ++it)
        if (entryAt[stationOf(*it)] == nullptr)
            entryAt[stationOf(*it)] = *it;
    int keepMask = 0;
    bool same = true;
    bool ended = false;
    int silentMask = 0;
    int retiredMask = 0;
    // Sorts the stations into masks. Say the file lists 2, 3 and 4 and the bus answers at 2 with
    // the same model and at 3 with another: keepMask becomes 1 (bit 0), silentMask becomes 4 (bit
    // 2), and same turns false. Station 3 is in neither mask, so its files are retired and its
    // entry is written anew.
    for (int station = kFirstStation; station <= kLastStation; ++station) {
        XCDriverRSLineModule* module = atStation[station];
        const XmlNode* entry = entryAt[station];
        const int bit = 1 << (station - kFirstStation);
        // After the first station that is absent from both sides, differences no longer clear
        // same. With 2 and 5 in the file and just 2 answering, station 3 sets ended, so the silent
        // 5 does not force a rewrite.
        if (module == nullptr && entry == nullptr) {
            ended = true;
            continue;
        }
        if (module != nullptr && entry != nullptr &&
            entry->getChildInt(L"model", 0) == module->getModuleCode()) {
            keepMask |= bit;
            continue;
        }
        if (module == nullptr)
            silentMask |= bit;
        else if (entry != nullptr)
            retiredMask |= bit;
        if (!ended)
            same = false;
    }
    (void)retiredMask;
    // Nothing to rewrite: the modules take their settings from the file, which is left untouched
    // on disk.
    if (same) {
        std::lock_guard<std::mutex> guard(m_modulesMutex);
        for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules)
            module->loadConfig(module->loadModuleEntry(modules));
        // Elements of silent stations after the first empty station stay too.
        if (silentMask != 0) {
            // Needed even though the file is not written now: saveModuleFile() rebuilds the
            // "modules" element from memory, and a later save would lose these entries without the
            // copy.
            m_silent.reset(new XmlDocument());
            XmlNode* kept = m_silent->createRoot(L"modules");
            for (int station = kFirstStation; station <= kLastStation; ++station)
                if (silentMask & (1 << (station - kFirstStation)))
                    kept->addChild(L"module")->copyFrom(*entryAt[station]);
        }
        return;
    }
    // A configured module whose station is silent keeps its element and its
    // files; only a station that answers with another model retires them.
    if (silentMask != 0) {
        // Built without the lock and moved in under it. The guard ends with this block, as
        // resetModuleConfiguration() locks the same mutex.
        std::unique_ptr<XmlDocument> kept(new XmlDocument());
        XmlNode* root = kept->createRoot(L"modules");
        for (int station = kFirstStation; station <= kLastStation; ++station)
            if (silentMask & (1 << (station - kFirstStation)))
                root->addChild(L"module")->copyFrom(*entryAt[station]);
        std::lock_guard<std::mutex> guard(m_modulesMutex);
        m_silent = std::move(kept);
    }
    // Skipping both masks spares the files of matching and of silent stations. In the example
    // above the mask is 1 | 4 = 5, which leaves station 3 to be retired.
    retireModuleFiles(document.getRoot(), keepMask | silentMask);
    resetModuleConfiguration(document, prefix, keepMask);
}

// Modules whose bit is set in keepMask load their entry from the document; the others are given
// fresh settings with the prefix and the current save period. A document without "modules" must
// come with mask 0, since there is then no entry to load from.
void XCDriverConnectionRSLINE::resetModuleConfiguration(XmlDocument& document, const XCWString& prefix,
                                                        int keepMask) {
    const XmlNode* modules = document.findNode(L"modules");
    {
        // The lock is confined to this block because saveConfig() takes it again, both for the
        // path and for the module list.
        std::lock_guard<std::mutex> guard(m_modulesMutex);
        for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules) {
            const int station = module->getStationNumber();
            if (station < kFirstStation || station > kLastStation)
                throwOutOfRange(station);
            if (keepMask & (1 << (station - kFirstStation)))
                module->loadConfig(module->loadModuleEntry(modules));
            else
                module->writeModuleXml(prefix, XCTimeSpan(0, 0, 0, m_savePeriodSeconds.load(), 0, 0));
        }
    }
    // The root serves as a marker here: its name "busLineConfig" makes saveConfig() write the
    // module file alone. That file is loaded afresh and its module entries come from the module
    // objects, not from this document.
    if (!saveConfig(document.getRoot()))
        logMessage(LogWarning, L"Error saving configuration file!");
}

// Replaces the "modules" element with one built from the live modules followed by the kept silent
// entries; other content of the root stays. If a module fails to save itself, the method returns
// before document.save(), so the file on disk keeps its former content.
bool XCDriverConnectionRSLINE::saveModuleFile(XmlDocument& document) const {
    XmlNode* root = document.getRoot();
    root->removeChildren(L"modules");
    XmlNode* modules = root->addChild(L"modules");
    std::lock_guard<std::mutex> guard(m_modulesMutex);
    for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules)
        if (!module->saveConfig(modules->addChild(L"module")))
            return false;
    if (m_silent != nullptr && m_silent->getRoot() != nullptr) {
        const XmlNode* kept = m_silent->getRoot();
        for (auto it = kept->childrenBegin(); it != kept->childrenEnd(); ++it)
            modules->addChild(L"module")->copyFrom(**it);
    }
    return document.save();
}

// Has two uses, told apart by the element's name. For "busLineConfig" the element is left alone
// and just the module file is written; for another name the line's own keys go into the element
// first and the module file follows. Returns 0 on a null element or when a step fails.
int XCDriverConnectionRSLINE::saveConfig(XmlNode* element) const {
    if (element == nullptr)
        return 0;
    if (element->getName() != XCWString(L"busLineConfig")) {
        if (!XCDriverConnectionBase::saveConfig(element))
            return 0;
        element->setChildInt(L"savePeriod", m_savePeriodSeconds.load());
        // The cadence is required on load, so a saved line keeps it.
        if (m_cadence != nullptr && m_cadence->getRoot() != nullptr) {
            // Removed first so that saving twice into the same element does not leave two
            // cadences.
            element->removeChildren(L"cadence");
            element->addChild(L"cadence")->copyFrom(*m_cadence->getRoot());
        }
    }
    // An empty path means no configuration run has built one yet. There is no module file to write
    // then, and that counts as success.
    const XCWString path = getModuleConfigPath();
    if (path.isEmpty())
        return 1;
    XmlDocument document;
    if (!document.load(path.data()) || document.getRoot() == nullptr) {
        document.setPath(path.data());
        document.createRoot(L"busLineConfig");
    }
    if (!saveModuleFile(document))
        return 0;
    return 1;
}

// Works through the year and month subfolders of the data folder for the names listed under
// "modules". A negative skipMask skips nothing; otherwise bit (station - 2) spares that station,
// so 5 spares stations 2 and 4.
void XCDriverConnectionRSLINE::retireModuleFiles(const XmlNode* root, int skipMask) const {
    const XmlNode* modules = root != nullptr ? root->findNode(L"modules") : nullptr;
    if (modules == nullptr)
        return;
    std::vector<std::wstring> names;
    for (auto it = modules->childrenBegin(); it != modules->childrenEnd(); ++it) {
        if (skipMask >= 0) {
            const int bit = stationOf(*it) - kFirstStation;
            if (bit < 0 || bit > kLastStation - kFirstStation)
                throwOutOfRange(stationOf(*it));
            if (skipMask & (1 << bit))
                continue;
        }
        XCWString name;
        (*it)->getChildText(name, L"name", L"");
        // Names are compared with the file names literally; an empty name or
        // one that could leave the month folder names no file.
        if (isFolderBoundName(name))
            names.push_back(wide(name));
    }
    if (names.empty())
        return;
    const bool local = isLocalVariant();
    const std::wstring data = wide(dataFolder());
    // The year folder's name is appended directly, so the data path has to end with a separator.
    for (const auto& year : numberedSubfolders(data)) {
        for (const auto& month : numberedSubfolders(data + year.second + L"/")) {
            const std::wstring folder = data + year.second + L"/" + month.second;
            // Month 3 of 2024 gives "03-2024". For a module "M1" the names looked for are then "M1
            // 03-2024." plus an extension, or "M1." followed somewhere by "03-2024.". The space or
            // dot after the name keeps "M10" from matching "M1".
            wchar_t stamp[16];
            std::swprintf(stamp, 16, L"%02d-%04d", month.first, year.first);
            const std::vector<std::wstring> files = filesOf(folder);
            for (const std::wstring& name : names) {
                const std::wstring own = name + L" " + stamp + L".";
                // Index files first, then the data files of the month.
                for (const std::wstring& file : files)
                    if (startsWith(file, own + L"i") && dataFileExists(folder + L"/" + file))
                        removeFileW(XCWString((folder + L"/" + file).c_str()));
                // The listing was taken before the index files were deleted, and their names match
                // the plain pattern as well. The existence check is what keeps them from being
                // retired a second time.
                for (const std::wstring& file : files) {
                    const bool plain = startsWith(file, own);
                    const bool dotted =
                        startsWith(file, name + L".") &&
                        file.find(std::wstring(stamp) + L".", name.size() + 1) != std::wstring::npos;
                    if ((plain || dotted) && dataFileExists(folder + L"/" + file))
                        retireFile(folder, file, local);
                }
            }
        }
    }
}

// Returns 1 without doing anything when the line already runs or has no children. A module that
// fails to start does not hold back the others or the line: the base start() is evaluated first,
// and the failure shows in the result alone.
int XCDriverConnectionRSLINE::start() {
    if (m_lineState.load() == RUNNING || m_children.empty())
        return 1;
    int result = 1;
    {
        std::lock_guard<std::mutex> guard(m_modulesMutex);
        for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules)
            if (!module->start())
                result = 0;
    }
    return XCDriverConnection::start() && result ? 1 : 0;
}

// Counterpart of the module loop in start(); the list lock is held while the modules stop.
void XCDriverConnectionRSLINE::stopOwnedDrivers() {
    std::lock_guard<std::mutex> guard(m_modulesMutex);
    for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules)
        module->stop();
}

// Polls a module until pollStep() returns something other than 1. After a step that returns 1, one
// module gets the chance to write, so pending values need not wait until the polling is through.
void XCDriverConnectionRSLINE::moduleTurn(size_t& writeCursor) {
    // Only the polling thread changes the list; it is read here unlocked.
    for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules) {
        if (m_lineState.load() == STOP_REQUESTED)
            break;
        while (m_lineState.load() != STOP_REQUESTED && module->pollStep(this) == 1) {
            // The cursor belongs to the caller and runs on across turns, so the writers rotate.
            // With three modules the sequence is 0, 1, 2, 0. Wrapping comes before the access,
            // which keeps the index valid.
            if (writeCursor >= m_modules.size())
                writeCursor = 0;
            XCDriverRSLineModule* writer = m_modules[writeCursor].get();
            if (writer->isWritePending())
                writer->writePendingValues(this);
            ++writeCursor;
            sleepMs(0);
        }
        noteDriverStatus(module->getStatus());
    }
}

// One round of the polling thread. While unconfigured it only retries the module setup; otherwise
// the children are served in turn, with the modules polled ahead of each child that is ready to be
// polled.
void XCDriverConnectionRSLINE::pollCycle() {
    if (!m_configured.load()) {
        {
            // The setup opens and closes the line, so it holds the turn lock to keep requests on
            // the same line out meanwhile.
            CSyncLock turn(&m_turnMutex);
            turn.lock(static_cast<uint32_t>(-1));
            configureModules();
        }
        {
            std::lock_guard<std::mutex> guard(m_modulesMutex);
            for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules)
                module->start();
        }
        // configureModules() left the line closed. The status remains a timeout for this cycle,
        // and polling begins with the next one.
        if (m_configured.load())
            open();
        setStatus(STATUS_TIMEOUT);
        sleepMs(10);
        return;
    }
    const uint32_t startTick = getTickCountMs();
    size_t childWriteCursor = 0;
    size_t moduleWriteCursor = 0;
    for (size_t current = 0; current < m_children.size() && m_lineState.load() != STOP_REQUESTED; ++current) {
        // Taken anew for each child. If it is not obtained, the remaining children are left for a
        // later cycle, yet writeBackCycle() still runs.
        CSyncLock cycle(&m_cycleMutex);
        if (!cycle.lock(40))
            break;
        {
            // Reopened within the turn: a request holding the line may
            // close and reopen it itself.
            CSyncLock turn(&m_turnMutex);
            turn.lock(static_cast<uint32_t>(-1));
            reopenIfIdle(false);
            setStatus(isOpen() ? STATUS_OK : STATUS_TIMEOUT);
            XCDriver* child = m_children[current];
            // With communication disabled or the line closed, the child gets a status but no
            // polling, and the modules get no turn on its account either.
            if (!child->isCommEnabled()) {
                child->setStatus(STATUS_COMM_DISABLED);
            } else if (!isOpen()) {
                child->setStatus(STATUS_BADCONNECTION);
            } else {
                // Runs over all the children, not just the current one, so a preparation that
                // falls due is not delayed until that child's own turn.
                for (XCDriver* other : m_children)
                    if (m_lineState.load() != STOP_REQUESTED && other->needsPrepareCycle())
                        other->prepareCycle(this);
                // Called per polled child, so modules can be polled several times in a cycle: with
                // three enabled children on an open line, up to three times.
                moduleTurn(moduleWriteCursor);
                while (m_lineState.load() != STOP_REQUESTED && child->pollStep(this) == 1) {
                    if (childWriteCursor >= m_children.size())
                        childWriteCursor = 0;
                    XCDriver* writer = m_children[childWriteCursor];
                    if (writer->isWritePending())
                        writer->writePendingValues(this);
                    ++childWriteCursor;
                    sleepMs(0);
                }
                noteDriverStatus(child->getStatus());
            }
            sleepMs(10);
        }
        // This second pause lies outside the turn lock and gives a waiting request room to take
        // the line between two children.
        sleepMs(10);
        if (m_lineState.load() != STOP_REQUESTED && isStoreFlagUp()) {
            runStoreTick();
            lowerStoreFlag();
        }
    }
    writeBackCycle(startTick);
}

// ------------------------------------------------------------- variables

XCDriverRSLineModule* XCDriverConnectionRSLINE::moduleOfName(const wchar_t* name, XCWString& variable) const {
    if (name == nullptr)
        return nullptr;
    const std::wstring text(name);
    const size_t first = text.find(L'.');
    if (first == std::wstring::npos)
        return nullptr;
    std::wstring owner = text.substr(0, first);
    std::wstring rest = text.substr(first + 1);
    const size_t second = rest.find(L'.');
    if (second != std::wstring::npos) {
        owner = rest.substr(0, second);
        rest = rest.substr(second + 1);
    }
    std::lock_guard<std::mutex> guard(m_modulesMutex);
    for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules)
        if (wide(module->getName()) == owner) {
            variable = XCWString(rest.c_str());
            return module.get();
        }
    return nullptr;
}

// The handle itself carries the station. Station 0 marks a handle that is not a module's, and the
// null result sends the callers below to the base line.
XCDriverRSLineModule* XCDriverConnectionRSLINE::moduleOfHandle(VariableHandle handle) const {
    const int station = XCDriverRSLineModule::stationOfHandle(handle);
    if (station == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_modulesMutex);
    for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules)
        if (module->getStationNumber() == station)
            return module.get();
    return nullptr;
}

bool XCDriverConnectionRSLINE::getVariableHandle(const wchar_t* name, VariableHandle& handle) {
    XCWString variable;
    XCDriverRSLineModule* module = moduleOfName(name, variable);
    if (module != nullptr) {
        // The module expects its own name in front here, so a leading line name has been dropped
        // and the module's is put back: "Line.M1.Temp" is asked for as "M1.Temp". findVariable()
        // passes the bare variable instead.
        const XCWString qualified = concat(concat(module->getName(), L"."), variable);
        return module->getVariableHandle(qualified.data(), handle);
    }
    return XCDriverConnectionBase::getVariableHandle(name, handle);
}

int XCDriverConnectionRSLINE::getVariableStatusByHandle(VariableHandle handle) {
    XCDriverRSLineModule* module = moduleOfHandle(handle);
    return module != nullptr ? module->getVariableStatusByHandle(handle)
                             : XCDriverConnectionBase::getVariableStatusByHandle(handle);
}

bool XCDriverConnectionRSLINE::getVariableValueByHandle(VariableHandle handle, XCValue& out) {
    XCDriverRSLineModule* module = moduleOfHandle(handle);
    return module != nullptr ? module->getVariableValueByHandle(handle, out)
                             : XCDriverConnectionBase::getVariableValueByHandle(handle, out);
}

bool XCDriverConnectionRSLINE::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    XCDriverRSLineModule* module = moduleOfHandle(handle);
    return module != nullptr ? module->getVariableInfoByHandle(handle, out)
                             : XCDriverConnectionBase::getVariableInfoByHandle(handle, out);
}

bool XCDriverConnectionRSLINE::getVariableDescription(VariableHandle handle, VariableInfo& out) {
    XCDriverRSLineModule* module = moduleOfHandle(handle);
    return module != nullptr ? module->getVariableDescription(handle, out)
                             : XCDriverConnectionBase::getVariableDescription(handle, out);
}

// Goes through forceVariableByHandle(), so the choice between module and line is made in one
// place.
bool XCDriverConnectionRSLINE::forceVariableDouble(VariableHandle handle, double value) {
    XCValue wrapped;
    wrapped.setDouble(value);
    return forceVariableByHandle(handle, wrapped);
}

bool XCDriverConnectionRSLINE::forceVariableByHandle(VariableHandle handle, const XCValue& value) {
    XCDriverRSLineModule* module = moduleOfHandle(handle);
    return module != nullptr ? module->forceVariableByHandle(handle, value)
                             : XCDriverConnectionBase::forceVariableByHandle(handle, value);
}

XCVSVariable* XCDriverConnectionRSLINE::findVariable(const wchar_t* name) const {
    XCWString variable;
    XCDriverRSLineModule* module = moduleOfName(name, variable);
    return module != nullptr ? module->findVariable(variable.data())
                             : XCDriverConnectionBase::findVariable(name);
}

bool XCDriverConnectionRSLINE::hostsModuleNamed(const XCWString& name) const {
    std::lock_guard<std::mutex> guard(m_modulesMutex);
    for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules)
        if (module->getName() == name)
            return true;
    return false;
}

namespace {

// A line's record set as one of its modules sees it: the variables bound to
// the line whose handles carry the module's station are the module's own.
class ModuleHistoryRecords : public HistoryRecordSet {
public:
    // Holds references only; the record set, line and module must outlive this object, which is
    // why queryHistory() keeps it on the stack for a single call.
    ModuleHistoryRecords(HistoryRecordSet& records, XCDriver& line, XCDriverRSLineModule& module)
        : m_records(records), m_line(line), m_module(module) {}
    XCTimeSpan getRecordPeriod() const override { return m_records.getRecordPeriod(); }
    void setRecordPeriod(const XCTimeSpan& period) override { m_records.setRecordPeriod(period); }
    std::vector<Requested> requestedVariables(XCDriver& driver) override {
        std::vector<Requested> out = m_records.requestedVariables(driver);
        // Requests for another driver pass through unchanged. For the module itself, its own
        // variables come first and the line's variables of its station are added with code and
        // cell taken over as they are.
        if (&driver != &m_module)
            return out;
        const uint32_t station = static_cast<uint32_t>(m_module.getStationNumber());
        for (const Requested& r : m_records.requestedVariables(m_line))
            if (r.handleOwner == station)
                out.push_back({r.code, r.cell});
        return out;
    }
    Row* findOrInsertRecord(const XCDateTime& time) override { return m_records.findOrInsertRecord(time); }

private:
    HistoryRecordSet& m_records;
    XCDriver& m_line;
    XCDriverRSLineModule& m_module;
};

} // namespace

// The modules are all asked, even after one has delivered; true means that at least one did. They
// work on a copied list, so the mutex is free during the queries.
bool XCDriverConnectionRSLINE::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                            const XCDateTime& to) {
    bool any = false;
    for (XCDriverRSLineModule* module : copyModuleList()) {
        ModuleHistoryRecords moduleRecords(records, *this, *module);
        if (module->queryHistory(moduleRecords, from, to))
            any = true;
    }
    return any;
}

// Discards what the document held. A module that fails does not stop the others from adding their
// part, but it makes the result false.
bool XCDriverConnectionRSLINE::writeDeviceStateXml(XmlDocument& document) {
    document.clear();
    XmlNode* root = document.createRoot(L"deviceState");
    if (root == nullptr)
        return false;
    root->setChildGuid(L"id", getChangeGuid());
    const XCWString name = getName();
    root->setChildText(L"device", name);
    bool result = true;
    for (XCDriverRSLineModule* module : copyModuleList())
        if (!module->writeModuleStateXml(document, name))
            result = false;
    return result;
}

// The new name is taken from a "name" child or, failing that, from the element's own text. It is
// wrapped in a fresh "name" node, so the modules receive one form in both cases.
void XCDriverConnectionRSLINE::onRenamed(const XmlNode* element) {
    if (element == nullptr)
        return;
    XmlDocument text;
    XmlNode* node = text.createRoot(L"name");
    node->setText(childTextOr(element, L"name", element->getText().data()));
    for (XCDriverRSLineModule* module : copyModuleList())
        module->onRenamed(node);
    XmlDocument file;
    // A throwaway root with this name makes saveConfig() store the module file without touching
    // the line's own configuration.
    saveConfig(file.createRoot(L"busLineConfig"));
}

// Deletes the module file; the data files are not touched here. The path is empty if no
// configuration run has built it.
void XCDriverConnectionRSLINE::onRemoved() {
    const XCWString path = getModuleConfigPath();
    if (!path.isEmpty())
        removeFileW(path);
}

// Lets callers run module code without holding the mutex, which such calls as saveConfig() need to
// lock themselves. The pointers are not owned and hold just until configureModules() replaces the
// list.
std::vector<XCDriverRSLineModule*> XCDriverConnectionRSLINE::copyModuleList() const {
    std::vector<XCDriverRSLineModule*> out;
    std::lock_guard<std::mutex> guard(m_modulesMutex);
    for (const std::unique_ptr<XCDriverRSLineModule>& module : m_modules)
        out.push_back(module.get());
    return out;
}

std::vector<XCDriver*> XCDriverConnectionRSLINE::heldDevices() const {
    const std::vector<XCDriverRSLineModule*> modules = copyModuleList();
    return std::vector<XCDriver*>(modules.begin(), modules.end());
}

// Tries every module even after a failure; the result is 0 if one of them did not return 1.
int XCDriverConnectionRSLINE::writeModulesPendingValues() {
    int result = 1;
    for (XCDriverRSLineModule* module : copyModuleList())
        if (module->writePendingValues(this) != 1)
            result = 0;
    return result;
}

// Keys have the form moduleOfName() can split: a line variable appears under its plain name, a
// module's as "M1.Temp". If a name occurs twice, the later code replaces the earlier one.
std::map<XCWString, uint32_t> XCDriverConnectionRSLINE::buildVariableNameMap() const {
    std::map<XCWString, uint32_t> out;
    // The iterator methods are called on a non-const pointer; the loops only read through it.
    XCDriverConnectionRSLINE* self = const_cast<XCDriverConnectionRSLINE*>(this);
    for (auto it = self->variablesByCodeBegin(); it != self->variablesByCodeEnd(); ++it)
        out[it->second->getName()] = it->first;
    for (XCDriverRSLineModule* module : copyModuleList()) {
        const XCWString prefix = concat(module->getName(), L".");
        for (auto it = module->variablesByCodeBegin(); it != module->variablesByCodeEnd(); ++it)
            out[concat(prefix, it->second->getName())] = it->first;
    }
    return out;
}

// -------------------------------------------------------------- requests

int XCDriverConnectionRSLINE::requestConverter(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return 0;
}

// Asks the modules one after another with request 1 and gathers their answers in the document.
// Ends at the first non-zero result and returns it; no modules, or no document root, gives 0
// without a request.
int XCDriverConnectionRSLINE::readConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                  XmlDocument* document) {
    const std::vector<XCDriverRSLineModule*> modules = copyModuleList();
    if (modules.empty() || document == nullptr || document->getRoot() == nullptr)
        return 0;
    if (progress != nullptr)
        progress->setPercentDone(0);
    // Added before the first request, so the element is in place when the modules receive the
    // document.
    document->getRoot()->addChild(L"modules");
    for (size_t k = 0; k < modules.size(); ++k) {
        const int result = modules[k]->deviceRequest(line, 1, progress, document);
        if (result != 0)
            return result;
        // Counts finished modules: with four of them the steps are 25, 50, 75 and 100.
        if (progress != nullptr)
            progress->setPercentDone(100.0 * static_cast<double>(k + 1) /
                                     static_cast<double>(modules.size()));
    }
    return 0;
}

// Sends request 2 to the modules in up to three passes. A failure ends the pass, and the next one
// starts again at the first module, so modules already written are written once more. The first
// pass without a failure returns 0. A document without "modules" is refused before anything is
// sent.
int XCDriverConnectionRSLINE::writeConverterConfig(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                   XmlDocument* document) {
    const std::vector<XCDriverRSLineModule*> modules = copyModuleList();
    if (modules.empty())
        return 0;
    if (document == nullptr || document->getRoot() == nullptr || document->findNode(L"modules") == nullptr)
        return REQUEST_NO_ANSWER;
    int successes = 0;
    for (int pass = 0; pass < 3; ++pass) {
        bool failed = false;
        for (XCDriverRSLineModule* module : modules) {
            if (module->deviceRequest(line, 2, progress, document) != 0) {
                failed = true;
                break;
            }
            ++successes;
            // Saved after each success, so the modules done so far are stored even if a later one
            // fails.
            saveConfig(document->getRoot());
            if (progress != nullptr)
                progress->setPercentDone(100.0 * successes / static_cast<double>(modules.size()));
        }
        if (!failed)
            return 0;
    }
    return REQUEST_NO_ANSWER;
}
