// The history of the remote devices of a remote engine driver, answered in
// the requesting thread from the month files its downloads wrote.

#include <cmath>
#include <cwchar>
#include <map>

#include "datafiles/RecordRowDate.h"
#include "datafiles/XCVirtualFile.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/EventHistoryRecordSet.h"
#include "drivers/framework/HistoryRecordSet.h"
#include "drivers/remote_engines/XCDriverVirtualEngine.h"
#include "foundation/text/TextIds.h"
#include "model/values/XCValueComplexCLW.h"
#include "model/values/XCValueComplexMEKES.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariableRemote.h"

namespace {

// Length in wide characters, not bytes, of the path buffers that queryHistory and
// queryEventHistory give to buildRemoteDataFileName together with this size.
const size_t kRemoteHistoryPathSize = 1024;

// A use permit of the driver for the time of one query: the configuration
// rebuild, which replaces the variables, waits for every permit.
class HistoryUse {
public:
    // The wait has a limit, so construction can end without a permit; callers test held() before
    // they look up any variable of the driver.
    explicit HistoryUse(XCDriver& driver)
        : m_driver(driver), m_held(driver.acquireUse(XCDriver::kLockWaitMs)) {}
    // Gives back just what was acquired. As a destructor it also covers the early returns of the
    // queries, so a permit cannot outlive its query and hold up a rebuild.
    ~HistoryUse() {
        if (m_held)
            m_driver.releaseUse();
    }
    // A copy would release the same permit a second time.
    HistoryUse(const HistoryUse&) = delete;
    HistoryUse& operator=(const HistoryUse&) = delete;
    bool held() const { return m_held; }

private:
    XCDriver& m_driver;
    bool m_held;
};

// Null for a null variable, for another kind and for a failed cast, so callers have a single
// result to test.
XCVSVariableRemote* historyRemoteOf(XCVSVariable* variable) {
    return variable != nullptr && variable->getKind() == 3 ? dynamic_cast<XCVSVariableRemote*>(variable)
                                                           : nullptr;
}

// The remote name's part before its first point (device) and after it.
void historySplitRemoteName(const XCWString& remoteName, XCWString& device, XCWString& code) {
    // "METER1.AE.P1" gives device "METER1" and code "AE.P1", since later points stay in the code.
    // A name without a point is all device with an empty code.
    const int dot = remoteName.find(L".");
    if (dot < 0) {
        device = remoteName;
        code = XCWString();
        return;
    }
    device.assignLeft(remoteName, dot);
    code.assignTail(remoteName, dot + 1);
}

// The requested variables of the driver that are remote variables, with
// their cells and the parts of their remote names.
struct HistoryRemoteColumn {
    // Position in a row of the record set under which the value is stored.
    int cell;
    // Not owned: it points into the driver's variables and holds good while the query's use permit
    // is held.
    XCVSVariableRemote* remote;
    XCWString device;
    XCWString code;
};

// Keeps the order of the request but drops codes the driver does not know and variables that are
// not remote, so cells must be taken from the columns and not from their position in the list.
std::vector<HistoryRemoteColumn> historyRemoteColumns(HistoryRecordSet& records, XCDriver& driver) {
    std::vector<HistoryRemoteColumn> out;
    for (const HistoryRecordSet::Requested& requested : records.requestedVariables(driver)) {
        XCVSVariableRemote* remote = historyRemoteOf(driver.findVariableByCode(requested.code));
        if (remote == nullptr)
            continue;
        HistoryRemoteColumn column{requested.cell, remote, XCWString(), XCWString()};
        historySplitRemoteName(remote->getRemoteName(), column.device, column.code);
        out.push_back(column);
    }
    return out;
}

// The record date of the file's current record as a date; with a grid it
// is the record's row: the remote server answered it at its period's start
// already, so it only keeps to the grid of that period (a zero period for
// records dated by their own time).
XCDateTime historyRecordDate(const XCVirtualFile& file, const XCTimeSpan* grid) {
    // Value files pass their period as the grid and closing files pass kOwnTime; charging and
    // event files pass null and get the stored date unchanged.
    if (grid != nullptr)
        return recordRowDate(file.recordDateValue(), *grid, 5, RecordDateMark::PeriodStart);
    return XCDateTime(file.recordDateValue());
}

// The grid of records dated by their own time (closings): no period.
const XCTimeSpan kOwnTime;

// Absence is the exact marker kNoValue, so zero and negative numbers count as values.
bool historyHas(double value) {
    return value != XCVirtualFile::kNoValue;
}

// Opens the file read only and finds its first record at or after from;
// false when it does not open, true with index -1 when the file holds
// nothing of the period (the margin widens the period for rounded dates).
bool historyOpen(XCVirtualFile& file, const wchar_t* path, const XCDateTime& from, const XCDateTime& to,
                 const XCTimeSpan& margin, int& index) {
    // Set before anything can fail, so a caller finds a negative index whenever there is nothing
    // to walk, whether or not the file opened.
    index = -1;
    if (path == nullptr || path[0] == 0 || !file.open(XCWString(path), true))
        return false;
    const XCDateTime first = file.firstRecordDate();
    const XCDateTime last = file.lastRecordDate();
    // With a margin of 15 minutes, a request ending at 09:50 still searches a file beginning at
    // 10:00, because 10:05 is not before 10:00. If either end date of the file is invalid the test
    // is left out and the index is searched.
    if (first.isValid() && last.isValid() && (to + margin < first || from > last + margin))
        return true;
    // The index finds dates between its first and last entries only.
    index = first.isValid() && from <= first ? 0 : file.findRecord(from, 2);
    return true;
}

// Visits the records of the period from the index on, in date order, with
// their dates (as rows on the grid, or as stored without one); the end date
// itself is read only when endIncluded.
template <typename Visit>
void historyWalk(XCVirtualFile& file, int index, const XCDateTime& from, const XCDateTime& to,
                 const XCTimeSpan* grid, bool endIncluded, Visit visit) {
    const int count = file.recordCount();
    for (int i = index; i < count; ++i) {
        // A record that cannot be read is passed over; the rest of the period is still visited.
        if (!file.readRecord(i, false))
            continue;
        const XCDateTime date = historyRecordDate(file, grid);
        // The start index may lie before the period, and a date brought to the grid can differ
        // from the stored one, so the start is tested again on the final date.
        if (date < from)
            continue;
        // Ending at the first date past the period relies on records being in date order. For an
        // end of 12:00, a record of 12:00 is visited when endIncluded is set and ends the walk
        // otherwise.
        if (endIncluded ? date > to : date >= to)
            break;
        // The visitor reads its values with file.getValue, so it has to run while this record is
        // the current one.
        visit(date);
    }
}

} // namespace

// Collects the requested remote devices with their selection bits, then goes through months,
// devices and kinds of file. True when at least one file was read or no remote variable was
// requested; false for an invalid date, a permit not obtained or no file read.
bool XCDriverVirtualEngine::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                         const XCDateTime& to) {
    XCTimeSpan store;
    getStorePeriod(store);
    records.lowerFirstPeriod(store);
    if (!from.isValid() || !to.isValid())
        return false;
    // Held to the end of the query: the readers called below look the variables up again for every
    // file.
    const HistoryUse use(*this);
    if (!use.held())
        return false;
    // Variables of one device share its files. Joining their flags under the device name has each
    // reader go through a device's file once a month, not once for every variable.
    std::map<XCWString, uint64_t> devices;
    for (const HistoryRemoteColumn& column : historyRemoteColumns(records, *this)) {
        uint64_t flags = 0;
        column.remote->getFlags(flags);
        devices[column.device] |= flags;
    }
    if (devices.empty())
        return true;
    // The selection bits of a device's variables and the files they read.
    enum Reader { Values, Charging, Closings };
    // Bit numbers are tested against the joined flags: 0x40040 has bits 6 and 18 set, so the files
    // of kinds 0 and 14 are read. Kind 8 stands twice, as bit 14 reads it as plain values and bit
    // 20 as closings; a device with both bits has it read both ways.
    static const struct {
        int bit;
        int kind;
        Reader reader;
    } kReaders[] = {{6, 0, Values}, {18, 14, Charging}, {19, 5, Values}, {14, 8, Values}, {20, 8, Closings}};
    bool result = false;
    // One store period is added to the end: with 15 minutes, an end of 31 March 23:50 reaches 1
    // April 00:05, so the April files are opened as well. The readers still hold to the requested
    // end.
    const XCDateTime last = to + store;
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= last;
         month = dataFileMonth(month, 1)) {
        for (const auto& device : devices) {
            for (const auto& reader : kReaders) {
                if ((device.second & (uint64_t(1) << reader.bit)) == 0)
                    continue;
                wchar_t path[kRemoteHistoryPathSize];
                buildRemoteDataFileName(path, kRemoteHistoryPathSize, month, device.first, reader.kind);
                // An empty path means that no file name could be built for this device and kind.
                if (path[0] == 0)
                    continue;
                const bool read = reader.reader == Charging ? readChargingHistoryFile(records, from, to, path)
                                  : reader.reader == Closings
                                      ? readClosingHistoryFile(records, from, to, path)
                                      : readHistoryFile(records, from, to, path);
                // One file that was read makes the query succeed; absent months or kinds leave
                // gaps in the rows without failing it. The reader has already run here, so an
                // earlier success does not skip it.
                result = result || read;
            }
        }
    }
    return result;
}

// Copies plain values, found by store code, into the requested cells. False when the path is empty
// or the file does not open; a file with nothing to give still counts as read.
bool XCDriverVirtualEngine::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                            const XCDateTime& to, const wchar_t* path) {
    XCVirtualFile file;
    XCTimeSpan period;
    getStorePeriod(period);
    // This first opening serves to learn the file's own period, which historyOpen needs as its
    // margin below.
    if (path == nullptr || path[0] == 0 || !file.open(XCWString(path), true))
        return false;
    // A positive dataVersion replaces the driver's store period for this file; zero or less keeps
    // the store period. The result is both the search margin and the grid of the rows.
    if (file.dataVersion() > 0)
        period = XCTimeSpan(0, 0, 0, file.dataVersion(), 0, 0);
    records.lowerFirstPeriod(period);
    // historyOpen opens the same object again, so it is closed first.
    file.close();
    int index = -1;
    if (!historyOpen(file, path, from, to, period, index) || index < 0)
        return true;

    // The cells and the identifiers their values are stored under.
    std::vector<std::pair<int, int32_t>> columns;
    for (const HistoryRecordSet::Requested& requested : records.requestedVariables(*this)) {
        XCVSVariable* variable = findVariableByCode(requested.code);
        if (variable == nullptr)
            continue;
        // A variable with its own store information is read under its own store code; the search
        // by remote name below is for the others.
        if (XCVSStoreInfo* store = variable->getStoreInfo()) {
            columns.emplace_back(requested.cell, store->getStoreCode());
            continue;
        }
        XCVSVariableRemote* remote = historyRemoteOf(variable);
        // Equal names mean that the variable stands for no other one, so there is no stored
        // variable to look for.
        if (remote == nullptr || remote->getName() == remote->getRemoteName())
            continue;
        // A variable of the driver's own stands for the remote variable of
        // that name, whose values are stored.
        const auto bound = remoteVariables.find(remote->getRemoteName());
        if (bound == remoteVariables.end())
            continue;
        // Several variables can share one remote name; the first with store information is taken,
        // which leaves one column for the cell.
        for (XCVSVariableRemote* candidate : bound->second)
            if (XCVSStoreInfo* store = candidate->getStoreInfo()) {
                columns.emplace_back(requested.cell, store->getStoreCode());
                break;
            }
    }
    if (columns.empty())
        return true;
    historyWalk(file, index, from, to, &period, false, [&](const XCDateTime& date) {
        // The row is fetched at the first value present, so a record without any requested value
        // adds no empty row.
        HistoryRecordSet::Row* row = nullptr;
        for (const auto& column : columns) {
            const double value = file.getValue(column.second);
            if (!historyHas(value))
                continue;
            if (row == nullptr)
                row = records.findOrInsertRecord(date);
            if (row != nullptr)
                row->setDouble(column.first, value);
        }
    });
    return true;
}

// Turns each record into one charging value for every requested socket or plug. The columns are
// worked out once before the walk, as the names do not change from record to record.
bool XCDriverVirtualEngine::readChargingHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                                    const XCDateTime& to, const wchar_t* path) {
    XCVirtualFile file;
    int index = -1;
    if (!historyOpen(file, path, from, to, XCTimeSpan(), index))
        return false;
    if (index < 0)
        return true;
    // The flag plug marks codes that begin with "PLUG", which are tested differently from numbered
    // sockets when a record is read.
    struct Column {
        int cell;
        int socket;
        bool plug;
        XCWString socketName;
    };
    std::vector<Column> columns;
    for (const HistoryRemoteColumn& requested : historyRemoteColumns(records, *this)) {
        const XCWString& remoteName = requested.remote->getRemoteName();
        const XCWString& device = requested.device;
        const XCWString& code = requested.code;
        if (code.find(L"TMEKES") < 0)
            continue;
        // Socket 1 is the default and stays for a code such as "TMEKES" that has no number between
        // two points.
        Column column{requested.cell, 1, false, XCWString()};
        // "PLUG B" is socket 2 and other plugs are socket 1. For device "POST1" and code "PLUG
        // A.TMEKES" the name becomes "POST1.PLUG A".
        if (std::wcsncmp(code.data(), L"PLUG", 4) == 0) {
            column.plug = true;
            column.socket = std::wcsncmp(code.data(), L"PLUG B", 6) == 0 ? 2 : 1;
            XCWString head = code;
            const int dot = code.find(L".");
            if (dot >= 0)
                head.assignLeft(code, dot);
            column.socketName = device;
            column.socketName += L".";
            column.socketName += head;
        } else {
            const int first = code.find(L".");
            int lastDot = -1;
            for (int i = code.length() - 1; i >= 0 && lastDot < 0; --i)
                if (code.data()[i] == L'.')
                    lastDot = i;
            // The number stands after the first point, provided that a later point follows: in
            // "SOCKET.3.TMEKES" the points are at 6 and 8 and the conversion stops at the second
            // with 3. Text that is no number gives 0 and is dropped by the range test.
            if (first >= 0 && lastDot > first)
                column.socket = static_cast<int>(std::wcstol(code.data() + first + 1, nullptr, 10));
            // The socket's identifiers are those of sockets 1 to 6.
            if (column.socket < 1 || column.socket > 6)
                continue;
            // The full remote name is cut at its last point and the socket number added:
            // "POST1.TMEKES" becomes "POST1.1". A code that is not empty implies a point in the
            // name, so the cut position is found.
            int remoteLast = -1;
            for (int i = remoteName.length() - 1; i >= 0 && remoteLast < 0; --i)
                if (remoteName.data()[i] == L'.')
                    remoteLast = i;
            XCWString prefix;
            prefix.assignLeft(remoteName, remoteLast);
            wchar_t name[512];
            std::swprintf(name, sizeof name / sizeof name[0], L"%ls.%d", prefix.data() ? prefix.data() : L"",
                          column.socket);
            column.socketName = XCWString(name);
        }
        columns.push_back(column);
    }
    historyWalk(file, index, from, to, nullptr, false, [&](const XCDateTime& date) {
        HistoryRecordSet::Row* row = records.findOrInsertRecord(date);
        if (row == nullptr)
            return;
        for (const Column& column : columns) {
            const int s = column.socket;
            const double socket = file.getValue(s - 1);
            // The first value of a numbered socket must hold the socket's own number: socket 3
            // reads identifier 2 and expects a 3 there. For a plug it is enough that a value is
            // present.
            if (!historyHas(socket) || (!column.plug && socket != s))
                continue;
            XCValueComplexMEKES record;
            record.socket = column.socketName;
            record.plug = s;
            // Each further value lies a hundred identifiers on: socket 2 has its number under 1,
            // the end under 101, the begin under 201, energy under 301, tag under 401 and serial
            // under 501.
            const double endDate = file.getValue(s + 99);
            const double requestDate = file.getValue(s + 199);
            if (historyHas(endDate))
                record.end = XCDateTime(endDate);
            if (historyHas(requestDate))
                record.begin = XCDateTime(requestDate);
            const double energy = file.getValue(s + 299);
            const double tag = file.getValue(s + 399);
            const double serial = file.getValue(s + 499);
            // Missing numbers become -1, which keeps them apart from a measured zero; missing
            // dates leave the fields as the record was constructed.
            record.energy = historyHas(energy) ? energy : -1.0;
            record.tag = historyHas(tag) ? tag : -1.0;
            record.serial = historyHas(serial) ? serial : -1.0;
            XCValue value;
            value.setComplex(record);
            row->setValue(column.cell, value);
        }
    });
    return true;
}

// Joins the separately stored closing fields of a record into one value holding a list of
// closings. The variable names are parsed into contract, period and field before the walk, so each
// record needs lookups by store code alone.
bool XCDriverVirtualEngine::readClosingHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                                   const XCDateTime& to, const wchar_t* path) {
    XCVirtualFile file;
    int index = -1;
    if (!historyOpen(file, path, from, to, XCTimeSpan(), index))
        return false;
    if (index < 0)
        return true;
    // The first requested TCLW cell receives the value; while this is -1 no value is set.
    int cell = -1;
    for (const HistoryRemoteColumn& requested : historyRemoteColumns(records, *this))
        if (requested.code.equals(L"TCLW")) {
            cell = requested.cell;
            break;
        }
    // The closing fields in the order of a closing; the last one is a date.
    static const wchar_t* const kFields[] = {L"AEABS", L"AEINC", L"IEABS", L"IEINC", L"CEABS", L"CEINC",
                                             L"MD",    L"EXC",   L"RES7",  L"RES8",  L"AEQ",   L"IEQ",
                                             L"CEQ",   L"RES7Q", L"RES8Q", L"MDQ",   L"EXCQ",  L"MDDT"};
    const int kFieldCount = static_cast<int>(sizeof kFields / sizeof kFields[0]);
    // The contract runs from 1 to 3, the period from 1 to 9 with 0 for the total, and the field is
    // an index into kFields.
    struct ClosingVariable {
        int contract;
        int period;
        int field;
        int32_t storeCode;
    };
    std::vector<ClosingVariable> closingVariables;
    // Store codes of the end dates of contracts 1 to 3; -1 means that the contract's closings get
    // no end date from the file.
    int32_t endCodes[3] = {-1, -1, -1};
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariableRemote* remote = historyRemoteOf(it->second);
        // Flag 20 is the number that the table in queryHistory pairs with this reader.
        if (remote == nullptr || !remote->hasFlag(20))
            continue;
        XCWString device, name;
        historySplitRemoteName(remote->getRemoteName(), device, name);
        XCVSStoreInfo* store = remote->getStoreInfo();
        const int length = name.length();
        bool endDate = false;
        for (int c = 0; c < 3 && !endDate; ++c) {
            const wchar_t* suffix[] = {L"DT_ENDC1", L"DT_ENDC2", L"DT_ENDC3"};
            // Each suffix has 8 characters; the length is tested first so that the comparison does
            // not begin before the name.
            if (length >= 8 && std::wcscmp(name.data() + length - 8, suffix[c]) == 0) {
                endCodes[c] = store != nullptr ? store->getStoreCode() : -1;
                endDate = true;
            }
        }
        if (endDate || store == nullptr)
            continue;
        // "<field>C<contract>TOT" or "<field>C<contract>P<period>"; a name
        // too short for its digits names no closing field.
        ClosingVariable variable{0, 0, -1, store->getStoreCode()};
        XCWString field;
        // "AEABSC1TOT" has 10 characters: the one at index 6 gives contract 1, the first 5 are the
        // field "AEABS", and the period is 0.
        if (length > 5 && std::wcscmp(name.data() + length - 3, L"TOT") == 0) {
            variable.contract = name.data()[length - 4] - L'0';
            variable.period = 0;
            field.assignLeft(name, length - 5);
        } else if (length > 4) {
            // "MDC2P4" has 6 characters: the last gives period 4, the one at index 3 contract 2,
            // and the first 2 are the field "MD". A character that is no digit falls outside the
            // ranges tested below.
            variable.period = name.data()[length - 1] - L'0';
            variable.contract = name.data()[length - 3] - L'0';
            field.assignLeft(name, length - 4);
            // Period 0 is kept for names ending in "TOT", so "P0" is refused here.
            if (variable.period < 1 || variable.period > 9)
                continue;
        } else {
            continue;
        }
        if (variable.contract < 1 || variable.contract > 3)
            continue;
        for (int f = 0; f < kFieldCount && variable.field < 0; ++f)
            if (field.equals(kFields[f]))
                variable.field = f;
        if (variable.field >= 0)
            closingVariables.push_back(variable);
    }
    historyWalk(file, index, from, to, &kOwnTime, false, [&](const XCDateTime& date) {
        HistoryRecordSet::Row* row = records.findOrInsertRecord(date);
        if (row == nullptr || cell < 0)
            return;
        // Made anew for each record, so no field of one closing date carries over into the next.
        XCValueComplexCLW::Closing table[3][10];
        bool filled[3][10] = {};
        for (int c = 0; c < 3; ++c) {
            // One end date serves the total and all nine periods of its contract.
            const double end = endCodes[c] >= 0 ? file.getValue(endCodes[c]) : XCVirtualFile::kNoValue;
            for (int p = 0; p < 10; ++p) {
                table[c][p].contract = c + 1;
                table[c][p].period = p;
                if (historyHas(end))
                    table[c][p].periodEnd = XCDateTime(end);
            }
        }
        for (const ClosingVariable& variable : closingVariables) {
            const double value = file.getValue(variable.storeCode);
            if (!historyHas(value))
                continue;
            XCValueComplexCLW::Closing& closing = table[variable.contract - 1][variable.period];
            // The last of the 18 names, index 17, is a date and has no counter in the list below.
            if (variable.field == kFieldCount - 1) {
                closing.maxDemandTime = XCDateTime(value);
            } else {
                // These 17 pointers follow the order of kFields from index 0 to 16; a change to
                // one list needs the same change to the other. The stored number loses its
                // fraction: 12.9 becomes 12.
                int32_t* fields[] = {&closing.activeAbsolute,     &closing.activeIncrement,
                                     &closing.inductiveAbsolute,  &closing.inductiveIncrement,
                                     &closing.capacitiveAbsolute, &closing.capacitiveIncrement,
                                     &closing.maxDemand,          &closing.excess,
                                     &closing.reserve7,           &closing.reserve8,
                                     &closing.activeQuality,      &closing.inductiveQuality,
                                     &closing.capacitiveQuality,  &closing.reserve7Quality,
                                     &closing.reserve8Quality,    &closing.maxDemandQuality,
                                     &closing.excessQuality};
                *fields[variable.field] = static_cast<int32_t>(value);
            }
            // An end date alone does not mark a closing, so the list has only those with at least
            // one field present.
            filled[variable.contract - 1][variable.period] = true;
        }
        XCValueComplexCLW closings;
        // Closings are listed by contract, and within a contract the total comes before periods 1
        // to 9.
        for (int c = 0; c < 3; ++c)
            for (int p = 0; p < 10; ++p)
                if (filled[c][p])
                    closings.closings.push_back(table[c][p]);
        XCValue value;
        value.setComplex(closings);
        row->setValue(cell, value);
    });
    return true;
}

// Walks the months as queryHistory does, with one file of kind 13 for each device. True when a
// file was read or no device has events to read.
bool XCDriverVirtualEngine::queryEventHistory(EventHistoryRecordSet& records, const XCDateTime& from,
                                              const XCDateTime& to) {
    if (!from.isValid() || !to.isValid())
        return false;
    const HistoryUse use(*this);
    if (!use.held())
        return false;
    // The remote devices of the driver's variables whose device events are
    // downloaded.
    std::vector<XCWString> devices;
    // The list of download items is emptied by a configuration rebuild, so it is read under the
    // use permit; the names are copied out.
    for (const DownloadItem& item : downloadItems)
        if (item.kind == 13 && !item.device.equals(L"R$SYS"))
            devices.push_back(item.device);
    if (devices.empty())
        return true;
    XCTimeSpan store;
    getStorePeriod(store);
    bool result = false;
    const XCDateTime last = to + store;
    for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= last;
         month = dataFileMonth(month, 1)) {
        for (const XCWString& device : devices) {
            wchar_t path[kRemoteHistoryPathSize];
            buildRemoteDataFileName(path, kRemoteHistoryPathSize, month, device, 13);
            if (path[0] != 0 && readDeviceEventFile(records, from, to, path, device))
                result = true;
        }
    }
    return result;
}

bool XCDriverVirtualEngine::readDeviceEventFile(EventHistoryRecordSet& records, const XCDateTime& from,
                                                const XCDateTime& to, const wchar_t* path,
                                                const XCWString& device) {
    XCWString name = getName();
    name += L".";
    name += device;
    name += L".TEVE";
    // For driver "PLANT" and device "METER1" the column is "PLANT.METER1.TEVE". It is looked up
    // before the file is opened, so a device that was not requested costs no reading.
    const int column = records.indexOfVariable(name);
    if (column < 0)
        return false;
    XCVirtualFile file;
    int index = -1;
    if (!historyOpen(file, path, from, to, XCTimeSpan(), index))
        return false;
    if (index < 0)
        return true;
    // Unlike the other readers this one includes the end itself: an event dated exactly at the end
    // is given.
    historyWalk(file, index, from, to, nullptr, true, [&](const XCDateTime& date) {
        // The events of one date are stored under ids 1, 2, ...
        EventHistoryRecordSet::Row* row = nullptr;
        // The first identifier without a value ends the list, so the numbering must have no gaps.
        for (int32_t k = 1;; ++k) {
            const double number = file.getValue(k);
            if (!historyHas(number))
                break;
            XCString id;
            // The stored number is a text identifier. The value carries it as a text reference in
            // markup, not as the wording of the event.
            makeStringId(static_cast<int32_t>(number), id);
            XCString text("<textId>");
            text += id;
            text += "</textId>";
            XCValue value;
            value.setString(text.data());
            // Events of one date share a row, and addValue puts them one after another under the
            // same column.
            if (row == nullptr)
                row = records.findOrInsertRecord(date);
            if (row != nullptr)
                row->addValue(column, value);
        }
    });
    return true;
}
