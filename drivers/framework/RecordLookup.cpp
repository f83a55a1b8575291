#include "drivers/framework/RecordLookup.h"

#include <cwchar>

#include <functional>
#include <memory>

#include "datafiles/DataFileRules.h"
#include "datafiles/XCStdFile.h"
#include "datafiles/XCTvfFile.h"
#include "datafiles/XCTvvFile.h"
#include "datafiles/XCVirtualFile.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/StdRecordSearch.h"
#include "drivers/framework/XCDriverDevice.h"
#include "drivers/framework/XCDriverFile.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/DriverSettings.h"
#include "foundation/text/VariableNames.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/time/XCTimeSpan.h"

namespace {

const size_t kPathSize = 1024;
// Months searched on each side of the date's month.
const int kMonthsAround = 11;

// The monthly files searched: those bearing a name of their own (a part of
// the driver that keeps its own files), or with none the driver's files.
struct FileSeries {
    XCDriver* driver = nullptr;
    XCWString fileName;

    XCWString path(const XCDateTime& month, unsigned kind) const {
        wchar_t buffer[kPathSize];
        buffer[0] = 0;
        if (!month.isValid())
            return XCWString();
        if (fileName.isEmpty())
            getDriverDataFilePath(driver, buffer, kPathSize, month, kind);
        else
            formatDataFilePath(buffer, kPathSize, currentDataFolder(), fileName, month,
                               dataFileExtension(kind));
        return XCWString(buffer);
    }
};

// One month's file of a family, open read-only: its records in date order,
// each with its time (period start), and the search of a record by date.
class MonthFile {
public:
    virtual ~MonthFile() = default;
    // True when the file opens and holds a record.
    virtual bool open(const FileSeries& series, const XCDateTime& month, unsigned kind) = 0;
    virtual int count() = 0;
    // The time of record i; false when it cannot be read or does not count.
    virtual bool startOf(int i, XCDateTime& out) = 0;
    // The first record whose stored date is at or after the date; -1 none.
    virtual int firstStoredAtOrAfter(const XCDateTime& date) = 0;
    // What a record's time lies before its stored date.
    virtual XCTimeSpan period() const = 0;
    // The shortest and the longest of it, where the period changed within
    // the month (RecordPeriodRuns); the searches reach over both.
    virtual XCTimeSpan shortestPeriod() const { return period(); }
    virtual XCTimeSpan longestPeriod() const { return period(); }

    // The latest record starting before the date (or at it, when inclusive);
    // records that cannot be read or do not count are passed over.
    bool latestBefore(const XCDateTime& date, bool inclusive, XCDateTime& out) {
        int i = firstStoredAtOrAfter(date + longestPeriod());
        for (int j = i < 0 ? count() - 1 : i; j >= 0; --j) {
            XCDateTime start;
            if (startOf(j, start) && (start < date || (inclusive && start == date))) {
                out = start;
                return true;
            }
        }
        return false;
    }
    // The earliest record starting after the date (or at it, when inclusive).
    bool earliestAfter(const XCDateTime& date, bool inclusive, XCDateTime& out) {
        int i = firstStoredAtOrAfter(date + shortestPeriod());
        if (i < 0)
            return false;
        for (int n = count(); i < n; ++i) {
            XCDateTime start;
            if (startOf(i, start) && (date < start || (inclusive && start == date))) {
                out = start;
                return true;
            }
        }
        return false;
    }
};

// The time of a record stored at `stored` (its period's end): less the
// period it was stored for, never before the end of the record before a
// change of period.
XCDateTime startOfStored(const XCDateTime& stored, const RecordPeriodRuns& runs,
                         const XCTimeSpan& filePeriod) {
    const XCDateTime start = stored - runs.periodOf(stored, filePeriod);
    const XCDateTime earliest = runs.earliestRowOf(stored);
    return earliest.isValid() && start < earliest ? earliest : start;
}

// A month file whose records carry their end date and whose index finds
// the first record stored at or after a date; the record period is set by
// the opening.
template <typename File> class IndexedMonthFile : public MonthFile {
public:
    int count() override { return file.recordCount(); }
    bool startOf(int i, XCDateTime& out) override {
        XCDateTime date;
        if (i < 0 || i >= count() || !file.readRecord(i) || !file.getRecordDate(date) || !date.isValid())
            return false;
        out = date - recordPeriod;
        return true;
    }
    int firstStoredAtOrAfter(const XCDateTime& date) override {
        // The file's search answers "at or after" only between its first and
        // last records; the ends are settled here.
        if (file.recordCount() <= 0 || file.lastRecordDate() < date)
            return -1;
        if (date <= file.firstRecordDate())
            return 0;
        return file.findRecord(date, 2);
    }
    XCTimeSpan period() const override { return recordPeriod; }

protected:
    File file;
    XCTimeSpan recordPeriod;
};

// VIRTUAL files, which devices that store pairs of code and value (Generic
// Modbus) write under their STD file's name; the record period is that of
// the file's header.
class VirtualMonthFile : public IndexedMonthFile<XCVirtualFile> {
public:
    bool open(const FileSeries& series, const XCDateTime& month, unsigned kind) override {
        return openPath(series.path(month, kind));
    }
    bool openPath(const XCWString& path) {
        if (path.isEmpty() || !file.open(path, true))
            return false;
        recordPeriod = XCTimeSpan(0, 0, 0, file.dataVersion() > 0 ? file.dataVersion() : 0, 0, 0);
        return file.recordCount() > 0;
    }
    bool startOf(int i, XCDateTime& out) override {
        XCDateTime date;
        if (i < 0 || i >= count() || !file.readRecord(i) || !file.getRecordDate(date) || !date.isValid())
            return false;
        out = startOfStored(date, file.periodRuns(), recordPeriod);
        return true;
    }
    XCTimeSpan shortestPeriod() const override { return file.periodRuns().shortest(recordPeriod); }
    XCTimeSpan longestPeriod() const override { return file.periodRuns().longest(recordPeriod); }
};

// STD-layout files; record periods from header item 310. In the channel
// family a record counts only when its channel (1 to 4) is in the mask,
// and its time is its stored date. Outside the channel family a month file
// that is not of the STD layout is read as a VIRTUAL file, the other layout
// kept under the same name.
class StdMonthFile : public MonthFile {
public:
    explicit StdMonthFile(unsigned channelMask = 0) : file(true), mask(channelMask) {}
    bool open(const FileSeries& series, const XCDateTime& month, unsigned kind) override {
        const XCWString path = series.path(month, kind);
        if (path.isEmpty())
            return false;
        if (!file.open(path, true)) {
            if (mask || !dataFileExists(path))
                return false;
            other.reset(new VirtualMonthFile());
            return other->openPath(path);
        }
        recordPeriod = mask ? XCTimeSpan() : file.getPeriod();
        return file.recordCount() > 0;
    }
    int count() override { return other ? other->count() : file.recordCount(); }
    bool startOf(int i, XCDateTime& out) override {
        if (other)
            return other->startOf(i, out);
        XCDateTime date;
        if (i < 0 || i >= count() || !file.readRecord(i) || !file.getRecordDate(date) || !date.isValid())
            return false;
        if (mask) {
            const unsigned channel = file.recordSubKey();
            if (channel < 1 || channel > 4 || !(mask & (1u << (channel - 1))))
                return false;
        }
        out = mask ? date : startOfStored(date, file.periodRuns(), recordPeriod);
        return true;
    }
    int firstStoredAtOrAfter(const XCDateTime& date) override {
        return other ? other->firstStoredAtOrAfter(date) : findFirstStdRecordAtOrAfter(file, date);
    }
    XCTimeSpan period() const override { return other ? other->period() : recordPeriod; }
    XCTimeSpan shortestPeriod() const override {
        return other  ? other->shortestPeriod()
               : mask ? recordPeriod
                      : file.periodRuns().shortest(recordPeriod);
    }
    XCTimeSpan longestPeriod() const override {
        return other ? other->longestPeriod() : mask ? recordPeriod : file.periodRuns().longest(recordPeriod);
    }

private:
    XCStdFile file;
    unsigned mask;
    XCTimeSpan recordPeriod;
    // The file read when the month's file is not of the STD layout.
    std::unique_ptr<VirtualMonthFile> other;
};

// TVF and TVV files, whose records carry their own period: the searches
// start from the file's first record's, reaching over the longest period a
// device stores with.
template <typename File> class TypedMonthFile : public IndexedMonthFile<File> {
public:
    bool startOf(int i, XCDateTime& out) override {
        File& file = this->file;
        XCDateTime date;
        if (i < 0 || i >= this->count() || !file.readRecord(i) || !file.getRecordDate(date) ||
            !date.isValid())
            return false;
        const int seconds = file.recordPeriodSeconds();
        out = date - (seconds >= 0 ? XCTimeSpan(0, 0, 0, seconds, 0, 0) : this->recordPeriod);
        return true;
    }
    XCTimeSpan shortestPeriod() const override { return XCTimeSpan(); }
    XCTimeSpan longestPeriod() const override {
        const XCTimeSpan hour(0, 1, 0, 0, 0, 0);
        return hour < this->recordPeriod ? this->recordPeriod : hour;
    }
    bool open(const FileSeries& series, const XCDateTime& month, unsigned kind) override {
        File& file = this->file;
        const XCWString path = series.path(month, kind);
        if (path.isEmpty() || !file.open(path, true) || file.recordCount() <= 0 || !file.readRecord(0))
            return false;
        const int seconds = file.recordPeriodSeconds();
        if (seconds < 0)
            return false;
        this->recordPeriod = XCTimeSpan(0, 0, 0, seconds, 0, 0);
        return true;
    }
};

typedef std::function<std::unique_ptr<MonthFile>()> MonthFileMaker;

// Searches the month after the date's (a record ending there can start in
// it), the date's month and eleven months back.
bool searchBack(const FileSeries& series, const XCDateTime& date, bool inclusive, unsigned kind,
                const MonthFileMaker& make, XCDateTime& out) {
    for (int offset = 1; offset >= -kMonthsAround; --offset) {
        std::unique_ptr<MonthFile> month = make();
        if (month->open(series, dataFileMonth(date, offset), kind) &&
            month->latestBefore(date, inclusive, out))
            return true;
    }
    return false;
}

bool searchForward(const FileSeries& series, const XCDateTime& date, bool inclusive, unsigned kind,
                   const MonthFileMaker& make, XCDateTime& out) {
    for (int offset = 0; offset <= kMonthsAround; ++offset) {
        std::unique_ptr<MonthFile> month = make();
        if (month->open(series, dataFileMonth(date, offset), kind) &&
            month->earliestAfter(date, inclusive, out))
            return true;
    }
    return false;
}

// The distance in microseconds.
long long distance(const XCDateTime& a, const XCDateTime& b) {
    const long long ua = static_cast<long long>(a.toUnixSeconds()) * 1000000 + a.getMicroseconds();
    const long long ub = static_cast<long long>(b.toUnixSeconds()) * 1000000 + b.getMicroseconds();
    return ua > ub ? ua - ub : ub - ua;
}

bool answer(bool found, const XCDateTime& time, XCDateTime& out) {
    out = found ? time : XCDateTime();
    return found;
}

} // namespace

void getDriverDataFilePath(XCDriver* driver, wchar_t* buffer, size_t size, const XCDateTime& month,
                           unsigned kind) {
    if (!buffer || size == 0)
        return;
    if (dynamic_cast<XCDriverDevice*>(driver) || dynamic_cast<XCDriverFile*>(driver)) {
        driver->getDataFilePath(buffer, size, month, kind);
        return;
    }
    std::swprintf(buffer, size, L"???");
}

namespace {

bool findNearest(const FileSeries& series, const XCDateTime& date, XCDateTime& out, unsigned kind,
                 const MonthFileMaker& make) {
    XCDateTime before;
    XCDateTime after;
    const bool hasBefore = date.isValid() && searchBack(series, date, true, kind, make, before);
    const bool hasAfter = date.isValid() && searchForward(series, date, true, kind, make, after);
    if (hasBefore && hasAfter)
        return answer(true, distance(before, date) <= distance(after, date) ? before : after, out);
    return answer(hasBefore || hasAfter, hasBefore ? before : after, out);
}

bool findPrevious(const FileSeries& series, const XCDateTime& date, XCDateTime& out, unsigned kind,
                  const MonthFileMaker& make) {
    XCDateTime found;
    return answer(date.isValid() && searchBack(series, date, false, kind, make, found), found, out);
}

bool findNext(const FileSeries& series, const XCDateTime& date, XCDateTime& out, unsigned kind,
              const MonthFileMaker& make) {
    XCDateTime found;
    return answer(date.isValid() && searchForward(series, date, false, kind, make, found), found, out);
}

std::unique_ptr<MonthFile> makeStd() {
    return std::unique_ptr<MonthFile>(new StdMonthFile());
}
std::unique_ptr<MonthFile> makeTvf() {
    return std::unique_ptr<MonthFile>(new TypedMonthFile<XCTvfFile>());
}
std::unique_ptr<MonthFile> makeTvv() {
    return std::unique_ptr<MonthFile>(new TypedMonthFile<XCTvvFile>());
}

MonthFileMaker channelMaker(unsigned mask) {
    return [mask]() { return std::unique_ptr<MonthFile>(new StdMonthFile(mask & 0xF)); };
}

FileSeries ownFiles(XCDriver* driver) {
    FileSeries series;
    series.driver = driver;
    return series;
}

// The local variant keeps the channel records of file drivers in their STD
// files, whatever kind is asked for.
unsigned channelKind(XCDriver* driver, unsigned kind) {
    DriverSettings* setup = DriverSettings::getInstance();
    if (setup && setup->isLocalProduct() && dynamic_cast<XCDriverFile*>(driver))
        return 0;
    return kind;
}

} // namespace

bool findNearestStdRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    return findNearest(ownFiles(driver), date, out, kind, makeStd);
}

bool findPreviousStdRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    return findPrevious(ownFiles(driver), date, out, kind, makeStd);
}

bool findNextStdRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    return findNext(ownFiles(driver), date, out, kind, makeStd);
}

bool findNearestTvfRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    return findNearest(ownFiles(driver), date, out, kind, makeTvf);
}

bool findPreviousTvfRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    return findPrevious(ownFiles(driver), date, out, kind, makeTvf);
}

bool findNextTvfRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    return findNext(ownFiles(driver), date, out, kind, makeTvf);
}

bool findNearestTvvRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    return findNearest(ownFiles(driver), date, out, kind, makeTvv);
}

bool findPreviousTvvRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    return findPrevious(ownFiles(driver), date, out, kind, makeTvv);
}

bool findNextTvvRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned kind) {
    return findNext(ownFiles(driver), date, out, kind, makeTvv);
}

bool findNearestChannelRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned mask,
                                  unsigned kind) {
    return findNearest(ownFiles(driver), date, out, channelKind(driver, kind), channelMaker(mask));
}

bool findPreviousChannelRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned mask,
                                   unsigned kind) {
    return findPrevious(ownFiles(driver), date, out, channelKind(driver, kind), channelMaker(mask));
}

bool findNextChannelRecordTime(XCDriver* driver, const XCDateTime& date, XCDateTime& out, unsigned mask,
                               unsigned kind) {
    return findNext(ownFiles(driver), date, out, channelKind(driver, kind), channelMaker(mask));
}

namespace {

// The data-file kinds searched for record times, in search order: the
// history-flag bit, the file kind and the search family.
enum RecordLookupFamily { LookupStd, LookupChannel, LookupEvent, LookupTvv };
struct RecordLookupKind {
    int flagBit;
    unsigned fileKind;
    RecordLookupFamily family;
};
const RecordLookupKind kRecordLookupKinds[] = {
    {0x1, 0, LookupStd},     {0x2, 1, LookupChannel}, {0x4, 2, LookupStd},
    {0x8, 3, LookupStd},     {0x10, 4, LookupStd},    {0x20, 5, LookupStd},
    {0x40, 15, LookupEvent}, {0x80, 16, LookupTvv},   {0x100, 17, LookupChannel},
};

// The files of the referenced variables that bear one name, with the
// history flags and the channels those variables choose.
struct RecordLookupFiles {
    FileSeries series;
    int historyFlags = 0;
    unsigned channel = 0;
};

// step: 0 nearest, 1 previous, 2 next.
bool lookUpRecordTime(const RecordLookupFiles& files, const RecordLookupKind& kind, int step,
                      const XCDateTime& date, XCDateTime& out) {
    unsigned fileKind = kind.fileKind;
    MonthFileMaker make;
    switch (kind.family == LookupChannel && files.channel == 0 ? LookupStd : kind.family) {
    case LookupChannel:
        fileKind = channelKind(files.series.driver, fileKind);
        make = channelMaker(files.channel);
        break;
    case LookupEvent:
        make = makeTvf;
        break;
    case LookupTvv:
        make = makeTvv;
        break;
    case LookupStd:
    default:
        make = makeStd;
        break;
    }
    return step == 0   ? findNearest(files.series, date, out, fileKind, make)
           : step == 1 ? findPrevious(files.series, date, out, fileKind, make)
                       : findNext(files.series, date, out, fileKind, make);
}

// The distance between two times in microseconds.
long long recordTimeDistance(const XCDateTime& a, const XCDateTime& b) {
    const XCTimeSpan span = a - b;
    long long micro = static_cast<long long>(span.getTotalSeconds()) * 1000000LL + span.getMicroseconds();
    return micro < 0 ? -micro : micro;
}

// Keeps the found time when it is strictly closer to the reference than the
// kept one.
void keepCloserRecordTime(const XCDateTime& found, const XCDateTime& reference, XCDateTime& kept) {
    if (!kept.isValid() ||
        (found != kept && recordTimeDistance(found, reference) < recordTimeDistance(kept, reference)))
        kept = found;
}

// The number at the start of the text; -1 when it holds no digit.
int leadingRecordChannel(const wchar_t* text) {
    int number = 0;
    bool any = false;
    for (; *text >= L'0' && *text <= L'9' && number < 100000; ++text) {
        number = number * 10 + (*text - L'0');
        any = true;
    }
    return any ? number : -1;
}

} // namespace

unsigned recordChannelOfVariable(const XCWString& name, unsigned channel) {
    const wchar_t* text = name.data();
    if (text == nullptr)
        return channel;
    auto begins = [text](const wchar_t* prefix) {
        return std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
    };
    auto addNumberedChannel = [&](size_t at) {
        const int number = static_cast<size_t>(name.length()) > at ? leadingRecordChannel(text + at) : -1;
        if (number >= 1 && number <= 3)
            channel |= 1u << (number - 1);
    };
    if (begins(L"VEVQ")) {
        addNumberedChannel(4);
    } else if (begins(L"FOX3V") || begins(L"FOX3A")) {
        if (begins(L"FOX3VN") || begins(L"FOX3AN") || begins(L"FOX3AEL"))
            channel = 8;
        else
            addNumberedChannel(5);
    } else if (begins(L"FOXV") || begins(L"FOXA")) {
        channel = 8;
    }
    return channel;
}

void findRecordTimesAround(const std::vector<XCWString>& references, const XCDateTime& date,
                           bool withNeighbours, XCDateTime& nearest, XCDateTime& previous, XCDateTime& next) {
    nearest = XCDateTime();
    previous = XCDateTime();
    next = XCDateTime();
    // Each device found is held once; its referenced variables' files are
    // grouped by the name they bear.
    std::vector<XCDriver*> drivers;
    std::vector<RecordLookupFiles> groups;
    for (const XCWString& reference : references) {
        XCWString scope, qualifier, deviceName, variableName;
        splitQualifiedVariableName(reference, scope, qualifier, deviceName, variableName, false);
        XCDriver* driver = nullptr;
        for (XCDriver* known : drivers)
            if (known->getName().equals(deviceName.data()))
                driver = known;
        if (driver == nullptr) {
            driver = findDriver(deviceName);
            if (driver == nullptr)
                continue;
            drivers.push_back(driver);
        }
        XCDriver::VariableHandle handle = 0;
        if (!driver->getVariableHandle(variableName.data(), handle))
            continue;
        const int flags = driver->getVariableHistoryFlags(handle);
        const XCWString fileName = driver->getVariableFileName(handle);
        driver->releaseVariableHandle(handle);
        if (fileName.isEmpty())
            continue;
        RecordLookupFiles* files = nullptr;
        for (RecordLookupFiles& known : groups)
            if (known.series.driver == driver && known.series.fileName == fileName)
                files = &known;
        if (files == nullptr) {
            groups.push_back(RecordLookupFiles());
            files = &groups.back();
            files->series.driver = driver;
            files->series.fileName = fileName;
        }
        if (flags & (0x2 | 0x100))
            files->channel = recordChannelOfVariable(variableName, files->channel);
        files->historyFlags |= flags;
    }
    for (const RecordLookupFiles& files : groups)
        for (const RecordLookupKind& kind : kRecordLookupKinds) {
            XCDateTime found;
            if ((files.historyFlags & kind.flagBit) && lookUpRecordTime(files, kind, 0, date, found) &&
                found.isValid())
                keepCloserRecordTime(found, date, nearest);
        }
    if (nearest.isValid() && withNeighbours) {
        for (const RecordLookupFiles& files : groups)
            for (const RecordLookupKind& kind : kRecordLookupKinds) {
                if (!(files.historyFlags & kind.flagBit))
                    continue;
                XCDateTime found;
                if (lookUpRecordTime(files, kind, 1, nearest, found) && found.isValid())
                    keepCloserRecordTime(found, nearest, previous);
                if (lookUpRecordTime(files, kind, 2, nearest, found) && found.isValid())
                    keepCloserRecordTime(found, nearest, next);
            }
    }
    for (XCDriver* driver : drivers)
        releaseDriver(driver);
}
