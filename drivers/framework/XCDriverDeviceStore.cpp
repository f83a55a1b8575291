// The device base's periodic records: the store tick, the snapshot and the
// STD, WATT, VIRTUAL, TVF and TVV writers.

#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCDriverTypeTable.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <string>

#include <sys/stat.h>

#include "datafiles/RecordStoreReport.h"
#include "datafiles/StdFileLayout.h"
#include "datafiles/XCStdFile.h"
#include "datafiles/XCTvfFile.h"
#include "datafiles/XCTvvFile.h"
#include "datafiles/XCVirtualFile.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/WidePath.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"

namespace {

const size_t kStorePathSize = 1024;
// The shortest header each kind of file can have: a file at least this long
// is a file that did not open, never the remains of a creation.
const long kVirtualMinHeaderLength = 12;
const long kTvfMinHeaderLength = 22;
const long kTvvMinHeaderLength = XCTvvFile::kHeaderLength;

// The older record code of a quantity whose newer code a file lacks; -1
// when there is none.
int olderRecordCode(int code) {
    switch (code) {
    case 2072:
        return 890;
    case 2073:
        return 892;
    case 2074:
        return 893;
    case 2076:
        return 891;
    case 2077:
        return 894;
    case 2078:
        return 895;
    default:
        return -1;
    }
}

// Whether a new file may be created at the path: nothing is there, or only
// the remains of a creation that never wrote a whole header.
bool mayCreateAt(const XCWString& path, long minHeaderLength) {
    std::string host;
    if (!widePathToHost(path, host))
        return false;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return S_ISREG(st.st_mode) && st.st_size < minHeaderLength;
}

[[noreturn]] void fail(const char* message) {
    throw Domain::CoreExceptionNS::CoreException(3, message);
}

[[noreturn]] void hold() {
    throw Domain::CoreExceptionNS::CoreException(XCDriverDevice::kRecordHeldCode,
                                                 "Record held: the file has later records.");
}

// A record dated before the file's last one is held: appended, it would go
// into the file's middle and count a period twice.
template <typename File> void holdIfBehind(File& file, const XCDateTime& stamp) {
    if (recordPrecedesFileEnd(file, stamp)) {
        file.close();
        hold();
    }
}

// Opens the file read-write, or creates it when nothing (or only the
// remains of a creation) is at the path and opens it again.
template <typename Create>
void openOrCreate(XCFile& file, const XCWString& path, long minHeaderLength, Create create,
                  const char* createFailure, const char* openFailure) {
    if (path.isEmpty())
        fail(openFailure);
    if (file.open(path, false))
        return;
    if (!mayCreateAt(path, minHeaderLength))
        fail(openFailure);
    if (!create(path))
        fail(createFailure);
    if (!file.open(path, false))
        fail(openFailure);
}

// A new TVF file holding the model number and one field per snapshot entry
// (record code as id, store type as field type).
bool createTvfFile(const XCWString& path, int32_t modelNumber,
                   const std::vector<StoreSnapshotEntry>& snapshot) {
    XCTvfFile layout(true);
    layout.setWriterTag(modelNumber);
    for (const StoreSnapshotEntry& entry : snapshot)
        layout.addField(entry.stdCode, static_cast<int16_t>(entry.stdType));
    return layout.create(path);
}

XCWString monthFilePath(const XCDriverDevice& driver, const XCDateTime& time, unsigned kind) {
    wchar_t buffer[kStorePathSize];
    buffer[0] = 0;
    driver.getDataFilePath(buffer, kStorePathSize, time, kind);
    return XCWString(buffer);
}

} // namespace

// ------------------------------------------------------------ store tick

unsigned XCDriverDevice::recordFileKind() const {
    return kStdKind;
}

int XCDriverDevice::getVariableHistoryFlags(VariableHandle) {
    switch (recordFileKind()) {
    case kTvfKind:
        return 0x40;
    case kTvvKind:
        return 0x80;
    default:
        return 0x1;
    }
}

XCWString XCDriverDevice::getVariableFileName(VariableHandle) {
    return getName();
}

void XCDriverDevice::storeIfDue(const XCDateTime& now) {
    storeIfDue(now, XCClock::monotonicUs());
}

void XCDriverDevice::storeIfDue(const XCDateTime& now, uint64_t monotonicUs) {
    const XCTimeSpan period = storePeriod();
    if (!storeEnabled || !now.isValid() || period.getTotalSeconds() <= 0)
        return;
    // Every tick is looked at, so that the watch compares each tick with the
    // one before it.
    const int64_t wallUs = static_cast<int64_t>(now.toUnixSeconds()) * 1000000 + now.getMicroseconds();
    const bool clockStepped = storeClockWatch.look(wallUs, monotonicUs) > 0;
    if (!newData)
        readingsSeenAt = XCDateTime();
    else if (!readingsSeenAt.isValid())
        readingsSeenAt = now;
    if (heldStoreTime.isValid()) {
        // The record kept while the files were held goes first, at its own
        // date; until it is stored, nothing else is.
        if (areFilesHeld())
            return;
        CSyncLock files(&fileMutex);
        if (!lockOrReport(files, L"data file"))
            return;
        const XCDateTime held = heldStoreTime;
        heldStoreTime = XCDateTime();
        storeRecord(held, period);
    }
    XCDateTime periodEnd = now;
    periodEnd.truncateToPeriod(period);
    periodEnd += period;
    if (!nextStoreTime.isValid()) {
        nextStoreTime = periodEnd;
        return;
    }
    if (now < nextStoreTime) {
        if (!(periodEnd < nextStoreTime))
            return;
        // The wall clock went back by more than a period. While the clock
        // is behind the last stored record's period the records are held
        // (the schedule stays), so that none lands among later-dated ones
        // and a counter's increments are not counted twice; past it, or
        // without a stored record, the schedule starts again from now.
        XCDateTime stamp = now;
        stamp.truncateToPeriod(period);
        if (lastStoredRecord.isValid() && !(lastStoredRecord < stamp)) {
            if (newData && isHistoric())
                reportRecordHeld(getName(), stamp, lastStoredRecord);
            return;
        }
        nextStoreTime = periodEnd;
        return;
    }
    // A tick a period or more late while the wall clock kept pace with the
    // monotonic one (a long line turn, a slow write, a busy machine): the
    // readings an earlier tick found before the due time are those of the
    // due period, stored under its date, and the next period is due at
    // once; readings that came only after it wait for it. After a step
    // forward the schedule starts again from now: the periods between have
    // no record, and the next record's counters hold their readings, so no
    // increment is invented.
    XCDateTime stamp = now;
    if (!clockStepped && nextStoreTime + period <= now && readingsSeenAt.isValid() &&
        readingsSeenAt < nextStoreTime) {
        stamp = nextStoreTime;
        nextStoreTime += period;
    } else {
        nextStoreTime = periodEnd;
    }
    if (!newData)
        return;
    if (!isHistoric()) {
        newData = false;
        readingsSeenAt = XCDateTime();
        return;
    }
    // The editor's import moves and renames data files while it holds the
    // file lock, until it holds or is undone: the record is kept with its
    // date and stored by the first tick that finds the files free, so that
    // it never lands under a name the import's undo needs. Another holder
    // is waited for, and when it does not let go in time, the record is
    // kept the same way.
    if (areFilesHeld()) {
        heldStoreTime = stamp;
        return;
    }
    CSyncLock files(&fileMutex);
    if (!lockOrReport(files, L"data file")) {
        heldStoreTime = stamp;
        return;
    }
    storeRecord(stamp, period);
}

void XCDriverDevice::storeRecord(const XCDateTime& now, const XCTimeSpan& period) {
    const XCWString driverName = getName();
    std::string failure;
    errno = 0;
    try {
        prepareStoreRecord();
        writeStdRecord(now);
        onRecordStored(now, period, storeSnapshot);
        newData = false;
        readingsSeenAt = XCDateTime();
        lastStoredRecord = now;
        lastStoredRecord.truncateToPeriod(period);
        reportRecordStored(driverName, monthFilePath(*this, now, recordFileKind()));
        return;
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        if (e.getCode() == kRecordHeldCode) {
            // Kept for the next due tick, with the values gathered until
            // then.
            XCDateTime stamp = now;
            stamp.truncateToPeriod(period);
            reportRecordHeld(driverName, stamp, XCDateTime());
            return;
        }
        failure = e.getMessage() ? e.getMessage() : "unexpected error";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    const int error = errno;
    XCWString reason;
    utf8ToWide(reason, XCString(failure.c_str()));
    logMessage(LogErr, L"%ls Record of '%ls' not stored.", reason.data(), driverName.data());
    reportRecordNotStored(driverName, monthFilePath(*this, now, recordFileKind()), error);
}

void XCDriverDevice::prepareStoreRecord() {
    collectStoreValues(true);
}

void XCDriverDevice::collectStoreValues(bool storedOnly) {
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    storeSnapshot.clear();
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* variable = it->second;
        if (!variable || !variable->getEnabled())
            continue;
        XCVSStoreInfo* store = variable->getStoreInfo();
        if (!store || (storedOnly && store->getStoreCode() == -1))
            continue;
        StoreSnapshotEntry entry;
        entry.name = variable->getName();
        entry.stdCode = store->getStoreCode();
        entry.stdType = store->getStoreType();
        variable->getAggregateDouble(entry.value);
        storeSnapshot.push_back(entry);
        variable->resetAggregate();
    }
}

// ---------------------------------------------------------------- writers

void XCDriverDevice::openMonthFile(XCFile& file, const XCDateTime& time, unsigned kind, CreateFile create,
                                   const char* createFailure, const char* openFailure) {
    const long minHeader = kind == kStdKind || kind == kWattKind ? kStdMinHeaderLength
                           : kind == kTvfKind                    ? kTvfMinHeaderLength
                                                                 : kVirtualMinHeaderLength;
    openOrCreate(
        file, monthFilePath(*this, time, kind), minHeader,
        [this, create](const XCWString& path) { return (this->*create)(path); }, createFailure, openFailure);
}

void XCDriverDevice::openStdFile(XCStdFile& file, const XCDateTime& time) {
    openMonthFile(file, time, kStdKind, &XCDriverDevice::createStdFile, "Can't create STD file!",
                  "Can't open STD file!");
}

void XCDriverDevice::openWattFile(XCStdFile& file, const XCDateTime& time) {
    openMonthFile(file, time, kWattKind, &XCDriverDevice::createWattFile, "Can't create WATT file!",
                  "Can't open WATT file!");
}

void XCDriverDevice::openVirtualFile(XCVirtualFile& file, const XCDateTime& time) {
    // Virtual files carry the STD kind's name and extension.
    openOrCreate(
        file, monthFilePath(*this, time, kStdKind), kVirtualMinHeaderLength,
        [this](const XCWString& path) { return createVirtualFile(path); }, "Can't create VIRTUAL file!",
        "Can't open VIRTUAL file!");
}

void XCDriverDevice::openTvfFile(XCTvfFile& file, const XCDateTime& time, int32_t modelNumber) {
    openOrCreate(
        file, monthFilePath(*this, time, kTvfKind), kTvfMinHeaderLength,
        [this, modelNumber](const XCWString& path) {
            return createTvfFile(path, modelNumber, storeSnapshot);
        },
        "Can't create TVF file!", "Can't open TVF file!");
}

void XCDriverDevice::writeStdRecord(const XCDateTime& time) {
    XCStdFile file;
    openStdFile(file, time);
    appendStdRecord(file, time, storeSnapshot);
}

void XCDriverDevice::writeWattRecord(const XCDateTime& time,
                                     const std::vector<StoreSnapshotEntry>& snapshot) {
    XCStdFile file;
    openWattFile(file, time);
    appendRecord(file, time, snapshot, "Can't add new record to WATT file!");
}

void XCDriverDevice::appendStdRecord(XCStdFile& file, const XCDateTime& time,
                                     const std::vector<StoreSnapshotEntry>& snapshot) {
    appendRecord(file, time, snapshot, "Can't add new record to STD file!");
}

void XCDriverDevice::appendRecord(XCStdFile& file, const XCDateTime& time,
                                  const std::vector<StoreSnapshotEntry>& snapshot, const char* failure) {
    const int dateIndex = file.findRecordVariable(kDateVariable);
    if (dateIndex < 0) {
        file.close();
        return;
    }
    const XCTimeSpan period = storePeriod();
    XCDateTime stamp = time;
    stamp.truncateToPeriod(period);
    holdIfBehind(file, stamp);
    // A period changed within the month is kept beside the file before the
    // first record of it goes in.
    const XCTimeSpan filePeriod = file.findHeaderVariable(310) >= 0 ? file.getPeriod() : XCTimeSpan();
    file.periodRuns().keepFor(file, file.getPath(), filePeriod, stamp, period, getName());
    if (!file.newRecord()) {
        file.close();
        fail(failure);
    }
    file.setRecordDouble(dateIndex, stamp.toUnixTime());
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable")) {
        file.close();
        fail(failure);
    }
    for (const StoreSnapshotEntry& entry : snapshot) {
        if (entry.stdCode < 0)
            continue;
        int index = file.findRecordVariable(entry.stdCode);
        if (index < 0 && olderRecordCode(entry.stdCode) >= 0)
            index = file.findRecordVariable(olderRecordCode(entry.stdCode));
        if (index >= 0)
            noteStoredNumber(entry, file.setRecordDouble(index, entry.value));
    }
    // A record the file did not take (a full disk) is a failure, not a
    // stored record.
    const bool appended = file.appendRecord();
    file.close();
    if (!appended)
        fail(failure);
}

void XCDriverDevice::noteStoredNumber(const StoreSnapshotEntry& entry, StoredNumber stored) {
    if (stored == StoredNumber::Fits)
        return;
    std::vector<int32_t>& logged = stored == StoredNumber::NoValue ? notANumberStoreCodes : unfitStoreCodes;
    // Logged once per variable, not with every record.
    if (std::find(logged.begin(), logged.end(), entry.stdCode) != logged.end())
        return;
    logged.push_back(entry.stdCode);
    const XCWString driverName = getName();
    if (stored == StoredNumber::NoValue)
        logMessage(LogWarning, L"Value of '%ls' of '%ls' is not a number: stored as no value.",
                   entry.name.data(), driverName.data());
    else
        logMessage(LogWarning,
                   L"Value %g of '%ls' of '%ls' does not fit its stored type: stored as the type's limit.",
                   entry.value, entry.name.data(), driverName.data());
}

// ------------------------------------------------- VIRTUAL, TVF and TVV

void XCDriverDevice::writeVirtualRecord(const XCDateTime& time) {
    XCVirtualFile file;
    openVirtualFile(file, time);
    appendVirtualRecord(file, time);
}

void XCDriverDevice::appendVirtualRecord(XCVirtualFile& file, const XCDateTime& time) {
    const char* failure = "Can't add new record to VIRTUAL file!";
    const XCTimeSpan period = storePeriod();
    XCDateTime stamp = time;
    stamp.truncateToPeriod(period);
    holdIfBehind(file, stamp);
    file.periodRuns().keepFor(file, file.getPath(), XCTimeSpan(0, 0, 0, file.dataVersion(), 0, 0), stamp,
                              period, getName());
    if (!file.newRecord()) {
        file.close();
        fail(failure);
    }
    file.setRecordDate(stamp.toUnixTime());
    for (const StoreSnapshotEntry& entry : storeSnapshot)
        noteStoredNumber(entry, file.addValue(entry.stdCode, entry.value));
    const bool appended = file.appendRecord();
    file.close();
    if (!appended)
        fail(failure);
}

template <typename File>
void XCDriverDevice::appendTypedFieldRecord(File& file, const XCDateTime& time, const XCTimeSpan& period,
                                            const std::vector<StoreSnapshotEntry>& snapshot,
                                            const char* failure) {
    XCDateTime stamp = time;
    stamp.truncateToPeriod(period);
    holdIfBehind(file, stamp);
    if (!file.newRecord(stamp, static_cast<int>(period.getTotalSeconds()))) {
        file.close();
        fail(failure);
    }
    for (const StoreSnapshotEntry& entry : snapshot) {
        StoredNumber stored = StoredNumber::Fits;
        if (file.setFieldDouble(entry.stdCode, static_cast<int16_t>(entry.stdType), entry.value, &stored))
            noteStoredNumber(entry, stored);
    }
    const bool appended = file.appendRecord();
    file.close();
    if (!appended)
        fail(failure);
}

void XCDriverDevice::writeTvfRecord(const XCDateTime& time, int32_t modelNumber) {
    XCTvfFile file;
    openTvfFile(file, time, modelNumber);
    appendTvfRecord(file, time);
}

int32_t XCDriverDevice::typeModelNumber() const {
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    if (table == nullptr)
        return -1;
    return table->getDriverTableEntryField(XCDriverTypeTable::findDriverTypeIndex(XCWString(getType())));
}

void XCDriverDevice::writeTvfRecordAt(const XCWString& path, const XCDateTime& time,
                                      const std::vector<StoreSnapshotEntry>& snapshot, int32_t modelNumber) {
    XCTvfFile file;
    openOrCreate(
        file, path, kTvfMinHeaderLength,
        [modelNumber, &snapshot](const XCWString& newPath) {
            return createTvfFile(newPath, modelNumber, snapshot);
        },
        "Can't create TVF file!", "Can't open TVF file!");
    appendTypedFieldRecord(file, time, storePeriod(), snapshot, "Can't add new record to TVF file!");
}

void XCDriverDevice::appendTvfRecord(XCTvfFile& file, const XCDateTime& time) {
    appendTypedFieldRecord(file, time, storePeriod(), storeSnapshot, "Can't add new record to TVF file!");
}

void XCDriverDevice::writeTvvRecord(const XCDateTime& time, int32_t modelNumber) {
    XCTvvFile file;
    openOrCreate(
        file, monthFilePath(*this, time, kTvvKind), kTvvMinHeaderLength,
        [modelNumber](const XCWString& path) {
            // TVV records carry their field ids: the new file needs no list.
            XCTvvFile layout(true);
            layout.setWriterTag(modelNumber);
            return layout.create(path);
        },
        "Can't create TVV file!", "Can't open TVV file!");
    appendTypedFieldRecord(file, time, storePeriod(), storeSnapshot, "Can't add new record to TVV file!");
}
