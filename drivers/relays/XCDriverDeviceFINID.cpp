/*
 * Drives one relay over Modbus: identifies it, polls its measurements in a fixed plan of read
 * steps, and reads or writes its protection settings and its set-up document. pollStep serves a
 * waiting protection request before it lets the base class go on with the cycle. In the cycle,
 * decodeStep gathers the registers of one group in stash, and decodeGroup turns the complete group
 * into samples. identify has to come first, because it fills the threshold, delay and sequence
 * lists and finds the window and quadrant modes on which the decoding depends. The lists are
 * guarded by m_listsMutex, which is not held during line traffic. Accepted protection or set-up
 * writes set identifyFirst, so that these modes and indexes are read again.
 */
#include "drivers/relays/XCDriverDeviceFINID.h"

#include <cstdlib>
#include <cwchar>
#include <utility>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/relays/XCDriverVarsDeviceFINID.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The packed code of a family, kind, phase, direction, sub-index and index.
uint32_t finidCode(int family, int kind, int phase, int direction = 0, int subIndex = 0, int index = 0) {
    // The parameters are in another order than those of packStructuredCode, where the kind comes
    // first and the family last. finidCode(16, 0, 1, 0, 0, 5), for example, becomes
    // packStructuredCode(0, 1, 0, 0, 0, 0, 5, 16).
    return packStructuredCode(kind, phase, subIndex, 0, direction, 0, index, family);
}

// The read steps of the cycle, one read each, in groups:
//  0-2   measurement blocks of the present values, maxima and minima: the
//        main block A, the apparent total B, neutral and apparent C, the
//        per-phase reactive powers and cos phi D;
//  3-5   distortion of the three kinds;
//  6, 7  demand of the present values and of the maxima: the active power,
//        the apparent, inductive and capacitive powers, the currents;
//  8     energies;
//  9-14  harmonics of the voltages, then of the currents, of phases 1-3:
//        the fundamental, orders 2-15, orders 16-31;
//  15    the alarm output; 16, 17 the quadrant (read twice);
//  18    the protection state, one register a read.
// A failed read starts its group again; a maxima or minima block holding
// the "no extreme yet" marker ends its group as read.
// clang-format off
const AnalyserReadStep kFinidSteps[] = {
    {4, 0, 60, 0, false},   {4, 66, 2, 0, false},  {4, 72, 8, 0, false},  {4, 300, 18, 0, false},
    {4, 96, 60, 1, false},  {4, 162, 2, 0, false}, {4, 168, 8, 0, false}, {4, 318, 18, 0, false},
    {4, 192, 60, 2, false}, {4, 258, 2, 0, false}, {4, 264, 8, 0, false}, {4, 336, 18, 0, false},
    {4, 48, 12, 0, false},  {4, 144, 12, 1, false}, {4, 240, 12, 2, false},
    {4, 354, 2, 0, false},  {4, 356, 6, 0, false}, {4, 68, 18, 0, false},
    {4, 362, 2, 1, false},  {4, 364, 6, 0, false}, {4, 164, 18, 0, false},
    {4, 396, 42, 0, false},
    {4, 686, 2, 0, false},  {4, 688, 28, 0, false}, {4, 776, 32, 0, false},
    {4, 716, 2, 0, false},  {4, 718, 28, 0, false}, {4, 808, 32, 0, false},
    {4, 746, 2, 0, false},  {4, 748, 28, 0, false}, {4, 840, 32, 0, false},
    {4, 500, 2, 0, false},  {4, 502, 28, 0, false}, {4, 590, 32, 0, false},
    {4, 530, 2, 0, false},  {4, 532, 28, 0, false}, {4, 622, 32, 0, false},
    {4, 560, 2, 0, false},  {4, 562, 28, 0, false}, {4, 654, 32, 0, false},
    {4, 20001, 1, 0, false},
    {4, 2001, 1, 0, false},
    {4, 2001, 1, 0, false},
    {4, 50062, 1, 0, false}, {4, 50064, 1, 0, false}, {4, 50066, 1, 0, false}, {4, 50067, 1, 0, false},
    {4, 50068, 1, 0, false}, {4, 50069, 1, 0, false}, {4, 50070, 1, 0, false}, {4, 50071, 1, 0, false},
    {4, 50072, 1, 0, false}, {4, 14000, 1, 0, false},
};
// clang-format on
const int kFinidStepCount = static_cast<int>(sizeof(kFinidSteps) / sizeof(kFinidSteps[0]));
// The first step of each group, and the end.
const int kFinidGroupStarts[] = {0, 4, 8, 12, 13, 14, 15, 18, 21, 22, 25, 28, 31, 34, 37, 40, 41, 42, 43, 53};
// kFinidGroupStarts has one entry more than this, so that group g covers the steps from entry g up
// to the one before entry g + 1: group 7 is steps 18 to 20. The last entry, 53, must stay equal to
// the number of rows in kFinidSteps.
const int kFinidGroupCount = 19;
// This group is the single step 40, the read of register 20001. stepVisited leaves it out when
// alarmsPresent is false.
const int kFinidGroupOutputs = 15;

const AnalyserIdentity kFinidIdentity = {1400, XCDriverDeviceFINID::kFirstSerial,
                                         XCDriverDeviceFINID::kLastSerial, 0, 0};

// Built-in tables of the relay.
const int kFinidThresholds[] = {30, 100, 300, 500, 1000};
// Registers 50017 and 50018 hold positions in the threshold and delay lists, not the values
// themselves, so the order of the entries matters. With these built-in lists 50018 = 3 selects
// 200, and 50017 = 1 selects 100, which getFiredCurrent returns as 0.1.
const int kFinidDelays[] = {0, 1, 100, 200, 300, 400, 500, 750, 1000};

// A built-in reconnection sequence: reconnections, closing minutes and
// (count, seconds) steps.
struct FinidSequenceRow {
    // Equals the sum of the counts in steps in each built-in row, for example 1 + 1 + 28 = 30 in
    // the third differential row. Keep the two in agreement when a row is added.
    int reconnections;
    int finalMinutes;
    std::vector<std::pair<int, int>> steps;
};
// The rows are built at the first call and live until the program ends, so the returned reference
// stays valid. A row's position becomes its num in the set-up document. There are fourteen rows
// here, so a sequence read from the relay by identify follows as number 14.
const std::vector<FinidSequenceRow>& finidDifferentialRows() {
    static const std::vector<FinidSequenceRow> rows = {
        {0, 0, {}},
        {6, 15, {{1, 8}, {1, 16}, {1, 30}, {1, 59}, {1, 115}, {1, 224}}},
        {30, 15, {{1, 20}, {1, 40}, {28, 300}}},
        {8, 15, {{1, 30}, {1, 60}, {1, 120}, {1, 180}, {1, 240}, {1, 300}, {1, 360}, {1, 420}}},
        {6, 15, {{1, 10}, {1, 20}, {1, 30}, {1, 60}, {1, 130}, {1, 600}}},
        {6, 15, {{1, 120}, {1, 240}, {4, 480}}},
        {7, 15, {{1, 30}, {1, 60}, {1, 120}, {1, 180}, {1, 240}, {1, 480}, {1, 960}}},
        {10, 30, {{10, 60}}},
        {10, 30, {{10, 90}}},
        {8, 15, {{1, 120}, {1, 240}, {6, 360}}},
        {10, 30, {{10, 180}}},
        {7, 15, {{1, 120}, {1, 240}, {1, 480}, {1, 960}, {3, 1920}}},
        {31, 60, {{1, 120}, {1, 240}, {29, 360}}},
        {3, 15, {{1, 120}, {1, 240}, {1, 480}}},
    };
    return rows;
}
// Works as the differential list does. With eight rows here, the relay's own short-circuit
// sequence becomes number 8.
const std::vector<FinidSequenceRow>& finidShortCircuitRows() {
    static const std::vector<FinidSequenceRow> rows = {
        {0, 0, {}},         {2, 30, {{2, 60}}},  {2, 60, {{2, 60}}}, {2, 30, {{2, 90}}},
        {2, 60, {{2, 90}}}, {2, 30, {{2, 180}}}, {2, 30, {{2, 30}}}, {6, 30, {{6, 30}}},
    };
    return rows;
}

// Replaces the contents of out instead of adding to them. Anything that is to follow the built-in
// rows, such as the relay's own sequence, must therefore be appended after this call.
void finidSequences(const std::vector<FinidSequenceRow>& rows,
                    std::vector<XCDriverDeviceFINID::XCReconnectionSequence>& out) {
    out.clear();
    for (const FinidSequenceRow& row : rows) {
        XCReconnectionSequence sequence(row.reconnections, row.finalMinutes);
        for (const auto& step : row.steps)
            sequence.addStep(step.first, step.second);
        out.push_back(sequence);
    }
}

// The broadcast frame that gives the relay a new station from its serial
// number: registers 3000-3002.
void finidSerialStationFrame(uint32_t serial, int station, int speedCode, std::vector<uint8_t>& bytes) {
    analyserSerialStationFrameMarked(0x62, serial, station, speedCode, bytes);
}

const int kFinidSerialSpeeds[] = {13, 14};
const AnalyserSerialStation kFinidSerialStation = {L"FINID", kFinidSerialSpeeds, 2, 3000,
                                                   &finidSerialStationFrame};

// Codes and texts of the set-up document.
const AnalyserCodeText kFinidCurrentInputs[] = {{0, L"1A"}, {1, L"5A"}, {2, L"2A"}, {7, L"ITF OUT"}};
const AnalyserCodeText kFinidVoltageInputs[] = {{0, L"300V"}, {1, L"110V"}, {2, L"500V"}};
// Used in both directions: readSetup turns the code of register 11100 into a text, and
// writeSetupAttempt turns the text back into the code. Changing a text here also changes what a
// written document has to contain.
const AnalyserCodeText kFinidInstallations[] = {
    {0, L"4W-3Ph"}, {1, L"3W-3Ph"}, {2, L"3W-ARON"}, {3, L"2W-2Ph"}, {4, L"S-Ph"}};
// Serves both reading and writing too, for register 50019.
const AnalyserCodeText kFinidRelayAux[] = {{0, L"Error"}, {1, L"State"}, {2, L"50%"},       {3, L"60%"},
                                           {4, L"70%"},   {5, L"80%"},   {6, L"MAIN (85%)"}};
const AnalyserCodeText kFinidLockDisplay[] = {{0, L"NO"},    {1, L"SRD"},   {2, L"SRM"},  {4, L"RST.C"},
                                              {8, L"POL.T"}, {16, L"FREQ"}, {32, L"FACT"}};
const AnalyserCodeText kFinidSettings[] = {
    {0, L"Sin ajustes"},
    {1, L"2 terminales (0: 3 terminales)"},
    {2, L"Disparo ext. por pulso (0:nive)"},
    {3, L"2 terminales + disparo ext. por pulso"},
    {4, L"Activacion de supervision de \"undervoltage\" (0:desactivacion)"},
    {8, L"Activacion de supervision de \"overvoltage\" (0:desactivacion)"},
    {16, L"Secuencia de reconexion fija (0:variable)"},
};
// Works for real arrays only. Given a pointer, it would divide the size of the pointer by that of
// an element and yield a meaningless count.
#define FINID_COUNT(list) (sizeof(list) / sizeof((list)[0]))

// The protection values a protection read reports, in reading order.
const struct {
    // Row i is read into values[i] of the request record by readProtectionInformation, and
    // requestProtectionRead reports that value under the name in the same row. Both loops repeat
    // the count 7, so they must change together with the table.
    int reg;
    const wchar_t* name;
} kFinidProtectionValues[7] = {{50016, L"workHz"},
                               {50017, L"firedCurrent"},
                               {50018, L"firedDelay"},
                               {50022, L"reconnectionLatchPolarity"},
                               {50065, L"reconnectionEnabled"},
                               {50024, L"reconnectionDifferentialTime"},
                               {50025, L"reconnectionShortCircuitTime"}};

// The progress object is optional; without one the calls do nothing, and callers need no test of
// their own.
void finidProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// The first register of a set-up element.
bool finidSetupNumber(const XmlNode* parent, const wchar_t* name, unsigned& out) {
    return XCDriverDeviceAnalyser::parseSetupNumber(parent, name, AnalyserU16, 0, out);
}

} // namespace

// The members in the initialiser list are not touched by setStartValues, so start does not put
// them back. The state that has to begin afresh at every start belongs in setStartValues instead.
XCDriverDeviceFINID::XCDriverDeviceFINID()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceFINID()), stdHeaderFlag(false), demandStoreMode(0),
      firedCurrentIndex(0), firedDelayIndex(0), slidingWindow(false),
      m_requestLimitMs(kDefaultProtectionRequestLimitMs) {
    setStartValues();
}

XCDriverDeviceFINID::~XCDriverDeviceFINID() = default;

// Assumes an alarm output and four quadrants until the relay has been asked. While fourQuadrant is
// true, negative power cannot set badPhase. The contacts count as normally open until readSetup or
// a written alarm tells otherwise.
void XCDriverDeviceFINID::setStartValues() {
    alarmsPresent = true;
    fourQuadrant = true;
    badPhase = false;
    protectionStateWord = 0;
    for (auto& nc : alarmContactNC)
        nc = 0;
}

int XCDriverDeviceFINID::start() {
    XCDriverDeviceAnalyser::start();
    setStartValues();
    // The same bits as identify selects while alarmsPresent is true. Bit 3 belongs to the alarm
    // output, and -1 ends the list. This comes after setStartValues, which has just made
    // alarmsPresent true.
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    return 1;
}

// Alarms are counted from 0 here, while the ALARMSTATE variables count from 1. A number outside 0
// to 3 gives 0, the same answer as for a normally open contact.
int XCDriverDeviceFINID::getAlarmContactNC(int alarm) const {
    return alarm >= 0 && alarm < 4 ? alarmContactNC[alarm].load() : 0;
}

// ------------------------------------------------------------ identification

const AnalyserIdentity& XCDriverDeviceFINID::identity() const {
    return kFinidIdentity;
}

// value is changed only when the read succeeds, so a caller's preset survives a failure.
bool XCDriverDeviceFINID::readOne(XCDriverConnection* line, int reg, int tries, int& value) {
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, reg, 1, block, tries))
        return false;
    value = block[0];
    return true;
}

// Only the low 16 bits of value reach the register: 65535 is written as it is, but 65536 would be
// written as 0.
bool XCDriverDeviceFINID::writeOne(XCDriverConnection* line, int reg, int value, int tries) {
    return writeRegisterWithRetry(line, stationNumber, reg, static_cast<uint16_t>(value), 16, tries);
}

// With presenceOnly, a station that answers the read of its serial number counts as present,
// whatever its model, and no state is changed. Otherwise the serial number and then the model bits
// are checked before the settings are taken in. A wrong model sets STATUS_OTHER_MODEL, whereas a
// failed read returns without setting a status here.
bool XCDriverDeviceFINID::identify(XCDriverConnection* line, bool presenceOnly) {
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 1400, 2, block, 1))
        return false;
    if (presenceOnly)
        return true;
    const uint32_t serial = static_cast<uint32_t>(block[0]) << 16 | block[1];
    // Accepts the serial numbers 1650000000 to 1659999999. The high word comes first: the
    // registers 25177 and 128 give 25177 * 65536 + 128 = 1650000000, and the quotient is 165.
    if (serial / 10000000u != 165) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 96, 1, 1))
        return false;
    // The model code is the last eight of the 96 bits read, 10088 to 10095. readSetup takes the
    // same value, 1, as the sign of this model.
    if (bits.getBitsValue(10088, 8) != 1) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    // A device that does not show its firmware, or whose register 11142
    // cannot be cleared, still counts as identified.
    if (!readSetupRegisters(line, 1500, 2, block, 1))
        return true;
    // Each register carries two characters, the high byte first: 0x342E and 0x3131 become "4.11".
    // The closing 0 ends the string for strtod.
    const char version[5] = {static_cast<char>(block[0] >> 8), static_cast<char>(block[0] & 0xFF),
                             static_cast<char>(block[1] >> 8), static_cast<char>(block[1] & 0xFF), 0};
    // strtod yields 0 for a text that does not start with a number, so such a relay skips this
    // block and register 11142 is left alone.
    if (std::strtod(version, nullptr) >= 4.0) {
        int value = 0;
        // Leaving here skips the window, quadrant and list steps further down. Those flags and
        // lists then keep the contents they had, and getFiredCurrent and getFiredDelay fill an
        // empty list when they need it.
        if (!readOne(line, 11142, 1, value))
            return true;
        if (value != 0 && !writeOne(line, 11142, 0, 1))
            return true;
    }
    if (!readSetupRegisters(line, 10060, 2, block, 1))
        return false;
    // This is register 10061, where 0 means a sliding window. The flag decides in setSignedDemand
    // and trackDemandPeak whether the relay's own demand maximum counts or the peak is tracked
    // from the present values.
    slidingWindow = block[1] == 0;
    if (!readSetupRegisters(line, 11108, 1, block, 1))
        return false;
    // With 0 the relay measures four quadrants, and negative power is normal. With any other value
    // decodeMeasures treats negative power as a badly connected phase.
    fourQuadrant = block[0] == 0;
    {
        // The mutex is held while the map of variables is walked. Variables of family 42, the
        // alarm outputs, keep the state they have. If the lock is not obtained, the variables stay
        // as they are and identification goes on.
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it)
                if (it->second && isStructuredCode(it->first) && variableCodeFamily(it->first) != 42)
                    it->second->setEnabled(true);
    }

    // The lists are tested under the mutex, but the slow reads run without it, so that the getters
    // are not blocked for seconds. Lists that already have entries are kept, and a later
    // identification does not read them again.
    bool needTables = false, needSequences = false;
    {
        std::lock_guard<std::mutex> lists(m_listsMutex);
        needTables = thresholdCurrents.empty() || delayTimes.empty();
        needSequences = differentialSequences.empty() || shortCircuitSequences.empty();
    }
    if (needTables) {
        std::vector<int> thresholds, delays;
        if (readDeviceTables(line, thresholds, delays)) {
            std::lock_guard<std::mutex> lists(m_listsMutex);
            thresholdCurrents = thresholds;
            delayTimes = delays;
        } else {
            // Called without holding m_listsMutex, since buildDefaultTables locks it itself and a
            // std::mutex must not be locked twice by one thread. Both lists are replaced, because
            // a failed read may have ended in the middle of either.
            buildDefaultTables(kTablesThresholds | kTablesDelays);
        }
    }
    if (needSequences) {
        std::vector<XCReconnectionSequence> differential, shortCircuit;
        // The built-in rows go in first, and readDeviceSequences appends what the relay holds. In
        // the other order finidSequences would clear the relay's own sequence.
        finidSequences(finidDifferentialRows(), differential);
        finidSequences(finidShortCircuitRows(), shortCircuit);
        readDeviceSequences(line, differential, shortCircuit);
        std::lock_guard<std::mutex> lists(m_listsMutex);
        differentialSequences = differential;
        shortCircuitSequences = shortCircuit;
    }
    // This comes after the lists have been filled, because the two indexes are checked against
    // their sizes.
    int current = 0, delay = 0;
    if (!readOne(line, 50017, 1, current) || !readOne(line, 50018, 1, delay))
        return false;
    {
        std::lock_guard<std::mutex> lists(m_listsMutex);
        // An index past the end falls back to entry 0. With the five built-in thresholds, 4 is the
        // last index accepted, and a register value of 5 gives 0. Registers are unsigned, so a
        // negative index cannot arise.
        firedCurrentIndex = current < static_cast<int>(thresholdCurrents.size()) ? current : 0;
        firedDelayIndex = delay < static_cast<int>(delayTimes.size()) ? delay : 0;
    }
    if (alarmsPresent)
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    else
        setSelectionFlagBits(0, 2, 4, 5, 6, 7, -1);
    return true;
}

int XCDriverDeviceFINID::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    return setCompactBaudRate(line, newStation, speedCode, 14);
}

// ------------------------------------------------------ protection tables

void XCDriverDeviceFINID::buildDefaultTables(int flags) {
    // flags is a set of bits, and a list whose bit is missing stays as it is. The sequences are
    // built before the mutex is taken, which keeps the locked part short. Callers must not hold
    // m_listsMutex.
    std::vector<XCReconnectionSequence> differential, shortCircuit;
    if (flags & kTablesDifferential)
        finidSequences(finidDifferentialRows(), differential);
    if (flags & kTablesShortCircuit)
        finidSequences(finidShortCircuitRows(), shortCircuit);
    std::lock_guard<std::mutex> lists(m_listsMutex);
    if (flags & kTablesThresholds)
        thresholdCurrents.assign(kFinidThresholds, kFinidThresholds + FINID_COUNT(kFinidThresholds));
    if (flags & kTablesDelays)
        delayTimes.assign(kFinidDelays, kFinidDelays + FINID_COUNT(kFinidDelays));
    if (flags & kTablesDifferential)
        differentialSequences = differential;
    if (flags & kTablesShortCircuit)
        shortCircuitSequences = shortCircuit;
}

// Reads both lists through one register each, 50094 for the thresholds and 50095 for the delays:
// writing an index selects an entry, and reading the same register returns it. The lists take
// turns at each index. On false the outputs may hold only part of the entries and should be thrown
// away, as identify does.
bool XCDriverDeviceFINID::readDeviceTables(XCDriverConnection* line, std::vector<int>& thresholds,
                                           std::vector<int>& delays) {
    const int kSelector = 50094;
    thresholds.clear();
    delays.clear();
    bool active[2] = {true, true};
    std::vector<int>* lists[2] = {&thresholds, &delays};
    // Ends when both lists have met their end mark, or after 32 entries. Each entry costs 300 ms
    // of pauses, so two full lists take at least 2 * 32 * 0.3 = 19.2 s.
    for (int i = 0; i < 32 && (active[0] || active[1]); ++i)
        for (int t = 0; t < 2; ++t) {
            if (!active[t])
                continue;
            int value = 0;
            // The relay shows the entry a moment after the selection; the
            // second reading is the one that counts.
            if (!writeOne(line, kSelector + t, i, 1))
                return false;
            sleepMs(100);
            if (!readOne(line, kSelector + t, 1, value))
                return false;
            sleepMs(100);
            if (!readOne(line, kSelector + t, 1, value))
                return false;
            sleepMs(100);
            // 0xFFFF marks the end of a list and is not stored. The other list goes on by itself,
            // so the two may differ in length.
            if (value == 0xFFFF)
                active[t] = false;
            else
                lists[t]->push_back(value);
        }
    // A list is empty here when its very first entry was the end mark. The built-in values take
    // its place, so a successful call never returns an empty list.
    if (thresholds.empty())
        thresholds.assign(kFinidThresholds, kFinidThresholds + FINID_COUNT(kFinidThresholds));
    if (delays.empty())
        delays.assign(kFinidDelays, kFinidDelays + FINID_COUNT(kFinidDelays));
    return true;
}

// readPointedSequenceWords names the words it wants, and the callback fetches each one: it writes
// the word's number to reg, waits 10 ms and reads the content back from the same register. A
// failed write or read makes the callback return false.
bool XCDriverDeviceFINID::readDeviceSequence(XCDriverConnection* line, int reg, XCReconnectionSequence& out) {
    return readPointedSequenceWords(
        [&](uint16_t word, int& value) {
            if (!writeOne(line, reg, word, 1))
                return false;
            sleepMs(10);
            return readOne(line, reg, 1, value);
        },
        out);
}

// Adds at most one sequence to each list, from registers 50096 and 50097. A failed read adds
// nothing and is not reported, so identify continues with the built-in rows alone.
void XCDriverDeviceFINID::readDeviceSequences(XCDriverConnection* line,
                                              std::vector<XCReconnectionSequence>& differential,
                                              std::vector<XCReconnectionSequence>& shortCircuit) {
    XCReconnectionSequence own(0, 0);
    if (readDeviceSequence(line, 50096, own))
        differential.push_back(own);
    XCReconnectionSequence ownShort(0, 0);
    if (readDeviceSequence(line, 50097, ownShort))
        shortCircuit.push_back(ownShort);
}

// Returns the selected threshold divided by 1000: index 2 of the built-in list is 300, which gives
// 0.3. The mutex is released between the test and buildDefaultTables, because that method takes it
// too. No method here empties a filled list, so entry 0 exists once the mutex is locked again.
double XCDriverDeviceFINID::getFiredCurrent() {
    bool empty = false;
    {
        std::lock_guard<std::mutex> lists(m_listsMutex);
        empty = thresholdCurrents.empty();
    }
    if (empty)
        buildDefaultTables(kTablesThresholds);
    std::lock_guard<std::mutex> lists(m_listsMutex);
    // The sign is tested before the cast, as a negative index would turn into a huge size_t. An
    // index that does not fit the list selects entry 0.
    const size_t i =
        firedCurrentIndex >= 0 && static_cast<size_t>(firedCurrentIndex) < thresholdCurrents.size()
            ? static_cast<size_t>(firedCurrentIndex)
            : 0;
    return thresholdCurrents[i] / 1000.0;
}

// Fills an empty list and checks the index as getFiredCurrent does, but returns the entry
// unscaled: index 4 of the built-in delays gives 300.
int XCDriverDeviceFINID::getFiredDelay() {
    bool empty = false;
    {
        std::lock_guard<std::mutex> lists(m_listsMutex);
        empty = delayTimes.empty();
    }
    if (empty)
        buildDefaultTables(kTablesDelays);
    std::lock_guard<std::mutex> lists(m_listsMutex);
    const size_t i = firedDelayIndex >= 0 && static_cast<size_t>(firedDelayIndex) < delayTimes.size()
                         ? static_cast<size_t>(firedDelayIndex)
                         : 0;
    return delayTimes[i];
}

// Returns a copy made under the mutex, so the caller can walk through it while identify replaces
// the list. The three getters that follow do the same.
std::vector<int> XCDriverDeviceFINID::getThresholdCurrents() const {
    std::lock_guard<std::mutex> lists(m_listsMutex);
    return thresholdCurrents;
}

std::vector<int> XCDriverDeviceFINID::getDelayTimes() const {
    std::lock_guard<std::mutex> lists(m_listsMutex);
    return delayTimes;
}

std::vector<XCDriverDeviceFINID::XCReconnectionSequence>
XCDriverDeviceFINID::getDifferentialSequences() const {
    std::lock_guard<std::mutex> lists(m_listsMutex);
    return differentialSequences;
}

std::vector<XCDriverDeviceFINID::XCReconnectionSequence>
XCDriverDeviceFINID::getShortCircuitSequences() const {
    std::lock_guard<std::mutex> lists(m_listsMutex);
    return shortCircuitSequences;
}

// ------------------------------------------------------ protection requests

bool XCDriverDeviceFINID::requestProtectionRead(XmlDocument& document) {
    // A request is carried out by the poll cycle, so with no connection or no identified relay it
    // is refused at once instead of waiting for its time limit.
    const int status = getStatus();
    if (status == STATUS_BADCONNECTION || status == STATUS_NOINIT)
        return false;
    ProtectionRecord record;
    // The line is not used here. pollStep takes the request, serveProtectionRequest carries it
    // out, and finish hands the record back. The document is filled only after success, so a
    // failed request leaves it as it was.
    if (!m_request.run(ProtectionRequest::kReadChannelConfig, record, m_requestLimitMs.load()))
        return false;
    XmlNode* info = document.createRoot(L"main")->addChild(L"information");
    info->setChildText(L"id", getId());
    info->setChildInt(L"stNum", record.station);
    for (int i = 0; i < 7; ++i)
        info->setChildInt(kFinidProtectionValues[i].name, record.values[i]);
    info->setChildText(L"hasPreAlarmMain", L"F");
    return true;
}

// Both indexes must be present in the information element, even if only one of them is to change.
// They are checked before a request is made, so a bad document causes no line traffic.
bool XCDriverDeviceFINID::requestProtectionWrite(XmlDocument& document) {
    const XmlNode* root = document.getRoot();
    const XmlNode* info = root ? root->findNode(L"information") : nullptr;
    unsigned current = 0, delay = 0;
    if (!info || !finidSetupNumber(info, L"firedCurrent", current) ||
        !finidSetupNumber(info, L"firedDelay", delay))
        return false;
    {
        // The indexes select entries of the relay's own lists.
        std::lock_guard<std::mutex> lists(m_listsMutex);
        // An index equal to the size is refused too: with five thresholds, 4 is the highest. While
        // the lists are still empty every index is refused, so a write is possible only after they
        // have been filled.
        if (current >= thresholdCurrents.size() || delay >= delayTimes.size())
            return false;
    }
    const int status = getStatus();
    if (status == STATUS_BADCONNECTION || status == STATUS_NOINIT)
        return false;
    ProtectionRecord record;
    record.firedCurrent = static_cast<int>(current);
    record.firedDelay = static_cast<int>(delay);
    // The condition holds again once the status has left STATUS_NOINIT. writeFiredSettings sets
    // that status before it finishes the request, so the condition cannot be met by the status
    // from before the write.
    return m_request.run(ProtectionRequest::kWriteChannelConfig, record, m_requestLimitMs.load(),
                         [this] { return getStatus() != STATUS_NOINIT; });
}

// Any code other than kReadChannelConfig is served as a write. Both branches return 2 when the
// request succeeded and 1 when it failed, and both finish the request themselves.
int XCDriverDeviceFINID::serveProtectionRequest(XCDriverConnection* line, int code, ProtectionRecord& work) {
    return code == ProtectionRequest::kReadChannelConfig ? readProtectionInformation(line, work)
                                                         : writeFiredSettings(line, work);
}

int XCDriverDeviceFINID::readProtectionInformation(XCDriverConnection* line, ProtectionRecord& work) {
    work.station = stationNumber;
    // A failed register starts all seven again, so the reported values come from one complete
    // pass. Each pass asks only once per register, and the repeats come from this loop, maxErrors
    // at most.
    for (int attempt = 0; attempt < maxErrors; ++attempt) {
        bool read = true;
        for (int i = 0; i < 7 && read; ++i)
            read = readOne(line, kFinidProtectionValues[i].reg, 1, work.values[i]);
        if (read) {
            m_request.finish(work, true);
            return 2;
        }
    }
    // finish is called on the failure path as well. Without it the requesting side would learn of
    // the failure only through its time limit.
    m_request.finish(work, false);
    return 1;
}

// The current is written first, and the delay only if that succeeded. firedCurrentIndex and
// firedDelayIndex are not set here; identify reads both registers back and updates them.
int XCDriverDeviceFINID::writeFiredSettings(XCDriverConnection* line, ProtectionRecord& work) {
    if (!writeOne(line, 50017, work.firedCurrent, 3) || !writeOne(line, 50018, work.firedDelay, 3)) {
        m_request.finish(work, false);
        return 1;
    }
    // The relay takes a moment before it answers with its new settings.
    sleepMs(5000);
    // The status and identifyFirst are set before finish, so that whoever waits for the request
    // already finds the relay marked for a new identification. The pause above is part of the
    // request, so m_requestLimitMs has to be longer than it.
    setStatus(STATUS_NOINIT);
    identifyFirst = true;
    m_request.finish(work, true);
    return 2;
}

// ------------------------------------------------------------- poll cycle

int XCDriverDeviceFINID::pollStep(XCDriverConnection* line) {
    // One call does one thing: it serves a waiting request or goes on with the cycle. After a
    // request, the cycle continues with the next call.
    if (!checkLine(line))
        return 2;
    int code = 0;
    ProtectionRecord work;
    if (m_request.take(code, work))
        return serveProtectionRequest(line, code, work);
    return XCDriverDeviceAnalyser::pollStep(line);
}

const AnalyserReadStep* XCDriverDeviceFINID::readSteps(int& count) const {
    count = kFinidStepCount;
    return kFinidSteps;
}

bool XCDriverDeviceFINID::stepVisited(int step) const {
    return groupOf(step) != kFinidGroupOutputs || alarmsPresent;
}

// Finds the first group whose successor starts after step. For step 19, entry 7 is 18 and entry 8
// is 21, so the result is 7. A step from 53 on gives 19, one past the last group.
int XCDriverDeviceFINID::groupOf(int step) const {
    for (int g = 0; g < kFinidGroupCount; ++g)
        if (step < kFinidGroupStarts[g + 1])
            return g;
    return kFinidGroupCount;
}

// Groups from 19 on give 53, the end of the plan, so callers may ask for the group after the last
// one.
int XCDriverDeviceFINID::groupStart(int group) const {
    return kFinidGroupStarts[group < kFinidGroupCount ? group : kFinidGroupCount];
}

// A failure at step 19 goes back to step 18. The whole group has to be read again, because
// decodeStep clears stash at the group's first step and decodes only after its last.
int XCDriverDeviceFINID::retryStep(int step) const {
    return groupStart(groupOf(step));
}

// When the maxima block of step 4 holds no extreme, reading goes on at step 8, the first step of
// the minima. The group's last step is not reached, so decodeStep does not decode the incomplete
// group.
int XCDriverDeviceFINID::stepAfterNoExtreme(int step) const {
    return groupStart(groupOf(step) + 1);
}

// Joins two registers with the high word at the lower address: 1 and 2 give 65538. A register that
// was not read counts as 0, and find is used because operator[] would add an entry to the map.
uint32_t XCDriverDeviceFINID::stashU32(int reg) const {
    const auto high = stash.find(reg);
    const auto low = stash.find(reg + 1);
    return (high == stash.end() ? 0u : static_cast<uint32_t>(high->second) << 16) |
           (low == stash.end() ? 0u : low->second);
}

// Reads the same 32 bits as a two's complement number: the registers 0xFFFF and 0xFC18 give -1000,
// which becomes -1.0 after scaling by 0.001.
int32_t XCDriverDeviceFINID::stashS32(int reg) const {
    return static_cast<int32_t>(stashU32(reg));
}

// Registers are kept under their own addresses, so the decoders need not know which read brought
// them. The first step of a group empties stash, which also removes what a failed attempt left
// behind. A group with a single step, such as step 12, is cleared, filled and decoded in one call.
void XCDriverDeviceFINID::decodeStep(int step, const XCModBusTransaction& answer) {
    const int group = groupOf(step);
    if (step == groupStart(group))
        stash.clear();
    const AnalyserReadStep& plan = kFinidSteps[step];
    for (int i = 0; i < plan.count; ++i)
        stash[plan.address + i] = static_cast<uint16_t>(answer.getRegister(plan.address + i));
    // The group is complete when the next step starts another one: after step 3, step 4 is the
    // start of group 1.
    if (step + 1 == groupStart(group + 1))
        decodeGroup(group);
}

// a, b, c and d are the first registers of the four reads of one kind. Each phase takes ten
// registers in the main block: for the maxima, a is 96, so phase 2 has its values at 106 and 108
// and its active power at 110, while its family 2 value lies at 96 + 40 + 4 = 140.
void XCDriverDeviceFINID::decodeMeasures(int kind, int a, int b, int c, int d) {
    // This array and the ones below are indexed by phase, 1 to 3, with the three-phase total at 4.
    // Index 0 is unused.
    double active[5] = {};
    for (int p = 1; p <= 3; ++p) {
        sampleCode(finidCode(1, kind, p), stashU32(a + 10 * (p - 1)) * 0.1);
        sampleCode(finidCode(4, kind, p), stashU32(a + 2 + 10 * (p - 1)) * 0.001);
        sampleCode(finidCode(2, kind, p), stashU32(a + 40 + 2 * p) * 0.1);
        active[p] = stashS32(a + 4 + 10 * (p - 1)) * 0.001;
    }
    active[4] = stashS32(a + 30) * 0.001;
    sampleCode(finidCode(6, kind, 4), stashU32(a + 40) * 0.01);
    sampleCode(finidCode(4, kind, 5), stashU32(c) * 0.01);
    double inductive[5], capacitive[5], apparent[5], factor[5], cosPhi[5];
    for (int p = 1; p <= 3; ++p) {
        factor[p] = stashS32(a + 8 + 10 * (p - 1)) * 0.01;
        apparent[p] = stashS32(c + 2 * p) * 0.001;
        inductive[p] = stashS32(d + 6 * (p - 1)) * 0.001;
        capacitive[p] = stashS32(d + 6 * (p - 1) + 2) * 0.001;
        cosPhi[p] = stashS32(d + 6 * (p - 1) + 4) * 0.01;
    }
    factor[4] = stashS32(a + 36) * 0.01;
    inductive[4] = stashS32(a + 32) * 0.001;
    capacitive[4] = stashS32(a + 34) * 0.001;
    cosPhi[4] = stashS32(a + 38) * 0.01;
    apparent[4] = stashS32(b) * 0.001;
    for (int i = 1; i <= 4; ++i) {
        // The sign of the active power picks the direction of the power factor and cos phi. Both
        // directions are written each time, the unused one with 0: an active power of -1.5 with a
        // factor of 0.9 gives 0 in direction 0 and 0.9 in direction 1. This way no old value stays
        // in the other direction.
        const bool negative = active[i] < 0.0;
        sampleCode(finidCode(14, kind, i, 0), negative ? 0.0 : factor[i]);
        sampleCode(finidCode(14, kind, i, 1), negative ? factor[i] : 0.0);
        sampleCode(finidCode(15, kind, i, 0), negative ? 0.0 : cosPhi[i]);
        sampleCode(finidCode(15, kind, i, 1), negative ? cosPhi[i] : 0.0);
        // Any phase drawing negative power on a device that measures two
        // quadrants marks the whole cycle.
        if (negative && !fourQuadrant.load())
            badPhase = true;
        // Present values are set at once, split by sign. Maxima and minima are only collected
        // here, since which of them belongs to which direction can be decided only when both are
        // known.
        const int families[4] = {7, 11, 12, 13};
        const double values[4] = {active[i], inductive[i], capacitive[i], apparent[i]};
        for (int f = 0; f < 4; ++f) {
            if (kind == 1)
                setSignedValue(families[f], kind, i, values[f]);
            else
                collectSignedExtreme(families[f], kind, i, values[f]);
        }
    }
    // The minima are the last of the three kinds in the step plan, so both extremes have had their
    // turn by now. Reading the kinds in another order would resolve the families too early.
    if (kind == 3)
        for (int family : {7, 11, 12, 13})
            resolveExtremesOfFamily(family);
}

// Turns a group number into the kind or phase that the reader expects. Groups 0 to 2 and 3 to 5
// both stand for kinds 1 to 3. Group 13 is at least 12 and therefore a current, and (13 - 9) % 3 +
// 1 makes it phase 2.
void XCDriverDeviceFINID::decodeGroup(int group) {
    if (group <= 2)
        readMeasureBlock(group + 1);
    else if (group <= 5)
        readDistortion(group - 2);
    else if (group <= 7)
        readDemandBlock(group - 5);
    else if (group == 8)
        readEnergies();
    else if (group <= 14)
        readHarmonics(group >= 12, (group - 9) % 3 + 1);
    else if (group == kFinidGroupOutputs)
        readOutputStates();
    else if (group <= 17)
        readQuadrant();
    else
        readProtectionStatus();
}

// Takes the four block addresses from the step table, so they are kept in one place. Kind 3 is
// group 2, whose steps 8 to 11 give 192, 258, 264 and 336. The four steps of a group must keep
// this order.
void XCDriverDeviceFINID::readMeasureBlock(int kind) {
    const int first = groupStart(kind - 1);
    decodeMeasures(kind, kFinidSteps[first].address, kFinidSteps[first + 1].address,
                   kFinidSteps[first + 2].address, kFinidSteps[first + 3].address);
}

// Kind 1 is group 3, with its block at 48: the family 3 values of the three phases lie at 48, 50
// and 52, and those of family 5 at 54, 56 and 58.
void XCDriverDeviceFINID::readDistortion(int kind) {
    const int d = kFinidSteps[groupStart(kind + 2)].address;
    for (int p = 1; p <= 3; ++p) {
        sampleCode(finidCode(3, kind, p), stashU32(d + 2 * (p - 1)) * 0.1);
        sampleCode(finidCode(5, kind, p), stashU32(d + 6 + 2 * (p - 1)) * 0.1);
    }
}

// Families 35 to 38 take four signed totals from consecutive register pairs, 354 to 360 for the
// present values. The three currents are not evenly spaced: with the offsets 0, 14 and 16 they lie
// at 68, 82 and 84. setSignedDemand drops the maxima when the window is fixed.
void XCDriverDeviceFINID::readDemandBlock(int kind) {
    const int power = kind == 1 ? 354 : 362;
    const int current = kind == 1 ? 68 : 164;
    for (int f = 0; f < 4; ++f)
        setSignedDemand(35 + f, kind, 4, 0, stashS32(power + 2 * f) * 0.001);
    const int offsets[3] = {0, 14, 16};
    for (int p = 1; p <= 3; ++p)
        setSignedDemand(34, kind, p, 0, stashU32(current + offsets[p - 1]) * 0.001);
}

void XCDriverDeviceFINID::readEnergies() {
    const int families[4] = {20, 21, 22, 24};
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 4; ++c) {
            // Every counter has a pair of registers for the whole units and a pair for the
            // thousandths: 12 and 345 give 12.345. The second direction starts 18 registers after
            // the first, so the last counter, with s = 1 and c = 3, begins at 396 + 18 + 12 = 426.
            const int first = 396 + 18 * s + 4 * c;
            feedCounterVariants(finidCode(families[c], 0, 4, s),
                                stashU32(first) + stashU32(first + 2) * 0.001);
        }
}

// The fundamental is an absolute value and has its own scale, 0.001 for currents and 0.1 for
// voltages, while the higher orders use 0.1 for both. Order n is found by its distance from the
// first order of its block: for the voltage of phase 1, order 5 lies at 688 + 2 * 3 = 694, and
// order 16 opens the next block at 776.
void XCDriverDeviceFINID::readHarmonics(bool current, int phase) {
    const int family = current ? 17 : 16;
    const int first = groupStart((current ? 12 : 9) + phase - 1);
    sampleCode(finidCode(family, 0, phase, 0, 0, 1),
               stashU32(kFinidSteps[first].address) * (current ? 0.001 : 0.1));
    for (int n = 2; n <= 15; ++n)
        sampleCode(finidCode(family, 0, phase, 0, 0, n),
                   stashU32(kFinidSteps[first + 1].address + 2 * (n - 2)) * 0.1);
    for (int n = 16; n <= 31; ++n)
        sampleCode(finidCode(family, 0, phase, 0, 0, n),
                   stashU32(kFinidSteps[first + 2].address + 2 * (n - 16)) * 0.1);
}

void XCDriverDeviceFINID::readOutputStates() {
    const int states = stash[20001];
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        if (!it->second || !isStructuredCode(it->first) || variableCodeFamily(it->first) != 42)
            continue;
        // Bits 9 to 15 of the code hold its index, here the number of the alarm from 1 to 4. Other
        // numbers are passed over, as alarmContactNC has only four entries.
        const int n = static_cast<int>((it->first >> 9) & 0x7F);
        if (n < 1 || n > 4)
            continue;
        // Alarm n is bit n - 1 of the register: a value of 5 means that alarms 1 and 3 are on.
        const bool on = ((states >> (n - 1)) & 1) != 0;
        wchar_t name[24];
        std::swprintf(name, 24, L"ALARMSTATE%d", n);
        if (XCVSVariable* state = findVariable(name))
            state->setValueDoubleAlias(on ? 1.0 : 0.0);
        // ALARMSTATE shows the alarm itself, whereas this variable shows the contact, which a
        // normally closed output inverts. With such a contact, an active alarm gives 0 and a quiet
        // one gives 1.
        it->second->setValueDoubleAlias(on != (alarmContactNC[n - 1].load() != 0) ? 1.0 : 0.0);
    }
}

void XCDriverDeviceFINID::readQuadrant() {
    // Groups 16 and 17 both end here. stash was cleared before each, so the two samples of a cycle
    // come from two separate reads.
    sampleCode(finidCode(54, 0, 0), analyserQuadrantOf(stash[2001]));
}

void XCDriverDeviceFINID::readProtectionStatus() {
    typedef XCDriverVarsDeviceFINID V;
    // Each register listed must also be a step of the last group in kFinidSteps. Otherwise stash[]
    // would create the missing entry and the variable would show 0. The two leakage values are
    // scaled by 0.001, so 30 becomes 0.03.
    const struct {
        int reg;
        uint32_t code;
        double scale;
    } rows[] = {{50062, V::kState, 1.0},
                {50064, V::kProtectionState, 1.0},
                {50066, V::kReconnectionTime, 1.0},
                {50067, V::kPartialReconnections, 1.0},
                {50068, V::kTotalReconnections, 1.0},
                {50069, V::kPartialTime, 1.0},
                {50070, V::kTotalTime, 1.0},
                {50071, V::kLeakage, 0.001},
                {50072, V::kTripLeakage, 0.001},
                {14000, V::kMeasureAlarm, 1.0}};
    for (const auto& row : rows)
        sampleCode(row.code, stash[row.reg] * row.scale);
    // The raw word is kept besides the sample, so that it can be asked for without going through
    // the variable.
    protectionStateWord = stash[50064];
}

// Sends the resets that afterStoredPeriod asked for. The order of the two coils matters: the first
// is the one sent after every stored period, the second is sent only in store mode 0.
bool XCDriverDeviceFINID::sendPendingCommands(XCDriverConnection* line) {
    static const AnalyserRecordResets resets = {2104, 2111};
    return sendRecordResets(line, resets);
}

// badPhase collects the negative phases of a whole cycle. It is cleared once it has been reported,
// so that the next cycle is judged by its own values.
int XCDriverDeviceFINID::completedCycleStatus() {
    const int status = badPhase ? STATUS_BADPHASE : STATUS_OK;
    badPhase = false;
    return status;
}

// ------------------------------------------------------------ demand values

void XCDriverDeviceFINID::setSignedDemand(int family, int kind, int phase, int tariff, double value) {
    // The device's maximum is shown only when its window slides; with a
    // fixed window it restarts with every record.
    if (kind == 2 && !slidingWindow.load())
        return;
    XCDriverDeviceAnalyser::setSignedDemand(family, kind, phase, tariff, value);
}

// Exactly one source feeds the peak. With a sliding window it is the relay's own maximum, kind 2;
// with a fixed window it is the present value, kind 1. The flag is loaded once, so both tests see
// the same mode even if it changes meanwhile.
void XCDriverDeviceFINID::trackDemandPeak(int family, int kind, int phase, int tariff, double value) {
    const bool sliding = slidingWindow.load();
    if ((kind == 1 && !sliding) || (kind == 2 && sliding))
        XCDriverDeviceAnalyser::trackDemandPeak(family, kind, phase, tariff, value);
}

// ------------------------------------------------------------ forced writes

int XCDriverDeviceFINID::writeForcedValues(XCDriverConnection* line) {
    static const AnalyserOutputCoil outputs[] = {{finidCode(42, 0, 0, 0, 0, 1), 15}};
    static const AnalyserForcedRegister registers[] = {{XCDriverVarsDeviceFINID::kCommand, 50092, 1.0}};
    std::vector<AnalyserCommandCoil> commands;
    // These two variables are looked up by name, and their codes are taken from the variables
    // themselves. One that is missing, or whose code is not of family 52, is left out and its coil
    // cannot be written.
    static const struct {
        const wchar_t* name;
        int coil;
    } resets[] = {{L"RSTENERGY", 2100}, {L"RSTMAXDEMAND", 2015}};
    for (const auto& r : resets) {
        XCVSVariable* v = findVariable(r.name);
        if (v && isStructuredCode(v->getCode()) && variableCodeFamily(v->getCode()) == 52)
            commands.push_back({v->getCode(), r.coil});
    }
    return writeForcedRows(line, outputs, 1, registers, 1, commands.data(), commands.size()) ? 0 : -1;
}

// Translates the result: writeForcedValues reports success as 0 and failure as -1, while the
// caller of this method expects 1 and 0.
int XCDriverDeviceFINID::writePendingValues(XCDriverConnection* line) {
    // writeForcedRows clears the pending-writes flag once every write was
    // taken.
    return writeForcedValues(line) == 0 ? 1 : 0;
}

// -------------------------------------------------------------- store tick

void XCDriverDeviceFINID::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    // The list is filled first, because the loop changes an item that this call has added. Item
    // 307 is 0 when stdHeaderFlag is set and 1 otherwise.
    analyserCompactHeaderItems(items);
    for (AnalyserHeaderItem& item : items)
        if (item.id == 307)
            item.value = stdHeaderFlag ? 0.0 : 1.0;
}

// For the demand families 34 to 38 the record takes the tracked peak instead of the latest value,
// which may be lower by the time of storing. All other variables are left to the base class.
bool XCDriverDeviceFINID::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    const int family = variableCodeFamily(code);
    if (isStructuredCode(code) && family >= 34 && family <= 38) {
        value = getDemandPeak(code);
        return true;
    }
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

// Works only in store mode 1. It copies each tracked peak, kept under kind 0, to the variables of
// kinds 1 and 2 for the sub-indexes 1 to 3. That makes 120 samples: for each of the 6 pairs of
// kind and sub-index, 4 phases with 5 combinations of family and direction.
void XCDriverDeviceFINID::beforeStoreTime() {
    if (demandStoreMode != 1)
        return;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (int kind = 1; kind <= 2; ++kind)
        for (int sub = 1; sub <= 3; ++sub)
            for (int direction = 0; direction <= 1; ++direction)
                for (int phase = 1; phase <= 4; ++phase)
                    for (int family : {34, 35, 36}) {
                        // Family 34 holds the currents, which readDemandBlock reads as unsigned
                        // numbers, so there is no second direction to copy.
                        if (family == 34 && direction == 1)
                            continue;
                        sampleCode(finidCode(family, kind, phase, direction, sub),
                                   getDemandPeak(finidCode(family, 0, phase, direction, sub)));
                    }
}

void XCDriverDeviceFINID::afterStoredPeriod() {
    // Coil 2104 always; with the store mode 0 also coil 2111, and the
    // tracked demand starts again.
    askRecordResets(demandStoreMode == 0);
}

// The table is built at the first call and kept for the life of the program, so the returned
// pointer stays valid. It is shared by all relays of this type and must not depend on the state of
// one of them.
const AnalyserHistoryTable* XCDriverDeviceFINID::historyTable() const {
    static const AnalyserHistoryTable table = [] {
        std::vector<AnalyserCounterRow> counters;
        for (int family : {20, 21, 22, 24})
            for (int direction = 0; direction < 2; ++direction) {
                const uint32_t counter = finidCode(family, 0, 4, direction);
                // Every counter is listed with two companion codes, marked with 1 and 2 at bit 16.
                // Four families in two directions give eight rows.
                counters.push_back({counter, counter | (1u << 16), counter | (2u << 16)});
            }
        // The spectra ARMVp and ARMAp gather the stored orders 2-31 of
        // their phase.
        return AnalyserHistoryTable{
            0,
            {},
            counters,
            {{finidCode(18, 0, 1), finidCode(16, 0, 1, 0, 0, 1), 31, 1u << 26, 1u << 9, 1u << 26},
             {finidCode(19, 0, 1), finidCode(17, 0, 1, 0, 0, 1), 31, 1u << 26, 1u << 9, 1u << 26}},
            XCDriverVarsDeviceFINID::kCounterLimit,
            {{XCDriverVarsDeviceFINID::kCounterLimit, 1.0}},
        };
    }();
    return &table;
}

// The compact record codes are tried first. mapped is used only when that call returns true; any
// other code goes on to the base class.
uint32_t XCDriverDeviceFINID::mapVariableCode(uint32_t code) const {
    uint32_t mapped = 0;
    return analyserCompactRecordCode(code, mapped) ? mapped : XCDriverDeviceAnalyser::mapVariableCode(code);
}

void XCDriverDeviceFINID::applyUnits(const XmlNode* units) {
    applyUnitSetup(units);
}

// ------------------------------------------------------- device requests

int XCDriverDeviceFINID::sendRequestCommand(XCDriverConnection* line, int type) {
    // Type 4 resets the demand maxima, and any other type that arrives here resets the energies.
    // The coils are the ones behind RSTMAXDEMAND and RSTENERGY in writeForcedValues.
    return sendCommandCoil(line, type == 4 ? 2015 : 2100);
}

int XCDriverDeviceFINID::setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                XmlDocument* document) {
    return setupStationBySerial(line, progress, document, kFinidSerialStation);
}

// Builds the document while it reads, in the order of the registers. The first read that fails
// ends the request with REQUEST_NO_ANSWER, and the document then holds only the parts read so far,
// so it should be used only after REQUEST_DONE.
int XCDriverDeviceFINID::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    finidProgress(progress, 0.0);
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* setup = root->addChild(L"setup");
    XmlNode* info = root->addChild(L"information");

    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 96, 1, 3))
        return REQUEST_NO_ANSWER;
    // The bit works the other way round: when it is clear, the secondary current can be set up.
    // Only then is the fifth ratio register shown further down as a number.
    const bool secondaryCurrent = !bits.isBitSetMsbFirst(10012);
    info->setChildText(L"model", bits.getBitsValue(10088, 8) == 1 ? L"FINID" : L"UNKNOWN");
    info->setChildText(L"currentInput", analyserTextOf(kFinidCurrentInputs, FINID_COUNT(kFinidCurrentInputs),
                                                       bits.getBitsValue(10013, 3)));
    info->setChildText(L"voltageInput", analyserTextOf(kFinidVoltageInputs, FINID_COUNT(kFinidVoltageInputs),
                                                       bits.getBitsValue(10009, 3)));
    info->setChildInt(L"hasAlarm", 1);
    info->setChildText(L"neutralCurrent", bits.isBitSetMsbFirst(10031) ? L"MEASURED" : L"CALCULATED");
    info->setChildText(L"canSetupSecondaryCurrent", setupFlag(secondaryCurrent));
    finidProgress(progress, 100.0 / 23);

    // The same vector serves every read below, so the values have to be copied out before the next
    // one. This is why the protection registers are gathered in an array of their own.
    std::vector<uint16_t> r;
    if (!readSetupRegisters(line, 1500, 2, r))
        return REQUEST_NO_ANSWER;
    finidProgress(progress, 200.0 / 23);
    const wchar_t version[5] = {static_cast<wchar_t>(r[0] >> 8), static_cast<wchar_t>(r[0] & 0xFF),
                                static_cast<wchar_t>(r[1] >> 8), static_cast<wchar_t>(r[1] & 0xFF), 0};
    info->setChildText(L"version", version);
    finidProgress(progress, 300.0 / 23);

    if (!readSetupRegisters(line, 10000, 5, r))
        return REQUEST_NO_ANSWER;
    XmlNode* ratios = setup->addChild(L"transformationRelation");
    ratios->setChildUnsigned(L"primaryVoltage", static_cast<unsigned>(r[0]) << 16 | r[1]);
    ratios->setChildUnsigned(L"secondaryVoltage", r[2]);
    ratios->setChildUnsigned(L"primaryCurrent", r[3]);
    if (secondaryCurrent)
        ratios->setChildUnsigned(L"secondaryCurrent", r[4]);
    else
        ratios->setChildText(L"secondaryCurrent", L"MC or 333");
    finidProgress(progress, 400.0 / 23);

    if (!readSetupRegisters(line, 10060, 2, r))
        return REQUEST_NO_ANSWER;
    XmlNode* demand = setup->addChild(L"maxDemand");
    demand->setChildUnsigned(L"period", r[0]);
    // writeSetupAttempt compares with this exact word: "Slicing" is written as 0 and every other
    // text as 1. The same holds for "RMS" below. Changing a word here means changing it there.
    demand->setChildText(L"window", r[1] != 0 ? L"Fixed" : L"Slicing");
    finidProgress(progress, 500.0 / 23);

    if (!readSetupRegisters(line, 10100, 1, r))
        return REQUEST_NO_ANSWER;
    setup->setChildText(L"thd", r[0] != 0 ? L"Fundamental" : L"RMS");
    finidProgress(progress, 600.0 / 23);

    // Alarm n lives in the ten registers from 11000 + 10 n, where the set-up
    // write puts it too.
    if (!readSetupRegisters(line, 11000, 10, r))
        return REQUEST_NO_ANSWER;
    XmlNode* alarm = setup->addChild(L"alarms")->addChild(L"alarm");
    alarm->setChildInt(L"num", 0);
    // The limits are signed and take two registers each, the high word first: 0xFFFF and 0xFFFB
    // give -5. Joining them as unsigned numbers avoids shifting a negative value.
    alarm->setChildInt(L"max", static_cast<int32_t>(static_cast<uint32_t>(r[0]) << 16 | r[1]));
    alarm->setChildInt(L"min", static_cast<int32_t>(static_cast<uint32_t>(r[2]) << 16 | r[3]));
    alarm->setChildUnsigned(L"varCode", r[4]);
    alarm->setChildUnsigned(L"delay", r[5]);
    alarm->setChildUnsigned(L"hysteresis", r[6]);
    alarm->setChildText(L"latch", r[7] == 1 ? L"Yes" : L"No");
    alarm->setChildUnsigned(L"delayOFF", r[8]);
    alarm->setChildText(L"contactState", r[9] == 1 ? L"NC" : L"NO");
    // Remembered for readOutputStates, which inverts the output variable of a normally closed
    // contact.
    alarmContactNC[0] = r[9];
    alarm->setChildText(L"pulseSetupAllowed", L"T");
    finidProgress(progress, 700.0 / 23);

    if (!readSetupRegisters(line, 11100, 1, r))
        return REQUEST_NO_ANSWER;
    setup->setChildText(L"installationType",
                        analyserTextOf(kFinidInstallations, FINID_COUNT(kFinidInstallations), r[0]));
    finidProgress(progress, 800.0 / 23);

    if (!readSetupRegisters(line, 11108, 1, r))
        return REQUEST_NO_ANSWER;
    setup->setChildText(L"quadrants", r[0] == 1 ? L"2Q" : L"4Q");
    finidProgress(progress, 900.0 / 23);

    XmlNode* protection = root->addChild(L"protection");
    XmlNode* thresholdTable = protection->addChild(L"thresholdCurrentTable");
    XmlNode* delayTable = protection->addChild(L"delayTimeTable");
    XmlNode* differentialTable = protection->addChild(L"reconnectionDifferentialSequenceTable");
    XmlNode* shortCircuitTable = protection->addChild(L"reconnectionShortCircuitSequenceTable");
    // The position in this list is the index into p below: p[0] is 50016, p[8] is 50039 and p[10]
    // is 50065. A register added in the middle would shift the meaning of all those after it, so
    // it belongs at the end.
    const int protectionRegs[] = {50016, 50017, 50018, 50019, 50022, 50023,
                                  50024, 50025, 50039, 50041, 50065};
    int p[FINID_COUNT(protectionRegs)];
    for (size_t i = 0; i < FINID_COUNT(protectionRegs); ++i) {
        if (!readSetupRegisters(line, protectionRegs[i], 1, r))
            return REQUEST_NO_ANSWER;
        p[i] = r[0];
    }
    protection->setChildText(L"workHz", p[0] == 60 ? L"60Hz" : L"50Hz");
    // This and firedDelay are indexes. They refer to the num of the entries in
    // thresholdCurrentTable and delayTimeTable, which are filled at the end of this method.
    protection->setChildUnsigned(L"firedCurrent", static_cast<unsigned>(p[1]));
    protection->setChildUnsigned(L"firedDelay", static_cast<unsigned>(p[2]));
    protection->setChildText(L"functionRelayAux", analyserTextOf(kFinidRelayAux, FINID_COUNT(kFinidRelayAux),
                                                                 static_cast<unsigned>(p[3])));
    protection->setChildText(L"SecRelayTrip", p[4] != 0 ? L"POSITIVE" : L"STANDARD");
    protection->setChildText(L"SecRelayAux", p[5] != 0 ? L"POSITIVE" : L"STANDARD");
    protection->setChildUnsigned(L"reconnectionDifferentialTime", static_cast<unsigned>(p[6]));
    protection->setChildUnsigned(L"reconnectionShortCircuitTime", static_cast<unsigned>(p[7]));
    protection->setChildText(L"lockDisplay", analyserTextOf(kFinidLockDisplay, FINID_COUNT(kFinidLockDisplay),
                                                            static_cast<unsigned>(p[8])));
    protection->setChildText(L"settings1", analyserTextOf(kFinidSettings, FINID_COUNT(kFinidSettings),
                                                          static_cast<unsigned>(p[9])));
    protection->setChildUnsigned(L"reconnectionEnabled", static_cast<unsigned>(p[10]));

    // num is the position in the list, counted from 0, and so the number that the fired settings
    // and requestProtectionWrite use to choose an entry.
    auto entry = [](XmlNode* table, const wchar_t* name, int num, const XCWString& value) {
        XmlNode* e = table->addChild(name);
        e->setChildInt(L"num", num);
        e->setChildText(L"value", value);
    };
    XCWString text;
    // Each list is given its built-in values first when it is empty.
    getFiredCurrent();
    getFiredDelay();
    const std::vector<int> thresholds = getThresholdCurrents();
    for (size_t i = 0; i < thresholds.size(); ++i) {
        formatNumber(text, thresholds[i] / 1000.0, -2, false);
        entry(thresholdTable, L"thresholdCurrent", static_cast<int>(i), text);
    }
    const std::vector<int> delays = getDelayTimes();
    for (size_t i = 0; i < delays.size(); ++i)
        entry(delayTable, L"delayTime", static_cast<int>(i), formatFiredDelayText(delays[i], text));
    // The two lists are filled together, here as in identify, so testing for either one being
    // empty is enough.
    if (getDifferentialSequences().empty() || getShortCircuitSequences().empty())
        buildDefaultTables(kTablesDifferential | kTablesShortCircuit);
    const std::vector<XCReconnectionSequence> differential = getDifferentialSequences();
    for (size_t i = 0; i < differential.size(); ++i)
        entry(differentialTable, L"reconnectionDifferentialSequence", static_cast<int>(i),
              differential[i].toText(text));
    const std::vector<XCReconnectionSequence> shortCircuit = getShortCircuitSequences();
    for (size_t i = 0; i < shortCircuit.size(); ++i)
        entry(shortCircuitTable, L"reconnectionShortCircuitSequence", static_cast<int>(i),
              shortCircuit[i].toText(text));
    finidProgress(progress, 1000.0 / 23);
    return REQUEST_DONE;
}

// Makes one pass over the document and writes only the elements that analyserSetupChanged reports
// as changed. A number that cannot be read or a failed write returns false, and writeSetup then
// starts again from the first element. Alarms are the exception: one that fails is passed over.
bool XCDriverDeviceFINID::writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                            XmlNode* setup, XmlNode* protection) {
    const double step = 100.0 / 14;
    // One element's registers (function 16, once), then the pause the relay
    // needs after each write.
    auto write = [&](int first, const std::vector<uint16_t>& block) {
        if (!writeSetupRegisters(line, first, block, 1))
            return false;
        sleepMs(250);
        return true;
    };
    // Accepts a missing parent, so a document with only a setup or only a protection section
    // works: the elements of the absent section count as unchanged.
    auto changed = [](XmlNode* parent, const wchar_t* name) -> XmlNode* {
        XmlNode* node = parent ? parent->findNode(name) : nullptr;
        return analyserSetupChanged(node) ? node : nullptr;
    };
    auto code = [](const XmlNode* node, const AnalyserCodeText* list, size_t count) {
        return analyserCodeOf(list, count, node->getText());
    };
    unsigned value = 0, second = 0;

    // The period and the window share one block of two registers, 10060 and 10061. A change of
    // either writes both, so the element must carry both.
    if (XmlNode* demand = changed(setup, L"maxDemand")) {
        if (!parseSetupNumber(demand, L"period", AnalyserU16, 0, value) ||
            !write(10060,
                   {static_cast<uint16_t>(value),
                    static_cast<uint16_t>(analyserSetupText(demand, L"window").equals(L"Slicing") ? 0 : 1)}))
            return false;
    }
    finidProgress(progress, step);
    if (XmlNode* thd = changed(setup, L"thd"))
        if (!write(10100, {static_cast<uint16_t>(thd->getText().equals(L"RMS") ? 0 : 1)}))
            return false;
    finidProgress(progress, 2 * step);

    // Counts finished parts out of 14. The first two are maxDemand and thd, and each alarm adds
    // one. Without an alarms element the count jumps to 7, which is the 50 percent shown; the six
    // parts that follow then end at 13 * 100 / 14 = 92.9.
    int k = 2;
    XmlNode* alarms = setup ? setup->findNode(L"alarms") : nullptr;
    if (alarms) {
        for (auto it = alarms->childrenBegin(); it != alarms->childrenEnd(); ++it) {
            XmlNode* alarm = *it;
            if (!alarm || !alarm->getName().equals(L"alarm"))
                continue;
            unsigned num = 0, varCode = 0, delay = 0, hysteresis = 0, delayOff = 0;
            int32_t high = 0, low = 0;
            // An alarm that is unchanged, incomplete or numbered above 3 is skipped without ending
            // the attempt. The limit on num also protects alarmContactNC, which has four entries.
            // Alarm 2, for example, goes to the registers 11020 to 11029.
            if (analyserSetupChanged(alarm) && parseSetupNumber(alarm, L"num", AnalyserU16, 0, num) &&
                num <= 3 && parseSetupSigned(alarm, L"max", high) && parseSetupSigned(alarm, L"min", low) &&
                parseSetupNumber(alarm, L"varCode", AnalyserU16, 0, varCode) &&
                parseSetupNumber(alarm, L"delay", AnalyserU16, 0, delay) &&
                parseSetupNumber(alarm, L"hysteresis", AnalyserU16, 0, hysteresis) &&
                parseSetupNumber(alarm, L"delayOFF", AnalyserU16, 0, delayOff)) {
                const bool nc = analyserSetupText(alarm, L"contactState").equals(L"NC");
                // The conversion keeps the bits of a negative limit, so that it can be split into
                // two words: -5 becomes 0xFFFF and 0xFFFB. alarmContactNC follows only after a
                // successful write, so it reflects what the relay has accepted.
                const uint32_t h = static_cast<uint32_t>(high), l = static_cast<uint32_t>(low);
                // A failed alarm leaves the others to be written.
                if (write(11000 + 10 * static_cast<int>(num),
                          {static_cast<uint16_t>(h >> 16), static_cast<uint16_t>(h),
                           static_cast<uint16_t>(l >> 16), static_cast<uint16_t>(l),
                           static_cast<uint16_t>(varCode), static_cast<uint16_t>(delay),
                           static_cast<uint16_t>(hysteresis),
                           static_cast<uint16_t>(analyserSetupText(alarm, L"latch").equals(L"Yes") ? 1 : 0),
                           static_cast<uint16_t>(delayOff), static_cast<uint16_t>(nc ? 1 : 0)}))
                    alarmContactNC[num] = nc ? 1 : 0;
            }
            finidProgress(progress, ++k * step);
        }
    } else {
        finidProgress(progress, 50.0);
        k = 7;
    }

    if (XmlNode* installation = changed(setup, L"installationType"))
        if (!write(11100, {code(installation, kFinidInstallations, FINID_COUNT(kFinidInstallations))}))
            return false;
    finidProgress(progress, ++k * step);
    if (XmlNode* hz = changed(protection, L"workHz"))
        if (!write(50016, {static_cast<uint16_t>(hz->getText().equals(L"60Hz") ? 60 : 50)}))
            return false;
    finidProgress(progress, ++k * step);
    // Here changed is only a test, because finidSetupNumber looks the element up again through its
    // parent. The value is the index of an entry, as in the document that readSetup produces.
    if (changed(protection, L"firedCurrent"))
        if (!finidSetupNumber(protection, L"firedCurrent", value) ||
            !write(50017, {static_cast<uint16_t>(value)}))
            return false;
    if (changed(protection, L"firedDelay"))
        if (!finidSetupNumber(protection, L"firedDelay", value) ||
            !write(50018, {static_cast<uint16_t>(value)}))
            return false;
    finidProgress(progress, ++k * step);
    if (XmlNode* aux = changed(protection, L"functionRelayAux"))
        if (!write(50019, {code(aux, kFinidRelayAux, FINID_COUNT(kFinidRelayAux))}))
            return false;
    finidProgress(progress, ++k * step);
    // Only the text "STANDARD" is written as 0; any other text counts as positive polarity and is
    // written as 1.
    for (const auto& relay : {std::make_pair(L"SecRelayTrip", 50022), std::make_pair(L"SecRelayAux", 50023)})
        if (XmlNode* node = changed(protection, relay.first))
            if (!write(relay.second, {static_cast<uint16_t>(node->getText().equals(L"STANDARD") ? 0 : 1)}))
                return false;
    finidProgress(progress, ++k * step);
    for (const auto& time : {std::make_pair(L"reconnectionDifferentialTime", 50024),
                             std::make_pair(L"reconnectionShortCircuitTime", 50025)})
        if (changed(protection, time.first))
            if (!finidSetupNumber(protection, time.first, second) ||
                !write(time.second, {static_cast<uint16_t>(second)}))
                return false;
    finidProgress(progress, ++k * step);
    return true;
}

// Tries the whole set-up at most maxErrors times, each time from the beginning. Either section may
// be missing, but a document without a root is refused.
int XCDriverDeviceFINID::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_NO_ANSWER;
    XmlNode* setup = root->findNode(L"setup");
    XmlNode* protection = root->findNode(L"protection");
    for (int attempt = 0; attempt < maxErrors; ++attempt) {
        finidProgress(progress, 0.0);
        if (!writeSetupAttempt(line, progress, setup, protection))
            continue;
        // The relay takes its new set-up with coil 2000.
        sleepMs(1000);
        // Sent only after a complete pass, so the relay is not told to take over a set-up that was
        // written in part.
        sendCommandCoilOnce(line, 2000);
        markChanged();
        // The new set-up may have changed the demand window or the fired settings. The next
        // identification reads them again, and with them the flags used by setSignedDemand and
        // trackDemandPeak.
        identifyFirst = true;
        return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}
