/*
 * Feeds the sensors' variables and writes their monthly files from calls that come in through
 * static methods. dispatchReading and storeTickAll walk the process-wide list; acceptReading then
 * sets the variables, while onStoreTick snapshots their aggregates and writes them. A sensor's
 * position ties the parts together: the same index picks its entry in sensors, its variable codes
 * and its snapshot. Locks are taken in the order managersMutex, storeMutex, driverMutex, so code
 * that holds one of the later two must not call the static methods.
 */
#include "drivers/wireless/XCDriverDeviceRFManager.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <exception>
#include <map>

#include "datafiles/RecordStoreReport.h"
#include "datafiles/XCTvfFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/wireless/XCDriverVarsDeviceRFManager.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlNode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceRFManager RfVars;

const size_t kPathSize = 1024;

// A static inside the function is built at its first use, so even a manager created during static
// initialisation finds the mutex, and likewise the list, ready.
std::mutex& managersMutex() {
    static std::mutex mutex;
    return mutex;
}

// The caller must hold managersMutex for as long as it uses the list.
std::vector<XCDriverDeviceRFManager*>& managers() {
    static std::vector<XCDriverDeviceRFManager*> list;
    return list;
}

XCWString childText(const XmlNode& node, const wchar_t* name) {
    XCWString text;
    node.getChildText(text, name, L"");
    return text;
}

} // namespace

XCDriverDeviceRFManager::XCDriverDeviceRFManager() : XCDriverDevice(new XCDriverVarsDeviceRFManager()) {
    // The manager is listed before loadConfig has run; with no sensors yet it takes no reading.
    std::lock_guard<std::mutex> lock(managersMutex());
    managers().push_back(this);
}

XCDriverDeviceRFManager::~XCDriverDeviceRFManager() {
    // Waits for a dispatch or store tick under way. The destructor's body runs before the members
    // are destroyed, so no list walker meets a half-destroyed manager.
    std::lock_guard<std::mutex> lock(managersMutex());
    std::vector<XCDriverDeviceRFManager*>& list = managers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

XCDriverVarsDeviceRFManager& XCDriverDeviceRFManager::table() {
    // The cast holds because the constructor gave the base a table of exactly this type.
    return static_cast<XCDriverVarsDeviceRFManager&>(*variables);
}

bool XCDriverDeviceRFManager::dispatchReading(uint32_t serial, const Reading& reading) {
    std::lock_guard<std::mutex> lock(managersMutex());
    // The walk ends at the first taker: where two managers hold the same serial, the one created
    // later gets nothing.
    for (XCDriverDeviceRFManager* manager : managers())
        if (manager->acceptReading(serial, reading))
            return true;
    return false;
}

void XCDriverDeviceRFManager::storeTickAll(const XCDateTime& time) {
    // The lock is held through the file writing of the whole list, so readings wait until the tick
    // is done.
    std::lock_guard<std::mutex> lock(managersMutex());
    for (XCDriverDeviceRFManager* manager : managers())
        manager->onStoreTick(time);
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceRFManager::loadConfig(const XmlNode* element) {
    if (XCDriverDevice::loadConfig(element) == 0)
        return 0;
    const XmlNode* list = element->findNode(L"sensors");
    if (list == nullptr)
        return 0;
    const XCWString managerName = getName();
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return 0;
    for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
        const XmlNode& child = **it;
        if (!(child.getName() == XCWString(L"sensor")))
            continue;
        // Incomplete entries and other types are skipped without a log line; the refusals further
        // down are logged.
        if (!child.findNode(L"id") || !child.findNode(L"name") || !child.findNode(L"serial") ||
            !child.findNode(L"type"))
            continue;
        if (child.getChildInt(L"type", 0) != 1)
            continue;
        SRadioSensor sensor;
        sensor.id = childText(child, L"id");
        sensor.name = childText(child, L"name");
        const XCWString serial = childText(child, L"serial");
        // "1A2B" gives 6699; text that does not start with a hexadecimal number gives 0.
        sensor.serial = static_cast<uint32_t>(std::wcstoul(serial.data(), nullptr, 16));
        // The sensor's name goes into its data-file name.
        XCWString fileName = managerName;
        fileName.append(L".");
        fileName.append(sensor.name);
        // The joined name is tested because that is what the files bear. An empty sensor name
        // needs its own test, since the joined name would still hold the manager's name and the
        // dot.
        if (sensor.name.isEmpty() || !isSafeDataFileName(fileName)) {
            logMessage(LogErr, L"Driver '%ls': sensor '%ls' refused (its name cannot name a file)",
                       managerName.data(), sensor.name.data());
            continue;
        }
        // The position handed over is the index the sensor gets in the push_back below. A refused
        // entry uses up no position: if the second of three is refused, the third gets position 1.
        // Adding to the list before this call, or for refused entries, would pair sensors with the
        // wrong variables.
        if (!table().addSensorVariables(static_cast<uint32_t>(sensors.size()), sensor.name)) {
            logMessage(LogErr, L"Driver '%ls': sensor '%ls' refused (its variables exist already)",
                       managerName.data(), sensor.name.data());
            continue;
        }
        sensors.push_back(sensor);
    }
    // One snapshot per sensor at the same index; prepareStoreRecord and writeStdRecord rely on
    // that without checking the size.
    snapshots.assign(sensors.size(), std::vector<StoreSnapshotEntry>());
    return 1;
}

int XCDriverDeviceRFManager::saveConfig(XmlNode* element) const {
    if (XCDriverDevice::saveConfig(element) == 0)
        return 0;
    // The sensors are written back too: a manager saved without them would
    // refuse its own configuration at the next load.
    element->removeChildren(L"sensors");
    XmlNode* list = element->addChild(L"sensors");
    for (const SRadioSensor& sensor : sensors) {
        XmlNode* node = list->addChild(L"sensor");
        node->setChildText(L"id", sensor.id);
        node->setChildText(L"name", sensor.name);
        wchar_t serial[16];
        // The counterpart of the base 16 parse in loadConfig: 6699 is written as 1A2B. Eight
        // digits at most, so the buffer suffices.
        std::swprintf(serial, 16, L"%X", sensor.serial);
        node->setChildText(L"serial", serial);
        // loadConfig lets in type 1 alone, so the type is not kept in SRadioSensor.
        node->setChildInt(L"type", 1);
    }
    return 1;
}

int XCDriverDeviceRFManager::start() {
    XCDriverDevice::start();
    setSelectionFlagBits(2, 4, 5, 6, -1);
    // A manager has no line whose polls could show it working, so the status is set at the start.
    setStatus(STATUS_OK);
    return 1;
}

void XCDriverDeviceRFManager::applyUnits(const XmlNode* units) {
    // Only the temperature format can be changed; without units or a TEMP entry the formats stay
    // as they are.
    const XmlNode* unit = units ? units->findNode(L"unit?name=TEMP?") : nullptr;
    if (unit == nullptr)
        return;
    const int factor = unit->getChildInt(L"factor", 500);
    const int decimals = unit->getChildInt(L"decimals", 500);
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    for (size_t i = 0; i < sensors.size(); ++i)
        if (XCVSVariable* v =
                findVariableByCode(RfVars::sensorCode(static_cast<uint32_t>(i), RfVars::kTemperature)))
            v->setDisplayFormat(factor, decimals);
}

// ------------------------------------------------------------------ readings

bool XCDriverDeviceRFManager::acceptReading(uint32_t serial, const Reading& reading) {
    CSyncLock lock(&driverMutex);
    if (!lock.lock(0xFFFFFFFFu))
        return false;
    for (size_t i = 0; i < sensors.size(); ++i) {
        if (sensors[i].serial != serial)
            continue;
        const uint32_t position = static_cast<uint32_t>(i);
        // values[k] goes to the variable of kind k, so this order must follow the kinds' numbering
        // in RfVars, which differs from the order of the fields in Reading.
        const float values[RfVars::kKinds] = {reading.rssi, reading.battery, reading.temperature,
                                              reading.humidity};
        for (uint32_t k = 0; k < RfVars::kKinds; ++k)
            if (XCVSVariable* v = findVariableByCode(RfVars::sensorCode(position, k)))
                v->setValueFloat(values[k]);
        sensors[i].newData = true;
        // driverMutex covers the sensors and variables; the time of the reading is set after its
        // release.
        lock.unlock();
        XCDateTime now;
        now.setToNowUtc();
        setLastReadingTime(now);
        return true;
    }
    // False lets dispatchReading go on to the next manager.
    return false;
}

// ------------------------------------------------------------------ records

XCWString XCDriverDeviceRFManager::sensorFileName(size_t sensor) const {
    // An index past the list gives an empty name, which sensorFilePath turns into an empty path.
    if (sensor >= sensors.size())
        return XCWString();
    XCWString name = getName();
    name.append(L".");
    name.append(sensors[sensor].name);
    return name;
}

XCWString XCDriverDeviceRFManager::sensorFilePath(const XCDateTime& month, size_t sensor, bool index) const {
    const XCWString name = sensorFileName(sensor);
    if (name.isEmpty())
        return XCWString();
    wchar_t buffer[kPathSize];
    // Ends the string beforehand, so the path is empty if the formatting writes nothing.
    buffer[0] = 0;
    formatDataFilePath(buffer, kPathSize, currentDataFolder(), name, month, index ? L"itvf" : L"tvf");
    return XCWString(buffer);
}

XCWString XCDriverDeviceRFManager::getVariableFileName(VariableHandle handle) {
    const uint32_t code = handleCode(handle);
    if (!RfVars::isSensorCode(code))
        return XCWString();
    // The code carries the sensor's position, so the four variables of a sensor share one file
    // name.
    return sensorFileName(RfVars::positionOf(code));
}

void XCDriverDeviceRFManager::prepareStoreRecord() {
    CSyncLock lock(&driverMutex);
    if (!lock.lock(0xFFFFFFFFu))
        return;
    // The lock spans the reading and the restart of the aggregates, so a reading cannot arrive
    // between the two and be lost from both periods.
    for (size_t i = 0; i < sensors.size(); ++i) {
        std::vector<StoreSnapshotEntry>& snapshot = snapshots[i];
        snapshot.clear();
        for (uint32_t k = 0; k < RfVars::kKinds; ++k) {
            XCVSVariable* v = findVariableByCode(RfVars::sensorCode(static_cast<uint32_t>(i), k));
            // A variable that is missing or has no store information adds no entry to the record.
            XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
            if (store == nullptr)
                continue;
            StoreSnapshotEntry entry;
            entry.name = v->getName();
            entry.stdCode = store->getStoreCode();
            entry.stdType = store->getStoreType();
            v->getAggregateDouble(entry.value);
            v->resetAggregate();
            snapshot.push_back(entry);
        }
        sensors[i].newData = false;
    }
}

void XCDriverDeviceRFManager::onStoreTick(const XCDateTime& time) {
    std::lock_guard<std::mutex> store(storeMutex);
    const XCTimeSpan period = storePeriod();
    if (!storeEnabled || !time.isValid() || period.getTotalSeconds() <= 0)
        return;
    // With a period of 10 minutes, a tick at 12:03 gives the stamp 12:00 and the period end 12:10.
    XCDateTime periodEnd = time;
    periodEnd.truncateToPeriod(period);
    periodEnd += period;
    XCDateTime stamp = time;
    stamp.truncateToPeriod(period);
    if (time < nextStoreTime) {
        // A clock set back by more than a period starts the schedule again,
        // unless it is behind the last stored records: they are held until
        // the clock passes them, as the device base holds its own.
        if (!nextStoreTime.isValid() || !(periodEnd < nextStoreTime))
            return;
        // Say 12:00 was stored and 12:10 is next. A clock set back to 12:05 still ends its period
        // at 12:10 and has returned above. Set back to 11:55 it gives the stamp 11:50, behind
        // 12:00: the record is reported as held and the schedule stays. Had the last record been
        // older than 11:50, the schedule would restart at 12:00.
        if (lastStoredRecord.isValid() && !(lastStoredRecord < stamp))
            reportRecordHeld(getName(), stamp, lastStoredRecord);
        else
            nextStoreTime = periodEnd;
        return;
    }
    // Moved on before anything is written, so when several gateways pass on the same tick, the
    // later ones find it before nextStoreTime and store nothing twice. It also moves on when the
    // manager is not historic.
    nextStoreTime = periodEnd;
    if (!isHistoric())
        return;
    // The snapshots must be taken first, as writeStdRecord writes what they hold.
    prepareStoreRecord();
    writeStdRecord(time);
    lastStoredRecord = stamp;
}

void XCDriverDeviceRFManager::writeStdRecord(const XCDateTime& time) {
    const int32_t model = typeModelNumber();
    const XCWString name = getName();
    for (size_t i = 0; i < sensors.size(); ++i) {
        const XCWString path = sensorFilePath(time, i, false);
        // Cleared so that an error number seen in the handlers does not stem from an earlier call.
        errno = 0;
        try {
            writeTvfRecordAt(path, time, snapshots[i], model);
        } catch (const Domain::CoreExceptionNS::CoreException& e) {
            // Each sensor's file is its own: one that cannot be stored
            // costs the others nothing (a full card fails them all, told
            // in one line).
            const int error = errno;
            if (e.getCode() == kRecordHeldCode) {
                // The sensor's file has later records (the clock went back
                // while the daemon was stopped).
                XCDateTime stamp = time;
                stamp.truncateToPeriod(storePeriod());
                reportRecordHeld(name, stamp, XCDateTime());
                // A held record ends the writing for the remaining sensors too; the other failures
                // go on with the next sensor's file.
                return;
            }
            XCWString reason;
            utf8ToWide(reason, XCString(e.getMessage() ? e.getMessage() : "unexpected error"));
            logMessage(LogErr, L"%ls Record of '%ls.%ls' not stored.", reason.data(), name.data(),
                       sensors[i].name.data());
            reportRecordNotStored(name, path, error);
            continue;
        } catch (const std::exception& e) {
            const int error = errno;
            logMessage(LogErr, L"Record of '%ls.%ls' not stored.", name.data(), sensors[i].name.data());
            reportRecordNotStored(name, path, error);
            continue;
        }
        // Reached only when this sensor's write threw nothing.
        onRecordStored(time, storePeriod(), snapshots[i]);
        // Ends what this sensor's files met and the manager's hold.
        reportRecordStored(name, path);
    }
}

unsigned XCDriverDeviceRFManager::recordFileKind() const {
    return kTvfKind;
}

bool XCDriverDeviceRFManager::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                           const XCDateTime& to) {
    // The record period is only ever lowered: a query set to 60 minutes drops to 10 for a 10
    // minute store, while one set to 5 stays.
    if (storePeriod().getTotalSeconds() < records.getRecordPeriod().getTotalSeconds())
        records.setRecordPeriod(storePeriod());
    // Grouped by sensor, so that a month's file is opened once for however many of its variables
    // were requested.
    std::map<size_t, std::vector<TvfHistoryCell>> bySensor;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        if (!RfVars::isSensorCode(r.code) || RfVars::positionOf(r.code) >= sensors.size() ||
            RfVars::kindOf(r.code) >= RfVars::kKinds)
            continue;
        // The kind is passed on plus one: kind 0 gives 1, kind 3 gives 4.
        bySensor[RfVars::positionOf(r.code)].push_back(
            {r.cell, static_cast<int>(RfVars::kindOf(r.code) + 1), RfVars::kFieldType});
    }
    // Nothing to look up counts as success with no rows filled; false is kept for a lock that was
    // not obtained.
    if (bySensor.empty() || !from.isValid() || !to.isValid())
        return true;
    CSyncLock history(&getFileMutex());
    if (!history.lock(0xFFFFFFFFu))
        return false;
    // The search runs one period past the end: up to 31 January 23:55 with a 10 minute period, it
    // reaches 1 February 00:05 and so takes in the February file as well.
    const XCDateTime last = to + storePeriod();
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= last;
         month = dataFileMonth(month, 1)) {
        for (const auto& group : bySensor) {
            const XCWString path = sensorFilePath(month, group.first, false);
            XCTvfFile file;
            // A month without a file for this sensor is passed over, and the other sensors and
            // months are still read.
            if (path.isEmpty() || !file.open(path, true))
                continue;
            fillTvfHistoryRows(records, group.second, file, from, to, 1);
        }
    }
    return true;
}
