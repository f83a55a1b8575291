#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "foundation/text/XCStringT.h"

class XCDriver;

// Every driver that exists is in one of three process-wide lists, by kind:
// ordinary (lines, devices, containers, shells), virtual and other. Once its
// configuration has loaded, XCDriver::registerName also enters it in two
// maps, by name and by id (case-sensitive keys). The registry owns no
// driver.
//
// The lists and maps are guarded by a registry mutex and a list mutex, taken
// in that order. Entries are removed by identity: a driver's destructor
// takes out every entry that points at it, whatever it is called by now, and
// never an entry of another driver that shares its name or id.
typedef std::list<XCDriver*> XCDriverList;

// The driver whose name, else whose id, is the key; else, for a key with a
// full stop, the driver whose id, else whose name, is the text before the
// first full stop ("BOILER.VDTTM" finds BOILER). Null when none, or when the
// registry locks did not come in time (logged). The pointer stays valid
// while the communication system keeps the driver.
XCDriver* findDriver(const XCWString& key);
XCDriver* findDriver(const wchar_t* key);
// Hands a driver from findDriver back: runs its onRelease under the
// registry mutex and ends the look-up's hold. Null is ignored. Every
// driver that findDriver gives is handed back.
void releaseDriver(XCDriver* driver);
// For a holder that keeps a driver from findDriver beyond the request that
// found it (a bound variable, which its owner unbinds before the driver
// goes): ends the look-up's hold at once, so that the driver's deletion
// does not wait for it; releaseKeptDriver then hands it back (onRelease
// only).
void keepDriver(XCDriver* driver);
void releaseKeptDriver(XCDriver* driver);
// Counts a hold on a driver the caller already knows to be alive (taken from
// an owner's list under that owner's lock, before the owner withdraws it),
// as findDriver does: the driver's deletion waits for the matching
// releaseDriver.
void holdDriver(XCDriver* driver);
// Takes the driver out of the ordinary or the virtual list (not the other).
void unlistDriver(XCDriver* driver);
// How many times a driver joined, entered or left the lists or maps since
// the start: a holder of what look-ups found (a formula's resolved
// references) knows by a new count that a reload or a new driver may have
// changed it.
uint64_t driverRegistryChanges();
// The first ordinary driver whose containsDriver accepts the driver; null
// for null or when none does.
XCDriver* findOwningDriver(const XCDriver* driver);
// The first ordinary driver that hosts a module of that name (a line of
// modules, whose modules are not in the maps); null when none. The list is
// copied before the drivers are asked, so no registry lock is held while a
// line takes its module lock (a line changing its modules holds that lock
// while the old ones leave the registry).
XCDriver* findModuleHost(const XCWString& moduleName);

// The registered drivers (XCDriver::registerName) of the ordinary or the
// virtual list, in list order, copied under the list lock and each held (as
// holdDriver) until the object goes: a reload that deletes one of them
// meanwhile waits for the walk (XCDriverRegistry::withdraw), and a driver
// withdrawn before is no longer listed. Walks over the lists use it; the
// lists change while configurations load.
class XCHeldDriverList {
public:
    enum Which { Ordinary, Virtual };
    explicit XCHeldDriverList(Which which);
    ~XCHeldDriverList();
    XCHeldDriverList(const XCHeldDriverList&) = delete;
    XCHeldDriverList& operator=(const XCHeldDriverList&) = delete;

    std::vector<XCDriver*>::const_iterator begin() const { return m_drivers.begin(); }
    std::vector<XCDriver*>::const_iterator end() const { return m_drivers.end(); }

private:
    std::vector<XCDriver*> m_drivers;
};

// The registry's side of a driver's life; called by XCDriver only.
class XCDriverRegistry {
public:
    // Appends the driver to the list of its kind (1 virtual, 2 other, any
    // other value ordinary).
    static void join(XCDriver* driver, int kind);
    // Removes the driver from its list and every map entry pointing at it.
    static void leave(XCDriver* driver);
    // Before a driver is deleted: takes it out of the maps and the ordinary
    // or virtual list, so that no look-up or walk finds it any more, then
    // waits until every look-up that found
    // it has released it, at most limitMs (logged; false then).
    static bool withdraw(XCDriver* driver, uint32_t limitMs);
    // Drops the driver's own entries, then enters it under its current name
    // and id, replacing the entries of other drivers under those keys.
    static void enter(XCDriver* driver);
};
