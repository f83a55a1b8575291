// The BOKOS regulator's services besides polling: device requests (set-up,
// clock, counter reset), the capacitor steps read and forced through the
// line's polling thread, the unit set-up and the bus speed.

#include <vector>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/time/XCDateTime.h"

namespace {

// The set-up requests and the polling thread share these device addresses. A clock write fills the
// six registers from 58112, and the step forcing uses 12720 together with the register after it.
const int kBokosClockWrite = 58112;
const int kBokosCounterResetCoil = 12320;
const int kBokosStepRegister = 12720;
const int kBokosSpeedBlock = 12432;

// The unit set-up: entries, whether they set decimals only, and their
// codes; a range marked "with maxima" also reaches each code + 80.
struct BokosUnitRange {
    uint32_t first;
    uint32_t last;
    bool maxima;
};
struct BokosUnitRow {
    const wchar_t* name;
    bool decimalsOnly;
    std::vector<BokosUnitRange> ranges;
};

std::vector<AnalyserUnitEntry> bokosUnitEntries() {
    // Ranges are inclusive at both ends. The row "D" with {60, 65, true} yields 60, 140, 61, 141
    // and so on up to 65, 145, while {186, 188, false} yields just 186, 187 and 188.
    const std::vector<BokosUnitRow> rows = {
        {L"D", true, {{60, 65, true}}},
        {L"V", false, {{0, 7, true}, {186, 188, false}}},
        {L"A", false, {{8, 11, true}, {282, 284, false}, {67, 67, true}, {72, 75, true}, {77, 79, true}}},
        {L"HZ", true, {{66, 66, true}}},
        {L"AP-VA", false, {{12, 19, true}, {36, 43, true}}},
        {L"CP-IP", false, {{20, 27, true}, {44, 51, true}}},
        {L"AE-VAE",
         false,
         {{168, 168, false},
          {171, 171, false},
          {174, 174, false},
          {177, 177, false},
          {180, 180, false},
          {183, 183, false}}},
        {L"CE-IE",
         false,
         {{169, 170, false},
          {172, 173, false},
          {175, 176, false},
          {178, 179, false},
          {181, 182, false},
          {184, 185, false}}},
        {L"ARM", true, {{189, 473, false}}},
        {L"PF", true, {{28, 31, true}, {52, 55, true}, {160, 163, false}}},
        {L"COS", true, {{32, 35, true}, {56, 59, true}, {164, 167, false}}},
    };
    std::vector<AnalyserUnitEntry> out;
    for (const BokosUnitRow& row : rows) {
        AnalyserUnitEntry entry{row.name, row.decimalsOnly, {}, {}};
        for (const BokosUnitRange& r : row.ranges)
            for (uint32_t code = r.first; code <= r.last; ++code) {
                entry.plainCodes.push_back(code);
                if (r.maxima)
                    entry.plainCodes.push_back(code + 80);
            }
        out.push_back(entry);
    }
    return out;
}

} // namespace

XCDriverDeviceBOKOS::CCapacitorsCfg::CCapacitorsCfg() {
    // AUTO is the neutral state: a table left as constructed forces no step on and none off when
    // it is written.
    for (int& s : states)
        s = 2;
}

// Precondition: i must lie between 0 and kAlarmCount - 1, because the index is used as it comes.
XCDriverDeviceBOKOS::CAlarmCfg XCDriverDeviceBOKOS::getAlarmConfig(int i) {
    CSyncLock values(&driverMutex);
    lockOrReport(values, L"variable");
    return alarmConfigs[i];
}

void XCDriverDeviceBOKOS::getAlarmConfigs(CAlarmCfg (&out)[kAlarmCount]) {
    CSyncLock values(&driverMutex);
    // The result of the lock decides the whole copy. When it fails, each record is a
    // value-initialised CAlarmCfg, with read false and every number 0.
    const bool locked = lockOrReport(values, L"variable");
    // Without the lock nothing is taken for read.
    for (int i = 0; i < kAlarmCount; ++i)
        out[i] = locked ? alarmConfigs[i] : CAlarmCfg();
}

const AnalyserUnitEntry* XCDriverDeviceBOKOS::unitEntries(size_t& count) const {
    // Built once, on the first call, and kept for the life of the program, so the returned pointer
    // stays valid for the caller.
    static const std::vector<AnalyserUnitEntry> entries = bokosUnitEntries();
    count = entries.size();
    return entries.data();
}

int XCDriverDeviceBOKOS::sendRequestCommand(XCDriverConnection* line, int type) {
    // Type 9 sets the clock and anything else restarts the counters. This relies on
    // isRequestCommand admitting only 9 and 14, so a further command type needs its own branch
    // here.
    return type == 9 ? sendClock(line) : resetCounters(line);
}

bool XCDriverDeviceBOKOS::writeClock(XCDriverConnection* line, int tries) {
    XCDateTime now;
    now.setToNowLocal();
    // The array order is the register order: day in 58112, then month, year, hour, minute, and
    // second in 58117.
    const int clock[6] = {now.getDay(),  now.getMonth(),  now.getYear(),
                          now.getHour(), now.getMinute(), now.getSecond()};
    uint8_t data[12];
    // Each value fills one register, high byte first: 300 would go out as 01 2C.
    for (int i = 0; i < 6; ++i) {
        data[2 * i] = static_cast<uint8_t>(clock[i] >> 8);
        data[2 * i + 1] = static_cast<uint8_t>(clock[i] & 0xFF);
    }
    XCModBusTransaction w(40, 0);
    // The time is taken once, before the first try, so a repeated write sends the same and by then
    // slightly older time.
    return writeRegistersWithRetry(w, line, stationNumber, kBokosClockWrite, 6, data, 16, tries);
}

int XCDriverDeviceBOKOS::sendClock(XCDriverConnection* line) {
    // With maxErrors at zero or below, the clock is still tried once.
    return writeClock(line, maxErrors > 0 ? maxErrors : 1) ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

int XCDriverDeviceBOKOS::resetCounters(XCDriverConnection* line) {
    // Function 15, one coil, one byte, ON; the answer is 8 bytes.
    const uint8_t pdu[6] = {
        kBokosCounterResetCoil >> 8, kBokosCounterResetCoil & 0xFF, 0x00, 0x01, 0x01, 0x01};
    XCModBusTransaction t(40, 0);
    if (!line || !t.buildRawPdu(stationNumber, 15, pdu, 6, 8))
        return REQUEST_NO_ANSWER;
    // Sent once without a retry. If the device acts on the request but its answer is lost,
    // REQUEST_NO_ANSWER is returned although the counters have restarted.
    line->execute(&t, true);
    return t.getStatus() == XCDeviceTransaction::OK ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

bool XCDriverDeviceBOKOS::isBaudRateSupported(int speedCode) const {
    return isSpeedBlockCode(speedCode);
}

int XCDriverDeviceBOKOS::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    // Registers 12432-12437; an unknown speed read becomes 19200 baud.
    return setSpeedBlock(line, newStation, speedCode, AnalyserSpeedBlock{kBokosSpeedBlock, 1, 0});
}

// ------------------------------------------------------------ capacitor steps

XCWString XCDriverDeviceBOKOS::stepStateText(const CCapacitorsCfg& table, int step) {
    // The range is checked before the table is indexed, so a step number from outside gives an
    // empty text.
    if (step < 0 || step > 15)
        return XCWString();
    switch (table.states[step]) {
    case 0:
        return XCWString(L"OFF");
    case 1:
        return XCWString(L"ON");
    case 2:
        return XCWString(L"AUTO");
    default:
        return XCWString();
    }
}

// Runs on the requesting thread and waits there until serveStepRequest finishes the request or the
// limit runs out. The polling thread must not call it, since it would wait for itself. The status
// check answers 0 at once when no polling can be expected to serve the request.
int XCDriverDeviceBOKOS::requestStepStates(CCapacitorsCfg& table) {
    const int status = getStatus();
    if (status == STATUS_BADCONNECTION || status == STATUS_NOINIT)
        return 0;
    return stepRequest.run(kReadStepStates, table, stepRequestLimitMs.load()) ? 1 : 0;
}

int XCDriverDeviceBOKOS::requestStepForcing(const CCapacitorsCfg& table) {
    const int status = getStatus();
    if (status == STATUS_BADCONNECTION || status == STATUS_NOINIT)
        return 0;
    // run takes a table it may change, because a read fills it in, so a const table is handed over
    // as a copy.
    CCapacitorsCfg work = table;
    return stepRequest.run(kWriteStepForcing, work, stepRequestLimitMs.load(),
                           [this] { return getStatus() != STATUS_NOINIT; })
               ? 1
               : 0;
}

// A served request uses up this poll step, and the normal read follows on a later call. While the
// line is closed the request is not taken and stays waiting until its limit.
int XCDriverDeviceBOKOS::pollStep(XCDriverConnection* line) {
    if (line && line->isOpen()) {
        const int served = serveStepRequest(line);
        if (served != 0)
            return served;
    }
    return XCDriverDeviceAnalyser::pollStep(line);
}

// After a successful take, every path calls finish exactly once, the one for an unknown code
// included. A new path must do the same, or the requesting thread is left waiting until its limit.
int XCDriverDeviceBOKOS::serveStepRequest(XCDriverConnection* line) {
    int code = 0;
    CCapacitorsCfg work;
    if (!stepRequest.take(code, work))
        return 0;
    XCModBusTransaction t(40, 0);
    if (code == kReadStepStates) {
        if (!readRegistersWithRetry(t, line, stationNumber, kBokosStepRegister, 2, 4,
                                    maxErrors > 0 ? maxErrors : 1)) {
            stepRequest.finish(work, false);
            return 1;
        }
        // Example: on = 0x0005 and keep = 0xFFFB give step 0 ON, step 1 AUTO and step 2 OFF,
        // because step 2 has its bit set in the first register but cleared in the second.
        const unsigned on = t.getRegister(kBokosStepRegister);
        const unsigned keep = t.getRegister(kBokosStepRegister + 1);
        for (int k = 0; k < 16; ++k) {
            work.states[k] = 2;
            if (on & (1u << k))
                work.states[k] = 1;
            if (!(keep & (1u << k)))
                work.states[k] = 0; // OFF wins over ON
        }
        stepRequest.finish(work, true);
        return 2;
    }
    if (code != kWriteStepForcing) {
        stepRequest.finish(work, false);
        return 0;
    }
    // Start from AUTO for all steps: no bit set in the first mask, none cleared in the second.
    // Step 0 ON and step 3 OFF give on = 0x0001 and keep = 0xFFF7. A state other than 0 or 1
    // leaves both masks alone. Both masks are written whole, so the table replaces the forcing of
    // all 16 steps, not just of those the caller changed.
    unsigned on = 0, keep = 0xFFFF;
    for (int k = 0; k < 16; ++k) {
        if (work.states[k] == 1)
            on |= 1u << k;
        else if (work.states[k] == 0)
            keep &= ~(1u << k);
    }
    const uint8_t data[4] = {static_cast<uint8_t>(on >> 8), static_cast<uint8_t>(on & 0xFF),
                             static_cast<uint8_t>(keep >> 8), static_cast<uint8_t>(keep & 0xFF)};
    // Both registers go out in one write, so the device does not get the ON mask without the OFF
    // mask that belongs to it.
    const bool written = writeRegistersWithRetry(t, line, stationNumber, kBokosStepRegister, 2, data, 16, 3);
    stepRequest.finish(work, written);
    return written ? 2 : 1;
}
