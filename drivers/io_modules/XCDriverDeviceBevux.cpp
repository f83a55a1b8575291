/*
 * Polls the meter's two counters over Modbus, turns them into variable values, and carries out
 * set-up and addressing requests on the same registers. loadConfig leaves the CT2 divisor and two
 * flags in atomics, so the poll and the getters can read them without the driver mutex; the
 * variables themselves are changed under that mutex. A poll cycle is one exchange: it fills CT1
 * and CT2, then marks new data and the reading time. The increments of CT1 are not polled but
 * worked out from stored records when history is read.
 */
#include "drivers/io_modules/XCDriverDeviceBevux.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverCounterBank.h"
#include "drivers/io_modules/XCDriverVarsDeviceBevux.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/RunningTotal.h"
#include "model/tables/BuilderParts.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"

namespace {

typedef XCDriverVarsDeviceBevux BevuxVars;

const int kBevuxStationRegister = 8;
const int kBevuxSerialRegister = 96;
const int kBevuxSetupRegister = 262;
const int kBevuxSpeedRegister = 268;
const int kBevuxCountersRegister = 1536;

// Joins four 16-bit registers into one 64-bit count, the highest word first: registers 0, 0, 1, 2
// give 1 * 65536 + 2 = 65538. The transaction must already hold `first` to `first + 3`.
uint64_t bevuxCounter(const XCModBusTransaction& t, int first) {
    uint64_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 16) | static_cast<uint64_t>(t.getRegister(first + i));
    return value;
}

void bevuxProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress != nullptr)
        progress->setPercentDone(percent);
}

} // namespace

XCDriverDeviceBevux::XCDriverDeviceBevux()
    : XCDriverDevice(new BevuxVars()), pulsesVisible(false), transformerEnabled(false), counterDivisor(1.0) {}

XCDriverDeviceBevux::~XCDriverDeviceBevux() = default;

XCDriver* XCDriverDeviceBevux::createBevux(int) {
    return new XCDriverDeviceBevux();
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceBevux::loadConfig(const XmlNode* element) {
    if (element == nullptr || XCDriverDevice::loadConfig(element) == 0)
        return 0;
    const XmlNode* params = element->findNode(L"params");
    // 10 to the power of the decimals, held to 0..9: a negative power would
    // divide by 0 and 10 or more overflow as a 32-bit number.
    long decimals = std::wcstol(childTextOr(params, L"varDecimals", L"0").data(), nullptr, 10);
    decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    double divisor = 1.0;
    // 3 decimals give a divisor of 1000, and 0 decimals leave it at 1, so the poll can divide
    // without testing for zero.
    for (long i = 0; i < decimals; ++i)
        divisor *= 10.0;
    counterDivisor.store(divisor);
    pulsesVisible.store(childTextOr(params, L"pulsesVisible", L"F") == XCWString(L"T"));
    transformerEnabled.store(childTextOr(params, L"transEnabled", L"F") == XCWString(L"T"));
    const double unitIndex = std::wcstod(childTextOr(params, L"varUniadesIndex", L"0").data(), nullptr);
    // The unit text counts only with a non-zero unit index; with index 0 an empty unit is passed
    // on, whatever text is configured.
    const XCWString unit = unitIndex != 0.0 ? childTextOr(params, L"varUniadesText") : XCWString();
    const XCWString description = childTextOr(params, L"varDescription");
    // The mutex is taken once the parsing is done and covers just the change to the CT2 variable,
    // which the polling thread also writes.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return 0;
    if (XCVSVariable* ct2 = findVariableByCode(BevuxVars::kCT2)) {
        ct2->setUnits(unitCodeFromToken(unit));
        ct2->setDescriptionText(XCDriverCounterBank::literalText(description).data());
    }
    return 1;
}

void XCDriverDeviceBevux::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    // Pairs the name of a unit entry with the variable it formats. A further counter needs just
    // another row here.
    const struct {
        const wchar_t* path;
        uint32_t code;
    } groups[] = {{L"unit?name=CT1?", BevuxVars::kCT1}, {L"unit?name=CT2?", BevuxVars::kCT2}};
    for (const auto& g : groups) {
        const XmlNode* unit = units->findNode(g.path);
        XCVSVariable* v = findVariableByCode(g.code);
        if (unit == nullptr || v == nullptr)
            continue;
        // A factor or decimals text that is not given is passed on as 500. A counter without a
        // unit entry keeps its present format, because the loop skips it.
        v->setDisplayFormatAlias(
            static_cast<int32_t>(std::wcstol(childTextOr(unit, L"factor", L"500").data(), nullptr, 10)),
            static_cast<int32_t>(std::wcstol(childTextOr(unit, L"decimals", L"500").data(), nullptr, 10)));
    }
}

int XCDriverDeviceBevux::start() {
    XCDriverDevice::start();
    storeEnabled = true;
    return 1;
}

// ----------------------------------------------------------------- identity

bool XCDriverDeviceBevux::identify(XCDriverConnection*, bool) {
    // Nothing to ask the meter: the first cycle reads the counters at once.
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

// An answer to the serial number read is enough here; the number itself is not compared with
// anything. No answer after 3 tries gives REQUEST_NO_ANSWER.
int XCDriverDeviceBevux::verifyIdentity(XCDriverConnection* line) {
    XCModBusTransaction t;
    return readRegistersWithRetry(t, line, stationNumber, kBevuxSerialRegister, 2, 4, 3) ? REQUEST_DONE
                                                                                         : REQUEST_NO_ANSWER;
}

// Writes at most one register per call and returns 1 for success or nothing to do, 0 for failure.
// The speed goes first if it differs from the meter's; the station is written only when the speed
// already matches. Asked for station 7 and code 14 with the meter at index 0, the call writes
// index 1 to register 268; the station takes a further call once the speed matches.
int XCDriverDeviceBevux::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    if (speedCode == 0 && newStation < 1)
        return 1;
    int target = -1;
    // Codes 13, 14 and 15 become the meter's speed indexes 0, 1 and 2. Other codes except 0 are
    // refused before anything is sent.
    if (speedCode == 13 || speedCode == 14 || speedCode == 15)
        target = speedCode - 13;
    else if (speedCode != 0)
        return 0;
    XCModBusTransaction t;
    if (!readRegistersWithRetry(t, line, stationNumber, kBevuxSpeedRegister, 1, 4, 3))
        return 0;
    const int current = t.getRegister(kBevuxSpeedRegister);
    // Code 0 means keep the speed. Setting the target to the current index makes the comparison
    // below fall through to the station register.
    if (speedCode == 0)
        target = current;
    int reg = kBevuxSpeedRegister;
    uint16_t value = static_cast<uint16_t>(target);
    if (target == current) {
        if (newStation < 1)
            return 1;
        reg = kBevuxStationRegister;
        value = static_cast<uint16_t>(newStation & 0xFF);
    }
    // Modbus sends the high byte of a register first: value 2 goes out as 0, 2.
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    XCModBusTransaction w;
    return writeRegistersWithRetry(w, line, stationNumber, reg, 1, bytes, 16, 3) ? 1 : 0;
}

// ------------------------------------------------------------------ polling

XCDriverDevice::PollTransactionResult XCDriverDeviceBevux::pollTransaction(XCDriverConnection* line) {
    XCModBusTransaction t;
    // The poll tries once, where the requests try 3 times; a failed read ends in PollRetry after a
    // short pause. Neither the exchange nor the pause holds the driver mutex, so a slow line does
    // not block other users of the variables.
    if (!readRegistersWithRetry(t, line, stationNumber, kBevuxCountersRegister, 8, 4, 1)) {
        XCClock::sleepMs(50);
        return PollRetry;
    }
    {
        CSyncLock values(&driverMutex);
        values.lock(static_cast<uint32_t>(-1));
        if (XCVSVariable* ct1 = findVariableByCode(BevuxVars::kCT1))
            ct1->setValueDoubleAlias(static_cast<double>(bevuxCounter(t, kBevuxCountersRegister)));
        // CT2 lies four registers after CT1 in the same answer, from 1540 on. A raw count of 12345
        // with 2 decimals configured becomes 123.45; CT1 is taken undivided.
        if (XCVSVariable* ct2 = findVariableByCode(BevuxVars::kCT2))
            ct2->setValueDoubleAlias(static_cast<double>(bevuxCounter(t, kBevuxCountersRegister + 4)) /
                                     counterDivisor.load());
    }
    // Set after both values are in place, so whoever sees new data does not find the counts of the
    // cycle before.
    newData = true;
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return PollCycleDone;
}

bool XCDriverDeviceBevux::createStdFile(const XCWString& path) {
    return createCounterStdFile("DrvBEVUX", path, CounterHeaderOrder::PeriodFirst);
}

// ----------------------------------------------------------------- requests

int XCDriverDeviceBevux::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    // Request 31 goes to the base first, and the serial number procedure runs only if the base
    // does not support it.
    if (type == 31) {
        const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
        return base != REQUEST_UNSUPPORTED ? base : setupStationNumberFromSerial(line, progress, document);
    }
    // A result of -1 means go on; any other is the final answer. The last line treats every type
    // but 1 as a write, so it relies on this call to end the types other than 1 and 2.
    const int begun = beginSetupRequest(line, type, progress, document);
    if (begun != -1)
        return begun;
    return type == 1 ? readSetupXml(line, progress, document) : writeSetupXml(line, progress, document);
}

// Rebuilds the document from three reads: serial, station and set-up block. A failed read returns
// at once and leaves the document with what was filled up to then, so the caller must go by the
// result.
int XCDriverDeviceBevux::readSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                      XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* info = root->addChild(L"info");
    XmlNode* params = root->addChild(L"params");
    bevuxProgress(progress, 0);
    XCModBusTransaction serial;
    if (!readRegistersWithRetry(serial, line, stationNumber, kBevuxSerialRegister, 2, 4, 3))
        return REQUEST_NO_ANSWER;
    wchar_t text[32];
    // The serial number spans two registers, high word first: 1 and 2 give 65538.
    std::swprintf(
        text, 32, L"%lu",
        static_cast<unsigned long>((static_cast<uint32_t>(serial.getRegister(kBevuxSerialRegister)) << 16) |
                                   static_cast<uint32_t>(serial.getRegister(kBevuxSerialRegister + 1))));
    info->setChildText(L"serial", text);
    bevuxProgress(progress, 100.0 / 9);
    XCModBusTransaction station;
    if (!readRegistersWithRetry(station, line, stationNumber, kBevuxStationRegister, 1, 4, 3))
        return REQUEST_NO_ANSWER;
    info->setChildUnsigned(L"numTerm", static_cast<unsigned>(station.getRegister(kBevuxStationRegister)));
    bevuxProgress(progress, 200.0 / 9);
    XCModBusTransaction setup;
    if (!readRegistersWithRetry(setup, line, stationNumber, kBevuxSetupRegister, 7, 4, 3))
        return REQUEST_NO_ANSWER;
    // The order is the register order: name i belongs to register 262 + i, so transRelation, with
    // i = 4, comes from 266. Moving a name moves its register.
    static const wchar_t* const names[] = {L"pulseMaxWidth", L"pulseMinWidth", L"pulsesInOut",
                                           L"pulsesInKWh",   L"transRelation", L"outPulseWidth"};
    for (int i = 0; i < 6; ++i) {
        params->setChildUnsigned(names[i], static_cast<unsigned>(setup.getRegister(kBevuxSetupRegister + i)));
        bevuxProgress(progress, (300.0 + 100.0 * i) / 9);
    }
    bevuxProgress(progress, 100);
    return REQUEST_DONE;
}

// Tries once, because the loop in writeSetupXml does the repeating.
bool XCDriverDeviceBevux::writeSetupRegister(XCDriverConnection* line, int reg, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    XCModBusTransaction t;
    return writeRegistersWithRetry(t, line, stationNumber, reg, 1, bytes, 16, 1);
}

// Collects the registers to write first and sends them afterwards, so the document is read once
// however many attempts follow. Parameters that the document does not name are left alone, apart
// from the transformer relation.
int XCDriverDeviceBevux::writeSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    const XmlNode* params = root != nullptr ? root->findNode(L"params") : nullptr;
    // A document without set-up has nothing to write.
    if (params == nullptr)
        return REQUEST_DONE;
    const bool enabled = params->childTextEquals(L"conf/transEnabled", L"T");
    // The exchange stores the new flag and hands back the old one in a single step, so `changed`
    // tells whether the transformer was switched on or off.
    const bool changed = enabled != transformerEnabled.exchange(enabled);
    const bool relation = params->findNode(L"transRelation") != nullptr;
    struct Write {
        int reg;
        uint16_t value;
    };
    std::vector<Write> writes;
    static const wchar_t* const names[] = {L"pulseMaxWidth", L"pulseMinWidth", L"pulsesInOut",
                                           L"pulsesInKWh"};
    std::vector<double> after;
    for (int i = 0; i < 4; ++i) {
        if (params->findNode(names[i]) != nullptr)
            writes.push_back(
                {kBevuxSetupRegister + i, static_cast<uint16_t>(params->getChildInt(names[i], 0))});
        after.push_back(100.0 * (i + 1) / 7);
    }
    // The relation is written when the document has one or when the flag has changed. With the
    // transformer off the value is 1, so a transRelation of 40 is then ignored.
    if (relation || changed)
        writes.push_back({kBevuxSetupRegister + 4,
                          static_cast<uint16_t>(enabled ? params->getChildInt(L"transRelation", 0) : 1)});
    if (params->findNode(L"outPulseWidth") != nullptr)
        writes.push_back(
            {kBevuxSetupRegister + 5, static_cast<uint16_t>(params->getChildInt(L"outPulseWidth", 0))});
    // At least one attempt is made, even with maxErrors at 0 or below.
    const int attempts = maxErrors > 0 ? maxErrors : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        bevuxProgress(progress, 0);
        bool passed = true;
        for (const Write& w : writes) {
            // One failed write ends the attempt, and the next starts again at the first register.
            // Repeating is harmless to the result, as the same values are written.
            if (!writeSetupRegister(line, w.reg, w.value)) {
                passed = false;
                break;
            }
            bevuxProgress(progress, 100.0 * (w.reg - kBevuxSetupRegister + 1) / 7);
        }
        if (passed) {
            bevuxProgress(progress, 600.0 / 7);
            return REQUEST_DONE;
        }
    }
    return REQUEST_NO_ANSWER;
}

int XCDriverDeviceBevux::setupStationNumberFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                      XmlDocument* document) {
    // The same three codes that setDeviceBaudRate accepts, the fastest first: 15 stands for index
    // 2, which is 38400 Bd.
    static const int speeds[] = {15, 14, 13};
    return assignStationFromSerial(line, progress, document, speeds, 3, -1);
}

// ------------------------------------------------------------------ history

bool XCDriverDeviceBevux::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to, const wchar_t* path) {
    XCStdFile file(true);
    if (path == nullptr || !file.open(XCWString(path), true))
        return false;
    const int dateIndex = file.findRecordVariable(kDateVariable);
    if (dateIndex < 0)
        return false;
    // Filtered before the columns are looked up, because columns[k] below must belong to
    // requested[k].
    std::vector<HistoryRecordSet::Requested> requested;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this))
        if (r.code <= BevuxVars::kCT2)
            requested.push_back(r);
    XCTimeSpan period;
    int first = -1;
    // Negative means failure and 0 means there is nothing to read, which counts as success; rows
    // are walked only for a positive result.
    const int begun = beginHistoryRead(file, requested, from, to, period, first);
    if (begun <= 0)
        return begun == 0;
    const std::vector<int> columns = recordIndexes(file, requested);
    const int ct1 = file.findRecordVariable(1);
    // CT1 is a running total that never wraps: its first row's reference is
    // the last reading before it, in this file or an earlier month's, and a
    // fall is a reset that adds nothing.
    RunningTotal total{RunningTotalRollover{}};
    bool lookedBack = false;
    for (int i = first, count = file.recordCount(); i < count; ++i) {
        if (!file.readRecord(i))
            continue;
        const XCDateTime time = historyRowTime(file, dateIndex, period);
        if (!time.isValid())
            continue;
        if (time < from)
            continue;
        // The range takes in `from` and leaves out `to`. Stopping at the first row at or past `to`
        // relies on the records being in time order.
        if (!(time < to))
            break;
        if (!lookedBack && ct1 >= 0) {
            lookedBack = true;
            XCDateTime date;
            file.getRecordDate(date);
            total.setReference(stdReadingsBefore(file, i, date, {1})[0]);
            // The look back reads through the same file object, so record i is loaded again before
            // its fields are used.
            if (!file.readRecord(i))
                continue;
        }
        HistoryRecordSet::Row* row = records.findOrInsertRecord(time);
        double increment = 0.0;
        // The total moves on even if no row was given, so the next increment still starts from
        // this reading. Readings 100 and then 130 give an increment of 30.
        const bool grew = ct1 >= 0 && total.next(stdRunningTotalReading(file, ct1), increment);
        for (size_t k = 0; row != nullptr && k < requested.size(); ++k) {
            // The increment has no column of its own and comes from the running total. Other codes
            // are copied from their column, and a code whose column is not in the file leaves its
            // cell unset.
            if (requested[k].code == BevuxVars::kCT1INC) {
                if (grew)
                    row->setDouble(requested[k].cell, increment);
            } else if (columns[k] >= 0) {
                row->setDouble(requested[k].cell, file.getRecordDouble(columns[k]));
            }
        }
    }
    return true;
}
