// The rows the compact analysers share: signed readings split into their
// consumed and generated variables, extremes resolved from the maxima and
// minima blocks, held demand values, forced registers and commands, the
// resets after a record and the station taken from the serial number.

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "drivers/framework/DeviceTypeProperties.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_analysers/XCDriverDeviceAnalyser.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

// A code with no variable behind it is ignored, so callers can feed whole tables without checking
// which variables exist.
void XCDriverDeviceAnalyser::sampleCode(uint32_t code, double value) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDoubleAlias(value);
}

// Each reading ends up on one side and the other side gets 0, so a side left over from an earlier
// sign never lingers. With extremeSlot below 0 the pair goes straight to the variables at
// kindOffset; with 0 or 1 it is parked in extremeCells until resolveExtremes runs. The return
// value is the sign of the last AnalyserSignActive row.
bool XCDriverDeviceAnalyser::splitSignedRows(const XCModBusTransaction& answer, int base,
                                             const AnalyserSignedRow* rows, size_t count, uint32_t kindOffset,
                                             int extremeSlot) {
    // Row order matters: an AnalyserSignOfActive row uses the sign left by the nearest
    // AnalyserSignActive row before it, and counts as consumed when there is none.
    bool activeNegative = false;
    for (size_t i = 0; i < count; ++i) {
        const AnalyserSignedRow& row = rows[i];
        const double value = analyserS32(answer, base + row.offset) * row.scale;
        double consumed = 0.0, generated = 0.0;
        // Such a row is placed by the active sign but keeps its own sign: -0.2 after a negative
        // active reading is stored as generated -0.2, not 0.2.
        if (row.rule == AnalyserSignOfActive) {
            (activeNegative ? generated : consumed) = value;
        } else {
            if (row.rule == AnalyserSignActive)
                activeNegative = value < 0.0;
            (value < 0.0 ? generated : consumed) = value < 0.0 ? -value : value;
        }
        // Rows that follow the active sign never take part in the extremes; they are written
        // directly even when a slot is given.
        if (extremeSlot >= 0 && row.rule != AnalyserSignOfActive) {
            // The cell is keyed by the plain code, without kindOffset, because resolveExtremeCell
            // adds the block offsets itself.
            holdExtreme(row.consumed, extremeSlot, consumed);
            holdExtreme(row.generated, extremeSlot, generated);
        } else {
            sampleCode(row.consumed + kindOffset, consumed);
            sampleCode(row.generated + kindOffset, generated);
        }
    }
    return activeNegative;
}

// Slot 0 fills the first half of the cell and any other slot the second. A new cell starts as two
// zeros, and a repeated call replaces the old value instead of comparing with it.
void XCDriverDeviceAnalyser::holdExtreme(uint32_t code, int slot, double value) {
    std::pair<double, double>& cell = extremeCells[code];
    (slot == 0 ? cell.first : cell.second) = value;
}

// The cells stay in the map afterwards, so the next round overwrites them. Every key passed on
// already exists, so the lookup in resolveExtremeCell adds nothing while this loop is running.
void XCDriverDeviceAnalyser::resolveExtremes() {
    for (const auto& cell : extremeCells)
        resolveExtremeCell(cell.first);
}

// Taking magnitudes can turn the order of a pair round, so the two halves are compared again here.
// A raw maximum of -2 and minimum of -9 give a generated cell of 2 and 9: the 9 goes to code +
// blockSize() and the 2 to code + 2 * blockSize().
void XCDriverDeviceAnalyser::resolveExtremeCell(uint32_t code) {
    // A code that was never held gets a cell of zeros here, and both of its extremes are then
    // published as 0.
    const std::pair<double, double>& cell = extremeCells[code];
    // On equal values the first half counts as the larger, which gives the same result either way.
    const bool firstLarger = !(cell.first < cell.second);
    sampleCode(code + blockSize(), firstLarger ? cell.first : cell.second);
    sampleCode(code + 2 * blockSize(), firstLarger ? cell.second : cell.first);
}

// The flag picks the side, not the sign of the value, so a caller can split one quantity by the
// sign of another. A value of -5 with negative false is written as consumed 5 and generated 0.
void XCDriverDeviceAnalyser::feedSplitPair(uint32_t consumed, uint32_t generated, double value,
                                           bool negative) {
    const double magnitude = value < 0.0 ? -value : value;
    sampleCode(consumed, negative ? 0.0 : magnitude);
    sampleCode(generated, negative ? magnitude : 0.0);
}

// Bits 16 and 17 select the variant; they are cleared first so that any of the four codes can be
// passed in. 0x20014 writes the same value to 0x00014, 0x10014, 0x20014 and 0x30014.
void XCDriverDeviceAnalyser::feedCounterVariants(uint32_t code, double value) {
    const uint32_t counter = code & ~(3u << 16);
    for (uint32_t variant = 0; variant < 4; ++variant)
        sampleCode(counter | (variant << 16), value);
}

// Order in this table is significant, because parseUnitFamilies lets a later entry overwrite an
// earlier one. Families 11 and 12 first take the CP-IP unit, then IP and CP replace it where the
// document has them; CE and IE do the same for 22 and 21 after CE-IE.
const std::vector<AnalyserUnitFamilies>& analyserCompactUnitFamilies() {
    // The last number of an entry keeps equal family numbers apart: family 16 under V with order 1
    // has key 528, while family 16 under ARM has key 16.
    static const std::vector<AnalyserUnitFamilies> entries = {
        {L"V", {1, 2}, 0},
        {L"V", {16}, 1},
        {L"A", {4, 34}, 0},
        {L"A", {17}, 1},
        {L"D", {3, 5}, 0},
        {L"HZ", {6}, 0},
        {L"AP-VA", {7, 13, 35, 36}, 0},
        {L"CP-IP", {12, 11, 38, 37, 8, 9, 10}, 0},
        {L"IP", {11}, 0},
        {L"CP", {12}, 0},
        {L"PF", {14, 15}, 0},
        {L"AE", {20}, 0},
        {L"CE-IE", {22, 21, 23}, 0},
        {L"CE", {22}, 0},
        {L"IE", {21}, 0},
        {L"VAE", {24}, 0},
        {L"ARM", {16, 17}, 0},
        {L"KGCO2", {31}, 0},
        {L"COST", {30}, 0},
        {L"TIME", {29}, 0},
    };
    return entries;
}

// Entries are appended, so whatever the caller already put in the list stays in front.
void analyserCompactHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 307, 1.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    items.push_back({1, 495, -3.0});
}

// Only the low four bits count, so 0x15 is read as 5 and gives quadrant 1. Any pattern other than
// the four listed gives 0.
int analyserQuadrantOf(unsigned word) {
    switch (word & 0x0F) {
    case 5:
        return 1;
    case 9:
        return 2;
    case 6:
        return 3;
    case 10:
        return 4;
    default:
        return 0;
    }
}

// On false, mapped is left untouched, so the caller must test the result before using it.
bool analyserCompactRecordCode(uint32_t code, uint32_t& mapped) {
    static const uint32_t single[6][2] = {{890, 2072}, {891, 2076}, {892, 2073},
                                          {893, 2074}, {894, 2077}, {895, 2078}};
    for (const auto& pair : single)
        if (code == pair[0]) {
            mapped = pair[1];
            return true;
        }
    if (code >= 3900 && code <= 3915) {
        // Flipping bit 2 of the offset swaps neighbouring groups of four: 3900 becomes 3904, 3904
        // becomes 3900 and 3908 becomes 3912. The offset stays within 0 to 15, and applying the
        // mapping twice gives the code back.
        mapped = 3900 + ((code - 3900) ^ 4u);
        return true;
    }
    return false;
}

// Units absent from the document leave the maps as they were, so only units that were really found
// change a display format later. With no units node at all nothing is added.
void XCDriverDeviceAnalyser::parseUnitFamilies(std::map<int, int>& factors, std::map<int, int>& decimals,
                                               const std::vector<AnalyserUnitFamilies>& entries,
                                               const XmlNode* units) {
    if (!units)
        return;
    for (const AnalyserUnitFamilies& entry : entries) {
        // The path selects a unit element by its name, for example "unit?name=HZ?".
        XCWString path(L"unit?name=");
        path.append(entry.name);
        path.append(L"?");
        const XmlNode* node = units->findNode(path.data());
        if (!node)
            continue;
        // A unit element without these children still gets an entry, with -500 and 500 standing
        // for the absent values.
        const int factor = node->getChildInt(L"factor", -500);
        const int places = node->getChildInt(L"decimals", 500);
        for (int family : entry.families) {
            // The key has the same shape as the low 16 bits of a variable code, family in the
            // lowest nine bits and order above them, which lets applyUnitFamilies look it up
            // directly.
            factors[family + 512 * entry.order] = factor;
            decimals[family + 512 * entry.order] = places;
        }
    }
}

void XCDriverDeviceAnalyser::applyUnitFamilies(const std::map<int, int>& factors,
                                               const std::map<int, int>& decimals) {
    // Empty factors mean no unit was read, so the formats already set are kept and the lock is not
    // taken.
    if (factors.empty())
        return;
    // The lock is held for the whole walk, since the variables are changed in place. If it can't
    // be taken no format changes.
    CSyncLock values(&driverMutex);
    if (!values.lock(0xFFFFFFFFu))
        return;
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* variable = it->second;
        if (!variable)
            continue;
        const int withOrder = static_cast<int>(it->first & 0xFFFFu);
        const int family = static_cast<int>(it->first & 0x1FFu);
        // The key with the order is tried first and the bare family only after it. A low word of
        // 528 finds the order 1 entry of family 16 if there is one; 1040, which is order 2 of the
        // same family, has no entry in the compact table and falls back to key 16.
        auto found = factors.find(withOrder);
        if (found == factors.end())
            found = factors.find(family);
        if (found == factors.end())
            continue;
        // The decimals are looked up under the key that matched, not the variable's own, so factor
        // and decimals come from the same unit.
        auto places = decimals.find(found->first);
        variable->setDisplayFormat(found->second, places != decimals.end() ? places->second : 500);
    }
}

void XCDriverDeviceAnalyser::feedDemandRows(const XCModBusTransaction& answer, int base,
                                            const AnalyserDemandRow* rows, size_t count, bool maxima,
                                            bool fixedWindow) {
    for (size_t i = 0; i < count; ++i)
        feedDemandRow(rows[i], analyserS32(answer, base + rows[i].offset) * rows[i].scale, maxima,
                      fixedWindow);
}

// A row whose generated code is 0 is not split, and its value goes to the consumed variable with
// its sign. In a split row -250 gives consumed 0 and generated 250. The reading is published first
// and then offered to the held values.
void XCDriverDeviceAnalyser::feedDemandRow(const AnalyserDemandRow& row, double value, bool maxima,
                                           bool fixedWindow) {
    const bool split = row.generated != 0;
    const double consumed = split && value < 0.0 ? 0.0 : value;
    const double generated = value < 0.0 ? -value : 0.0;
    sampleCode(maxima ? row.consumedMaximum : row.consumed, consumed);
    if (split)
        sampleCode(maxima ? row.generatedMaximum : row.generated, generated);
    holdDemandRow(row, value, maxima, fixedWindow);
}

// A row owns one place in heldDemand at its slot, and a split row also the next one, so slots in a
// table must leave room for both. Slot 4 of a split row uses places 4 and 5.
void XCDriverDeviceAnalyser::holdDemandRow(const AnalyserDemandRow& row, double value, bool maxima,
                                           bool fixedWindow) {
    const bool split = row.generated != 0;
    const double consumed = split && value < 0.0 ? 0.0 : value;
    const double generated = value < 0.0 ? -value : 0.0;
    const size_t last = static_cast<size_t>(row.slot) + (split ? 1 : 0);
    // The store grows on demand, and new places start at 0.
    if (heldDemand.size() <= last)
        heldDemand.resize(last + 1, 0.0);
    // The pointer is taken after the resize, which may move the storage.
    double* held = &heldDemand[static_cast<size_t>(row.slot)];
    // With a fixed window the current reading replaces the held one, so it has to be fed before
    // the maxima; the other way round it would wipe out a larger maximum. Without a fixed window
    // current readings don't touch the held values.
    if (!maxima) {
        if (fixedWindow) {
            held[0] = consumed;
            if (split)
                held[1] = generated;
        }
        return;
    }
    // Maxima only ever raise the held value. As the store starts at 0, a negative maximum of an
    // unsplit row is not held.
    if (consumed > held[0])
        held[0] = consumed;
    if (split && generated > held[1])
        held[1] = generated;
}

// The held value is written to both the current and the maximum variable of a side, so after this
// call the two show the same figure.
void XCDriverDeviceAnalyser::publishHeldDemand(const AnalyserDemandRow* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const AnalyserDemandRow& row = rows[i];
        double value = 0.0;
        if (heldDemandValue(rows, count, row.consumed, value)) {
            sampleCode(row.consumed, value);
            sampleCode(row.consumedMaximum, value);
        }
        if (row.generated != 0 && heldDemandValue(rows, count, row.generated, value)) {
            sampleCode(row.generated, value);
            sampleCode(row.generatedMaximum, value);
        }
    }
}

// Either code of a side, current or maximum, leads to the same held value, and the first matching
// row decides. On false the value is left as it was.
bool XCDriverDeviceAnalyser::heldDemandValue(const AnalyserDemandRow* rows, size_t count, uint32_t code,
                                             double& value) const {
    for (size_t i = 0; i < count; ++i) {
        const AnalyserDemandRow& row = rows[i];
        int slot = -1;
        // The test for a generated code of 0 keeps an unsplit row from matching a lookup of code
        // 0.
        if (code == row.consumed || code == row.consumedMaximum)
            slot = row.slot;
        else if (row.generated != 0 && (code == row.generated || code == row.generatedMaximum))
            slot = row.slot + 1;
        if (slot < 0)
            continue;
        // A known code whose slot has not been filled yet still counts as found and reads as 0.
        value = static_cast<size_t>(slot) < heldDemand.size() ? heldDemand[static_cast<size_t>(slot)] : 0.0;
        return true;
    }
    return false;
}

// The held places are zeroed but kept, while the peaks are removed; both read as 0 afterwards,
// because getDemandPeak returns 0 for an absent key.
void XCDriverDeviceAnalyser::clearHeldDemand() {
    for (double& v : heldDemand)
        v = 0.0;
    demandPeaks.clear();
}

// Outputs go first, then registers, then commands. A failed write doesn't stop the rest, but it
// makes the result 0 and leaves the pending flag set; 1 means that nothing failed.
int XCDriverDeviceAnalyser::writeForcedRows(XCDriverConnection* line, const AnalyserOutputCoil* outputs,
                                            size_t outputCount, const AnalyserForcedRegister* registers,
                                            size_t registerCount, const AnalyserCommandCoil* commands,
                                            size_t commandCount) {
    bool failed = false;
    // The forced value of the code, when an enabled variable holds one; a
    // disabled variable's forced value is dropped.
    auto forced = [this](uint32_t code, double& value) {
        XCVSVariable* v = findVariableByCode(code);
        if (!v)
            return static_cast<XCVSVariable*>(nullptr);
        // The lock lasts only until the lambda returns, so the writes that follow run on the line
        // without it.
        CSyncLock values(&driverMutex);
        if (!values.lock(0xFFFFFFFFu) || !v->hasForcedValue())
            return static_cast<XCVSVariable*>(nullptr);
        if (!v->getEnabled()) {
            v->clearForcedValue();
            return static_cast<XCVSVariable*>(nullptr);
        }
        v->getForcedDouble(value);
        return v;
    };
    double value = 0.0;
    // In these loops the write stands to the left of the ||, so it is carried out even when an
    // earlier row has failed. Swapping the operands would skip every row after the first failure.
    for (size_t i = 0; i < outputCount; ++i)
        if (XCVSVariable* v = forced(outputs[i].code, value))
            failed = !writeModbusCoil(line, v, outputs[i].coil) || failed;
    for (size_t i = 0; i < registerCount; ++i)
        if (XCVSVariable* v = forced(registers[i].code, value))
            failed = !(registers[i].asFloat
                           ? writeModbusFloat(line, v, registers[i].address, registers[i].scale)
                           : writeModbusRegisterValue(line, v, registers[i].address,
                                                      registers[i].registerCount, registers[i].scale)) ||
                     failed;
    for (size_t i = 0; i < commandCount; ++i) {
        XCVSVariable* v = forced(commands[i].code, value);
        if (!v)
            continue;
        // A command is sent only for a value above 0. Zero or a negative value is cleared without
        // any exchange.
        if (value > 0.0) {
            // The first coil of a pair is sent as it is; the forced value
            // stays until the second one is taken too.
            const bool first = commands[i].secondCoil == 0 || sendCommandCoilOnce(line, commands[i].coil);
            // A command with no second coil goes out through this last write alone. For a pair, a
            // failed first coil keeps the second from being sent.
            const int last = commands[i].secondCoil != 0 ? commands[i].secondCoil : commands[i].coil;
            failed = !(first && writeModbusCoil(line, v, last)) || failed;
            continue;
        }
        CSyncLock values(&driverMutex);
        if (values.lock(0xFFFFFFFFu))
            v->clearForcedValue();
    }
    if (!failed)
        setPendingWrites(false);
    return failed ? 0 : 1;
}

// This only notes the requests; sendRecordResets carries them out. With a sliding window the
// demand reset is asked for as well, and the held values are dropped at once without waiting for
// the device.
void XCDriverDeviceAnalyser::askRecordResets(bool slidingWindow) {
    if (slidingWindow) {
        resetMaxDemandPending = true;
        clearHeldDemand();
    }
    resetMaxMinPending = true;
}

// Each flag is cleared only after its coil was taken, so a failed reset is still pending on the
// next call. A failure of the first also puts off the demand reset.
bool XCDriverDeviceAnalyser::sendRecordResets(XCDriverConnection* line, const AnalyserRecordResets& coils) {
    if (resetMaxMinPending) {
        if (!sendCommandCoilOnce(line, coils.maxMinCoil))
            return false;
        // Data read before the reset no longer counts as new, and the error count starts again.
        newData = false;
        errorCount = 0;
        resetMaxMinPending = false;
    }
    if (resetMaxDemandPending) {
        if (!sendCommandCoilOnce(line, coils.demandCoil))
            return false;
        newData = false;
        errorCount = 0;
        resetMaxDemandPending = false;
    }
    return true;
}

void analyserSerialStationFrame(uint32_t serial, int station, int speedCode, std::vector<uint8_t>& bytes) {
    analyserSerialStationFrameMarked(0x45, serial, station, speedCode, bytes);
}

// The frame is six bytes, which makes three registers: the mark, three serial bytes with the high
// one first, the station and the speed flag. Mark 0x45, serial 0x123456, station 7 and speed code
// 14 give 45 12 34 56 07 01 in hexadecimal.
void analyserSerialStationFrameMarked(uint8_t mark, uint32_t serial, int station, int speedCode,
                                      std::vector<uint8_t>& bytes) {
    bytes = {mark,
             static_cast<uint8_t>(serial >> 16),
             static_cast<uint8_t>(serial >> 8),
             static_cast<uint8_t>(serial),
             static_cast<uint8_t>(station),
             static_cast<uint8_t>(speedCode == 14 ? 1 : 0)};
}

// The frame carries the serial number so that the device can recognise itself, and it is repeated
// at each speed of the row until something answers at the new station. Bad input returns
// REQUEST_NO_ANSWER before the line or the station is touched.
int XCDriverDeviceAnalyser::setupStationBySerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                 XmlDocument* document, const AnalyserSerialStation& row) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root || !line)
        return REQUEST_NO_ANSWER;
    XCString serialText, stationText;
    root->getChildTextUtf8(serialText, L"serial", "");
    root->getChildTextUtf8(stationText, L"newStnum", "");
    char* end = nullptr;
    const unsigned long long serial = std::strtoull(serialText.data(), &end, 10);
    // The whole text must be a number that fits 32 bits; empty text or trailing characters are
    // refused.
    const bool serialRead = end && end != serialText.data() && !*end && serial <= 0xFFFFFFFFull;
    const long station = std::strtol(stationText.data(), &end, 10);
    const XCWString type(row.type);
    if (!serialRead || station < getMinStationNumber(type) || station > getMaxStationNumber(type) ||
        !isModelSerial(static_cast<uint32_t>(serial)))
        return REQUEST_NO_ANSWER;
    if (progress)
        progress->setPercentDone(0.0);
    // Kept for the way back, since stationNumber is changed inside the loop before the result is
    // known.
    const int32_t oldStation = stationNumber;
    int result = REQUEST_NO_ANSWER;
    for (int i = 0; i < row.speedCount; ++i) {
        // The new number has to be in place before verifyIdentity, which checks the device at the
        // station it is meant to have taken.
        stationNumber = static_cast<int32_t>(station);
        line->setLineParameters(row.speedCodes[i], 8, 0, 0);
        std::vector<uint8_t> bytes;
        row.frame(static_cast<uint32_t>(serial), static_cast<int>(station), row.speedCodes[i], bytes);
        XCModBusTransaction t(40, 0);
        // Station 0 is the Modbus broadcast address, which devices don't answer, so success is
        // judged only by the identity check after the pause. The count is in registers, hence half
        // the number of bytes.
        if (t.buildWriteRegisters(0, row.address, static_cast<int>(bytes.size() / 2), bytes.data(), 16))
            line->execute(&t, false);
        sleepMs(100);
        // Any answer ends the search, even one from the wrong device; only silence moves on to the
        // next speed.
        result = verifyIdentity(line);
        if (result != REQUEST_NO_ANSWER)
            break;
        if (progress)
            progress->setPercentDone(100.0 * (i + 1) / row.speedCount);
    }
    // Another device answering, or none, at the new station: the driver
    // keeps the station it had.
    if (result != REQUEST_DONE)
        stationNumber = oldStation;
    line->close();
    sleepMs(100);
    line->open();
    return result;
}

// A speed code of 0 keeps the present speed, and a station of 0 or less keeps the present station.
// Codes from 13 up to lastSpeedCode become device speeds counted from 0, so 15 becomes 2; other
// codes return 0 before any exchange. stationNumber itself is not changed here.
int XCDriverDeviceAnalyser::setCompactBaudRate(XCDriverConnection* line, int newStation, int speedCode,
                                               int lastSpeedCode) {
    int deviceSpeed = -1;
    if (speedCode >= 13 && speedCode <= lastSpeedCode)
        deviceSpeed = speedCode - 13;
    else if (speedCode != 0)
        return 0;
    std::vector<uint16_t> block;
    // The present setting is read first because the write covers station and speed together, and a
    // speed that is to be kept must be written back.
    if (!readSetupRegisters(line, 10050, 6, block))
        return 0;
    const bool keepSpeed = deviceSpeed < 0 || deviceSpeed == block[2];
    if (deviceSpeed < 0)
        deviceSpeed = block[2];
    // Nothing would change, so this succeeds without a write and without the coil that makes the
    // device take a setting.
    if (newStation <= 0 && keepSpeed)
        return 1;
    const std::vector<uint16_t> setting = {
        0,
        static_cast<uint16_t>((newStation > 0 ? newStation : stationNumber) & 0xFF),
        static_cast<uint16_t>(deviceSpeed > 4 ? 4 : deviceSpeed),
        0,
        0,
        0};
    if (!writeSetupRegisters(line, 10050, setting))
        return 0;
    // The device takes the new setting on coil 2000; its answer does not
    // change the result.
    sendCommandCoilTries(line, 2000, 3);
    return 1;
}

namespace {

// Reading and writing both walk this table, which keeps the node names and the register addresses
// of the two sides in step.
const struct {
    const wchar_t* name;
    int consumed;
    int generated;
} kAnalyserRatioSections[2] = {{L"ratioKgCO2", 10020, 10024}, {L"ratioCost", 10028, 10032}};

} // namespace

// The counter k belongs to the caller and goes up by one for each section, so progress continues
// across several readers. On a failed read the nodes added so far stay in the document.
bool XCDriverDeviceAnalyser::readSetupRatioSections(XCDriverConnection* line, XmlNode* setup,
                                                    const AnalyserSetupField* fields, size_t count,
                                                    XCHttpTaskProgress* progress, double step, int& k) {
    std::vector<uint16_t> block;
    for (const auto& section : kAnalyserRatioSections) {
        XmlNode* node = setup->addChild(section.name);
        if (!readSetupRegisters(line, section.consumed, static_cast<int>(count), block))
            return false;
        putSetupFields(node->addChild(L"consumed"), block, fields, count);
        if (!readSetupRegisters(line, section.generated, static_cast<int>(count), block))
            return false;
        putSetupFields(node->addChild(L"generated"), block, fields, count);
        if (progress)
            progress->setPercentDone(++k * step);
    }
    return true;
}

// Only a side marked as changed is written, and a missing section or side counts as unchanged.
// Progress moves on for skipped sections too, so the steps match those of the reader. The first
// failed write ends the run, with earlier sides already written.
bool XCDriverDeviceAnalyser::writeSetupRatioSections(XCDriverConnection* line, const XmlNode* setup,
                                                     const AnalyserSetupField* fields, size_t count,
                                                     XCHttpTaskProgress* progress, double step, int& k) {
    for (const auto& section : kAnalyserRatioSections) {
        const XmlNode* node = setup->findNode(section.name);
        for (int side = 0; side < 2; ++side) {
            const XmlNode* part = node ? node->findNode(side == 0 ? L"consumed" : L"generated") : nullptr;
            if (!analyserSetupChanged(part))
                continue;
            // The block starts as zeros and is written whole, so a register that no field fills
            // goes out as 0.
            std::vector<uint16_t> block(count, 0);
            takeSetupFields(part, block, fields, count);
            if (!writeSetupRegisters(line, side == 0 ? section.consumed : section.generated, block))
                return false;
        }
        if (progress)
            progress->setPercentDone(++k * step);
    }
    return true;
}

// An unchanged or missing password is a success with nothing written.
bool XCDriverDeviceAnalyser::writeCompactSetupPassword(XCDriverConnection* line, const XmlNode* info) {
    const XmlNode* password = info ? info->findNode(L"password") : nullptr;
    if (!analyserSetupChanged(password))
        return true;
    const uint16_t enabled = setupIsTrue(info, L"hasPassword") ? 1 : 0;
    // With empty text only the flag at 11121 is written, so the number in the register before it
    // stays as the device has it.
    if (analyserSetupText(info, L"password").isEmpty())
        return writeSetupRegisters(line, 11121, {enabled});
    unsigned number = 0;
    // The number must be restored before anything is sent; if that fails the write is skipped and
    // the result is false.
    return restoreSetupPassword(info, number) &&
           writeSetupRegisters(line, 11120, {static_cast<uint16_t>(number), enabled});
}

// Blank text counts as 0 and succeeds. Spaces around the number are allowed, anything else is not:
// " -12 " gives -12, while "12a" and "3000000000" fail. On failure out keeps its value.
bool XCDriverDeviceAnalyser::parseSetupSigned(const XmlNode* node, const wchar_t* path, int32_t& out) {
    XCString text;
    node->getChildTextUtf8(text, path, "");
    const char* begin = text.data();
    while (*begin == ' ')
        ++begin;
    if (!*begin) {
        out = 0;
        return true;
    }
    // A digit is required right after the sign, because strtoll would return 0 for text without
    // digits and skip further white space on its own.
    const char* digits = begin + ((*begin == '-' || *begin == '+') ? 1 : 0);
    if (*digits < '0' || *digits > '9')
        return false;
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(begin, &end, 10);
    while (end && *end == ' ')
        ++end;
    if (errno != 0 || !end || *end || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool XCDriverDeviceAnalyser::sendDeviceFrame(XCDriverConnection* line, int function, const uint8_t* data,
                                             int length, int answerLength) {
    return sendDeviceFrameStatus(line, function, data, length, answerLength) == XCDeviceTransaction::OK;
}

// A missing line or a frame that could not be built gives -1; otherwise the result is the status
// of the finished transaction.
int XCDriverDeviceAnalyser::sendDeviceFrameStatus(XCDriverConnection* line, int function, const uint8_t* data,
                                                  int length, int answerLength) {
    if (!line)
        return -1;
    XCModBusTransaction t(40, 0);
    if (!t.buildRawPdu(stationNumber, function, data, length, answerLength))
        return -1;
    line->execute(&t, true);
    return t.getStatus();
}

// Each row is handled in three steps: read and match the forced value under the lock, send without
// it, then lock again to clear. A row that fails keeps its forced value and the others still go
// out. The result is 1 when no exchange failed; a dropped value doesn't count as a failure.
int XCDriverDeviceAnalyser::writeForcedFrames(XCDriverConnection* line, const AnalyserForcedFrame* rows,
                                              size_t count) {
    bool failed = false;
    for (size_t i = 0; i < count; ++i) {
        const AnalyserForcedFrame& row = rows[i];
        XCVSVariable* v = findVariableByCode(row.code);
        if (!v)
            continue;
        double value = 0.0;
        // This points into the row's own table, not into the variable, so it can still be used
        // once the lock is released.
        const AnalyserFrameChoice* choice = nullptr;
        {
            CSyncLock values(&driverMutex);
            if (!values.lock(0xFFFFFFFFu) || !v->hasForcedValue())
                continue;
            if (!v->getEnabled()) {
                v->clearForcedValue();
                continue;
            }
            v->getForcedDouble(value);
            // The match is exact, with no rounding: a forced 1.5 doesn't select a choice of 1 or
            // 2.
            for (int c = 0; c < row.choiceCount; ++c)
                if (row.choices[c].value == value)
                    choice = &row.choices[c];
            if (!choice) {
                // Only the values the device knows a frame for go out; this
                // one is dropped, the other rows are still written.
                v->clearForcedValue();
                XCWString name = getName();
                logMessage(LogErr,
                           L"Driver '%ls': forced value of '%ls' is not one the device takes (not written)",
                           name.data(), v->getName().data());
                continue;
            }
        }
        // The exchange runs without the lock, so readers are not held up by
        // the line.
        if (!sendDeviceFrame(line, row.function, choice->data, 4, row.answerLength)) {
            failed = true;
            continue;
        }
        CSyncLock values(&driverMutex);
        double now = 0.0;
        // The value may have been forced anew during the exchange. If 1 was sent and 2 was set
        // meanwhile, the 2 stays for a later pass; clearing without this comparison would lose it.
        if (values.lock(0xFFFFFFFFu) && v->hasForcedValue() && (v->getForcedDouble(now), now == value))
            v->clearForcedValue();
    }
    // The pending flag is dropped only when no row still holds a forced value, which covers both
    // failed rows and values set during the exchanges. The lock keeps the check and the change of
    // the flag together.
    CSyncLock values(&driverMutex);
    if (values.lock(0xFFFFFFFFu)) {
        bool waiting = false;
        for (size_t i = 0; i < count; ++i)
            if (XCVSVariable* v = findVariableByCode(rows[i].code))
                waiting = waiting || v->hasForcedValue();
        if (!waiting)
            setPendingWrites(false);
    }
    return failed ? 0 : 1;
}

// ------------------------------------------------- set-up document helpers

namespace {

const AnalyserCodeText kAnalyserPhases[] = {{0, L"L1"}, {1, L"L2"}, {2, L"L3"}, {3, L"NONE"}};

// The phase of a channel element: "L1" 0, "L2" 1, "L3" 2; none or any
// other text 3.
unsigned analyserPhaseCode(const XmlNode* channel) {
    const XCWString phase = analyserSetupText(channel, L"phase");
    // Only the three real phases are compared, because NONE and unknown text share the result 3.
    for (unsigned code = 0; code < 3; ++code)
        if (phase.equals(kAnalyserPhases[code].text))
            return code;
    return 3;
}

// The position in this list is the bit offset from bit 12 in the channel word.
const wchar_t* const kAnalyserInvertNames[3] = {L"invertPhase1", L"invertPhase2", L"invertPhase3"};

} // namespace

// A code missing from the list gives a text too, so the result is never null.
const wchar_t* analyserTextOf(const AnalyserCodeText* list, size_t count, unsigned code) {
    for (size_t i = 0; i < count; ++i)
        if (list[i].code == code)
            return list[i].text;
    return L"UNKNOWN";
}

// Text that is not in the list gives 0, the same result as an entry whose code is 0.
uint16_t analyserCodeOf(const AnalyserCodeText* list, size_t count, const XCWString& text) {
    for (size_t i = 0; i < count; ++i)
        if (text.equals(list[i].text))
            return static_cast<uint16_t>(list[i].code);
    return 0;
}

// Only the exact text "T" counts; a missing node or attribute means unchanged.
bool analyserSetupChanged(const XmlNode* node) {
    if (!node)
        return false;
    XCWString changed;
    node->getAttribute(changed, L"changed", L"");
    return changed.equals(L"T");
}

// A null node reads as empty text, so callers need not test for a missing element.
XCWString analyserSetupText(const XmlNode* node, const wchar_t* path) {
    XCWString text;
    if (node)
        node->getChildText(text, path, L"");
    return text;
}

// Bits 0 to 5 hold the phases of the three voltages, two bits each, bits 6 to 11 those of the
// currents and bits 12 to 14 the inversion flags. L1, L2 and L3 in order on both give 0x924;
// inverting phase 2 as well makes it 0x2924.
void analyserPutChannels(XmlNode* channels, unsigned word) {
    for (int i = 0; i < 3; ++i) {
        XmlNode* voltage = channels->addChild(L"voltage");
        voltage->setChildInt(L"num", i);
        voltage->setChildText(L"phase", analyserTextOf(kAnalyserPhases, 4, (word >> (2 * i)) & 3u));
        XmlNode* current = channels->addChild(L"current");
        current->setChildInt(L"num", i);
        current->setChildText(L"phase", analyserTextOf(kAnalyserPhases, 4, (word >> (6 + 2 * i)) & 3u));
    }
    // A second loop puts the inversion flags after all six channel elements.
    for (int i = 0; i < 3; ++i)
        channels->setChildText(kAnalyserInvertNames[i],
                               XCDriverDeviceAnalyser::setupFlag(((word >> (12 + i)) & 1u) != 0));
}

// The reverse of analyserPutChannels, with the same bit layout. A channel without an element or a
// known phase is stored as 3, so a node with no children gives 0xFFF. The node itself must not be
// null, since the lookups are called on it.
unsigned analyserChannelWord(const XmlNode* channels) {
    unsigned word = 0;
    XmlNode* node = const_cast<XmlNode*>(channels);
    for (int i = 0; i < 3; ++i) {
        if (XCDriverDeviceAnalyser::setupIsTrue(channels, kAnalyserInvertNames[i]))
            word |= 1u << (12 + i);
        word |= analyserPhaseCode(node->findNodeFormat(L"current?num=%d?", i)) << (6 + 2 * i);
        word |= analyserPhaseCode(node->findNodeFormat(L"voltage?num=%d?", i)) << (2 * i);
    }
    return word;
}

// ------------------------------- signs, extremes and demand of packed codes

namespace {

// The packed code of a family, kind, phase, sign and tariff.
uint32_t analyserPackedCode(int family, int kind, int phase, int generated = 0, int tariff = 0) {
    // The packing function takes its arguments in another order than this helper, with the family
    // last; mixing them up would still compile.
    return packStructuredCode(kind, phase, tariff, 0, generated, 0, 0, family);
}

} // namespace

// Zero counts as consumed. The negated test also sends a value that is not a number to the
// generated side.
void XCDriverDeviceAnalyser::setSignedValue(int family, int kind, int phase, double value) {
    setSplitValue(family, kind, phase, value, !(value >= 0.0));
}

void XCDriverDeviceAnalyser::setSplitValue(int family, int kind, int phase, double value, bool negative) {
    feedSplitPair(analyserPackedCode(family, kind, phase, 0), analyserPackedCode(family, kind, phase, 1),
                  value, negative);
}

void XCDriverDeviceAnalyser::collectSignedExtreme(int family, int kind, int phase, double value) {
    storeSplitExtreme(family, kind, phase, value, !(value >= 0.0));
}

// Kind 2 is held as slot 0 and kind 3 as slot 1; other kinds are ignored. Both go under the code
// of kind 1, from which resolveExtremeCell steps to the blocks of the extremes. A value of -40 of
// kind 3 puts 0 in the consumed cell and 40 in the generated one.
void XCDriverDeviceAnalyser::storeSplitExtreme(int family, int kind, int phase, double value, bool negative) {
    if (kind != 2 && kind != 3)
        return;
    const double magnitude = value < 0.0 ? -value : value;
    holdExtreme(analyserPackedCode(family, 1, phase, 0), kind - 2, negative ? 0.0 : magnitude);
    holdExtreme(analyserPackedCode(family, 1, phase, 1), kind - 2, negative ? magnitude : 0.0);
}

// Both extremes of these families should have been stored for the phase beforehand, since a half
// that was not stored takes part as 0 or with its earlier value.
void XCDriverDeviceAnalyser::resolveExtremesOfPhase(int phase) {
    for (int family : {7, 11, 12, 13})
        resolveExtremePair(family, phase);
}

void XCDriverDeviceAnalyser::resolveExtremesOfFamily(int family) {
    for (int phase = 1; phase <= 4; ++phase)
        resolveExtremePair(family, phase);
}

// The two sides are resolved apart, because the larger reading may come from the maximum on one
// side and from the minimum on the other.
void XCDriverDeviceAnalyser::resolveExtremePair(int family, int phase) {
    resolveExtreme(family, phase, 0);
    resolveExtreme(family, phase, 1);
}

void XCDriverDeviceAnalyser::resolveExtreme(int family, int phase, int generated) {
    resolveExtremeCell(analyserPackedCode(family, 1, phase, generated));
}

// Kinds other than 1 and 2 are ignored altogether. The variables show the reading as it came,
// while the peak is followed separately in demandPeaks.
void XCDriverDeviceAnalyser::setSignedDemand(int family, int kind, int phase, int tariff, double value) {
    if (kind != 1 && kind != 2)
        return;
    feedSplitPair(analyserPackedCode(family, kind, phase, 0, tariff),
                  analyserPackedCode(family, kind, phase, 1, tariff), value, value < 0.0);
    trackDemandPeak(family, kind, phase, tariff, value);
}

// Peaks are kept under kind 0, one for each side and tariff, so current and maximum readings meet
// in the same entry. Kind 1 restarts both sides and kind 2 can only raise one of them, so the
// current value has to come first. Current 50 and then maximum 80 leave 80; a next current of 30
// brings it back to 30.
void XCDriverDeviceAnalyser::trackDemandPeak(int family, int kind, int phase, int tariff, double value) {
    double& consumed = demandPeaks[analyserPackedCode(family, 0, phase, 0, tariff)];
    double& generated = demandPeaks[analyserPackedCode(family, 0, phase, 1, tariff)];
    if (kind == 1) {
        consumed = value < 0.0 ? 0.0 : value;
        generated = value < 0.0 ? -value : 0.0;
    } else if (kind == 2) {
        // The sign picks the side to raise and leaves the other alone: a maximum of -20 lifts the
        // generated peak to 20 if it was lower.
        if (value >= 0.0 && value > consumed)
            consumed = value;
        else if (value < 0.0 && -value > generated)
            generated = -value;
    }
}

double XCDriverDeviceAnalyser::getDemandPeak(uint32_t code) const {
    // Clearing bits 29 and 30 leads from the code of a reading to the key stored under kind 0, so
    // the current and the maximum code of a quantity find the same peak.
    const auto it = demandPeaks.find(code & ~(3u << 29));
    return it == demandPeaks.end() ? 0.0 : it->second;
}

void XCDriverDeviceAnalyser::readUnitSetup(std::map<int, int>& factors, std::map<int, int>& decimals,
                                           const XmlNode* units) {
    parseUnitTable(factors, decimals, analyserCompactUnitFamilies(), units);
}

void XCDriverDeviceAnalyser::parseUnitTable(std::map<int, int>& factors, std::map<int, int>& decimals,
                                            const std::vector<AnalyserUnitFamilies>& table,
                                            const XmlNode* units) {
    parseUnitFamilies(factors, decimals, table, units);
}

// The maps are new on each call, so nothing from an earlier document remains in them. With no
// units both stay empty and applyUnitFamilies returns without changing a format.
void XCDriverDeviceAnalyser::applyUnitSetup(const XmlNode* units) {
    std::map<int, int> factors, decimals;
    readUnitSetup(factors, decimals, units);
    applyUnitFamilies(factors, decimals);
}
