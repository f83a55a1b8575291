#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/sys/CMutex.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/XCInstancePointer.h"
#include "foundation/text/XCStringT.h"

class XCDriver;
class XmlDocument;
class XmlNode;

// The communication system: owns every driver of the running application.
// The field drivers come from the application document's "commSystem" tree
// (lines, containers, stand-alone and embedded devices at the first level,
// field devices as their children) through the driver factories; the virtual
// drivers (system variables, events, zones, discriminators, calculated
// variables) from their own files. It keeps them in lists the rest of the
// system walks, reconciles them with a changed configuration so that
// unchanged lines keep polling, starts and stops them in a fixed order, and
// runs the tick thread that gives every first-level and virtual driver its
// one-second tick.
//
// Threads: start, stop and clear are serialised by the start/stop mutex. The
// tick thread reads the first-level and virtual lists without a lock; the
// lists change only while it is stopped. Every wait for a driver or for the
// tick thread is bounded (setWaitLimitMs); a driver that does not stop in
// time is logged, then its threads are woken and joined (joinStop) before
// it is deleted. Only a driver that still reports running after that is
// left in place rather than freed under its own thread. The tick thread is
// joined once it has ended.
class XCCommSystem : public XCInstancePointer<XCCommSystem> {
public:
    typedef std::list<XCDriver*> DriverList;

    // One created field driver with the entries of its "childDevices", and
    // copies of the child elements that loaded no driver. Destroying it takes
    // its driver out of the owner's lists, deletes the driver, then destroys
    // its children in order.
    struct DriverEntry {
        explicit DriverEntry(XCCommSystem* owner);
        ~DriverEntry();
        DriverEntry(const DriverEntry&) = delete;
        DriverEntry& operator=(const DriverEntry&) = delete;

        XCCommSystem* owner;
        XCDriver* driver = nullptr;
        std::vector<DriverEntry*> children;
        std::vector<std::unique_ptr<XmlDocument>> failedChildren;
        // The lines the load said of those children (its level and text):
        // a reload that keeps the entry as it is says them again, as the
        // start did.
        std::vector<std::pair<int32_t, XCWString>> failedChildLines;
        // The lines the load said of this entry's own element while it
        // failed, handed to its parent's failedChildLines.
        std::vector<std::pair<int32_t, XCWString>> refusalLines;
        bool firstLevel = false;
        // A device refused in one line that names its line and file (its
        // model has no driver): its line adds none of its own.
        bool refusalNamed = false;
        // A first-level driver's own settings as it was loaded from its
        // element (ownSettingsDigest), so that a reload finds a line whose
        // address, port, speed or framing was edited in place, without a new
        // revision. Unknown for an entry loaded otherwise.
        bool ownSettingsKnown = false;
        uint64_t ownSettings = 0;
        // The entry's own element as it was loaded (ownSettingsDigest), for
        // a device too: a device edited in place without a new revision
        // keeps running as it was loaded, and each reload says so.
        bool loadedSettingsKnown = false;
        uint64_t loadedSettings = 0;
    };

    // States of the tick thread.
    enum TickState : int { TICK_RUNNING = 2, TICK_STOP_REQUESTED = 3, TICK_STOPPED = 4 };

    XCCommSystem();
    // clear(true), then "PARANDO TELVARO".
    virtual ~XCCommSystem();
    XCCommSystem(const XCCommSystem&) = delete;
    XCCommSystem& operator=(const XCCommSystem&) = delete;

    // The communication system of the process; null before it is built.
    static XCCommSystem* instance() { return getInstance(); }

    // The field drivers (first-level and child, in creation order).
    DriverList::iterator firstLevelDriversBegin() { return m_fieldDrivers.begin(); }
    DriverList::iterator firstLevelDriversEnd() { return m_fieldDrivers.end(); }
    // The first-level drivers only.
    DriverList::iterator parentDriversBegin() { return m_firstLevelDrivers.begin(); }
    DriverList::iterator parentDriversEnd() { return m_firstLevelDrivers.end(); }
    DriverList::iterator childDriversBegin() { return m_childDrivers.begin(); }
    DriverList::iterator childDriversEnd() { return m_childDrivers.end(); }
    DriverList::iterator virtualDriversBegin() { return m_virtualDrivers.begin(); }
    DriverList::iterator virtualDriversEnd() { return m_virtualDrivers.end(); }

    // Copies of the first-level list and of the field-driver list (each
    // first-level driver followed by the children loaded with it), taken
    // under the lists' lock with a registry hold on every driver
    // (holdDriver): a reload that removes a driver meanwhile waits for the
    // holder before deleting it. The holder hands each back with
    // releaseDriver. A line's children are deleted after the line, so a held
    // line keeps its children alive too.
    std::vector<XCDriver*> holdParentDrivers() const;
    std::vector<XCDriver*> holdFieldDrivers() const;

    // The first first-level driver whose matchesConfig(element, true)
    // accepts the element; null when none.
    XCDriver* findDriverByConfig(const XmlNode* element) const;

    // The device elements of a "commSystem" node, asked for in order (index
    // 0, 1, ...) as they are loaded: the element at the index, or null past
    // the last one. A source that copies the element puts the copy into
    // `scratch`, which lives until the element's driver is loaded.
    using DeviceElements = std::function<const XmlNode*(size_t index, XmlDocument& scratch)>;

    // Reconciles the field drivers with the "commSystem" node: entries whose
    // device element is gone or differs are stopped and destroyed, elements
    // whose "id" has no entry yet are loaded, the others stay untouched.
    void loadCommSystem(const XmlNode* node);
    // The same with the node's device elements taken one at a time from the
    // source, so that a source copying them from a document others may edit
    // holds one element's copy at a time, never the whole tree's.
    void loadCommSystem(const DeviceElements& elements);
    // Creates and configures one driver and its children into the empty
    // entry: a first-level one without a line, else a device of the line.
    // False (nothing kept) when the factory gives no driver, its
    // configuration does not load, or its name could lead out of the data
    // folder; a device whose model has no driver is named in one line with
    // its line and the file. A failed child never fails its parent. Throws
    // CoreException "Unexpected situation detected!" when the entry already
    // holds a driver.
    bool loadDriver(DriverEntry* entry, const XmlNode* element, const XCDriver* line);
    // Appends the driver to the field-driver list and to the first-level or
    // the child list. True.
    bool addDriver(XCDriver* driver, bool firstLevel);
    // Takes this driver (by identity) out of the field-driver list and the
    // first-level or the child list. True.
    bool removeDriver(XCDriver* driver, bool firstLevel);
    // Takes over a configured virtual driver: appends it to the virtual list
    // and registers it.
    void appendVirtualDriver(XCDriver* driver);
    // Whether the entry no longer matches its device element (revision, a
    // first-level driver's own settings, or the children of "childDevices"
    // by id, recursively). Throws
    // CoreException "Unexpected situation detected!" for an entry without a
    // driver and "Unexpected situation detected (not the same driver)!" when
    // the element's "id" is not the driver's.
    static bool entryDiffers(const DriverEntry& entry, const XmlNode& node);
    // A digest of what a first-level element holds besides its
    // "childDevices": every other child and attribute as written, so two
    // elements that configure the driver alike give the same digest. A line's
    // connection keys (address, port, speed, framing) are among these; its
    // children keep their own rule (revision) and are not part of it.
    static uint64_t ownSettingsDigest(const XmlNode& element);
    // Says, of each device of a kept entry whose own element in the
    // application differs from the one it was loaded from while its
    // revision is the same, that the reload keeps it as it was loaded and
    // what loads the edit (recursively, for the devices under a device).
    static void sayDevicesEditedInPlace(const DriverEntry& entry, const XmlNode& element);

    // Loaders of the application's other files, in the engine's order.
    // "default.xpark" (parking variant only) into the setup's parking
    // settings.
    void loadParking();
    // One events driver per event of the event system.
    void createEventsDriver();
    // "zones.xcfg" (created with the root "zones" when it is absent): one
    // zone driver per "zone" element that the zone maker accepts. Runs
    // after the other loaders, so that the members are registered.
    void loadZones();
    // Every "*.xdct" file of the configuration folder.
    void loadDiscriminators();
    // The "variablesGroup" elements of "default.xcal".
    //
    // Each of these three loaders leaves out a file that is present but
    // cannot be read or parsed, and logs one line that names it and says
    // why, e.g. "Calculated variables groups not loaded, the file is kept:
    // /mnt/f1/Cfg/default.xcal: not a well-formed XML document"; the file is
    // never written over.
    void loadCalculatedVariables();
    // The first of those files ("default.xcal", "zones.xcfg", then each
    // "*.xdct") that is present but cannot be read or parsed, as
    // unusableFileReason gives it; empty when each is usable or absent. A
    // reload refuses on it, so that the drivers in force are kept.
    static XCString virtualDriverFilesRefusal();
    // How many drivers the last load of those files made; zero after clear.
    struct LoadedVirtualDrivers {
        int calculatedVariablesGroups = 0;
        int zones = 0;
        int discriminators = 0;
    };
    LoadedVirtualDrivers loadedVirtualDrivers() const;

    // Posts COMMUNICATION_START, gives every first-level driver its engine
    // link and starts it (without waiting), starts the virtual drivers and
    // waits for them, then starts the tick thread. The parking variant
    // starts its parking counters first.
    void start();
    // Stops the tick thread and the virtual drivers, and with stopLines (or
    // in the parking variant) the first-level drivers, waits for each, and
    // posts COMMUNICATION_STOP. Nothing when already stopped.
    void stop(bool stopLines);
    // stop(all); deletes the virtual drivers and, with all (or in the parking
    // variant), every field driver.
    void clear(bool all);

    // Whether the tick thread runs (started and not stopped).
    bool isStarted() const;
    static int getTickState();

    // The bound of every wait for a driver or the tick thread, per wait
    // (tests shorten it).
    static void setWaitLimitMs(uint32_t ms);

private:
    static void* tickRoutine(void* self);
    void runTicks();
    // Waits (bounded) until the driver reports started or stopped.
    static bool waitStarted(XCDriver* driver);
    static bool waitStopped(XCDriver* driver);
    // Stops the lines and other first-level drivers and waits for each.
    void stopFirstLevelDrivers();
    // Destroys the entry once its driver and every child's driver reports
    // stopped, joining the threads of those that had not stopped in time
    // first; a driver still running after that is logged and kept (leaked)
    // so that no running thread loses its driver.
    static void destroyWhenStopped(DriverEntry* entry);
    static bool entryStopped(const DriverEntry* entry);
    enum VirtualGroup { ALL_VIRTUAL, PARKING_COUNTERS, OTHER_VIRTUAL };
    void startFirstLevelDrivers();
    // Starts the virtual drivers of the group, then waits for each.
    void startVirtualDrivers(VirtualGroup group);
    void destroyAllEntries();

    std::map<std::wstring, DriverEntry*> m_entries;
    DriverList m_fieldDrivers;
    DriverList m_firstLevelDrivers;
    DriverList m_childDrivers;
    DriverList m_virtualDrivers;
    CMutex m_startStopMutex;
    JoinedThread m_tickThread;
    // Guards the field-driver lists against the copies made for requests.
    mutable std::mutex m_listsMutex;
    // Written by the loaders and clear, which run under the engine's busy
    // flag.
    LoadedVirtualDrivers m_loaded;
};
