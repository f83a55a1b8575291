/*
 * Drives the HIKIS-324, which the family's float and word steps cover only in part: its measured
 * values come in blocks of registers that are decoded here. A good answer goes to decodeModelStep,
 * which cuts it into floats and bits and feeds the variables, leaving out readings beyond their
 * range. Resets and forced values are only marked when asked for and reach the device later,
 * through sendPendingCommands and writePendingValues. History takes two passes over a month file:
 * the family reader for plain values, then a visitor that turns stored counter readings into
 * consumption, begin and end columns.
 */
#include "drivers/indicators/XCDriverDeviceFABIXP.h"

#include <cmath>
#include <vector>

#include "datafiles/XCTvfFile.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/indicators/XCBaseFABIXP.h"
#include "drivers/indicators/XCDriverVarsDeviceFABIXP.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "model/values/RunningTotal.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceFABIXP FabixPVars;
typedef XCBaseFABIXP FabixPCodes;

// The identities of the other FABIX models (H, O, U): such a device is not
// this one, whatever it would take.
const float kFabixPOtherModels[] = {187.0f, 181.0f, 183.0f};

// The block addresses serve twice, as the start of a read in the model's steps and as the case
// labels of decodeModelStep. A step whose address has no case there is read but feeds nothing.
enum : int {
    kFabixPInstantBlock = 7018,
    kFabixPExtremesBlock = 7050,
    kFabixPEnergyBlock = 7098,
    kFabixPStatus1 = 4044,
    kFabixPStatus2 = 4045
};

const double kFabixPVoltage = 1920000.0;
const double kFabixPCurrent = 60000.0;
const double kFabixPPowerLow = -19999000000.0;
const double kFabixPPowerHigh = 99999000000.0;

// A quantity: its instant register and code (the maximum is code + 1, the
// minimum code + 2), its minimum at 7050 + 4 x extremes (the maximum two
// registers on), and the range a reading is accepted in.
struct FabixPQuantity {
    int instant;
    uint32_t code;
    int extremes;
    // When false, low and high are not looked at and any finite number is accepted.
    bool checked;
    double low;
    double high;
};

// The position in the list has no meaning, but the extremes index has: the twelve entries use 0 to
// 11 once each, and at four registers apiece they fill the 48 registers read from 7050. One more
// quantity needs a longer read as well.
const FabixPQuantity kFabixPQuantities[] = {
    {7018, FabixPVars::kVI, 0, true, 0.0, kFabixPVoltage},
    {7020, FabixPVars::kAI, 1, true, 0.0, kFabixPCurrent},
    {7022, FabixPVars::kAPI, 2, true, kFabixPPowerLow, kFabixPPowerHigh},
    {7024, FabixPVars::kRPI, 3, true, kFabixPPowerLow, kFabixPPowerHigh},
    {7026, FabixPVars::kVAI, 4, true, 0.0, kFabixPPowerHigh},
    {7028, FabixPVars::kPFI, 5, true, -1.0, 1.0},
    {7030, FabixPVars::kTANI, 6, true, -1.2, 1.2},
    {7032, FabixPVars::kFSI, 7, false, 0.0, 0.0},
    {7034, FabixPVars::kHZI, 8, true, 45.0, 100.0},
    {7042, FabixPVars::kAPAVGI, 9, true, kFabixPPowerLow, kFabixPPowerHigh},
    {7044, FabixPVars::kVAVGI, 10, true, 0.0, kFabixPVoltage},
    {7046, FabixPVars::kHZAVGI, 11, true, 45.0, 100.0},
};

// Further floats of the instant block, fed without a range.
const std::pair<int, uint32_t> kFabixPPlainInstant[] = {
    {7036, FabixPVars::kAE_NAE}, {7038, FabixPVars::kIE_CE}, {7048, FabixPVars::kTIME}};

// The counters count to 9,999,999.9 in tenths, then start again from 0.
const double kFabixPCounterMaximum = 9999999.9;
// The 0.1 is the step the counter also makes when it passes from its maximum to 0. Going from
// 9,999,999.8 to 0.2 is thus a count of 0.4: 0.1 up to the maximum, 0.1 to reach 0 and 0.2 beyond
// it.
const RunningTotalRollover kFabixPCounterRollover = {kFabixPCounterMaximum, 0.1};

const FabixModel& fabixPModel() {
    const FabixCodes none = {nullptr, nullptr};
    const FabixSetupItem mainItems[] = {
        {L"type", 4000, FabixTextItem, {&FabixPCodes::nameOfType, &FabixPCodes::codeOfType}},
        {L"sync", 4001, FabixTextItem, {&FabixPCodes::nameOfSync, &FabixPCodes::codeOfSync}},
        {L"voltageRange",
         4002,
         FabixTextItem,
         {&FabixPCodes::nameOfVoltageRange, &FabixPCodes::codeOfVoltageRange}},
        {L"currentRange",
         4003,
         FabixTextItem,
         {&FabixPCodes::nameOfCurrentRange, &FabixPCodes::codeOfCurrentRange}},
        {L"voltageRatio", 4004, FabixTenthsItem, none},
        {L"currentRatio", 4005, FabixUnsignedItem, none},
        {L"syncPower", 4006, FabixTextItem, {&FabixPCodes::nameOfSyncPower, &FabixPCodes::codeOfSyncPower}},
    };
    // Kept static because the base class refers to it for as long as a device lives. The lists of
    // status and alarm bits are empty, since this model has no status or alarm word step: its two
    // status words are model steps and decodeModelStep takes their bits apart. The count at the
    // end of a block step must cover the last float decoded from it: 34 registers from 7018 reach
    // 7051, and the time at 7048 needs 7049.
    static const FabixModel model = {
        L"HIKIS-324",
        0.0f, // any identity but another model's (isModelIdentity)
        3,
        {{7010, FabixFloatStep, FabixPVars::kDSPI, false},
         {7008, FabixFloatStep, FabixPVars::kDSPMX, false},
         {7006, FabixFloatStep, FabixPVars::kDSPMN, false},
         {7004, FabixFloatStep, FabixPVars::kCONTROL, false},
         {kFabixPInstantBlock, FabixModelStep, 0, false, 34},
         {kFabixPExtremesBlock, FabixModelStep, 0, false, 48},
         {kFabixPEnergyBlock, FabixModelStep, 0, false, 16},
         {kFabixPStatus1, FabixModelStep, 0, false, 1},
         {kFabixPStatus2, FabixModelStep, 0, false, 1}},
        {},
        {},
        FabixPVars::kFirstAlarmState,
        0,
        {&FabixPCodes::nameOfAlarmLed, &FabixPCodes::codeOfAlarmLed},
        {&FabixPCodes::nameOfColor, &FabixPCodes::codeOfColor},
        {&FabixPCodes::nameOfAlarmInput, &FabixPCodes::codeOfAlarmInput},
        {&FabixPCodes::nameOfAnalogType, &FabixPCodes::codeOfAnalogType},
        {&FabixPCodes::nameOfAlarmType, &FabixPCodes::codeOfAlarmType},
        {{L"mainInput",
          {std::begin(mainItems), std::end(mainItems)},
          {std::begin(mainItems), std::end(mainItems)}}},
        {{L"DSPI", true, {}, {FabixPVars::kDSPI, FabixPVars::kDSPI + 1, FabixPVars::kDSPI + 2}},
         {L"CONTROL", true, {}, {FabixPVars::kCONTROL}},
         {L"V",
          false,
          {},
          {FabixPVars::kVI, FabixPVars::kVI + 1, FabixPVars::kVI + 2, FabixPVars::kVAVGI,
           FabixPVars::kVAVGI + 1, FabixPVars::kVAVGI + 2}},
         {L"A", false, {}, {FabixPVars::kAI, FabixPVars::kAI + 1, FabixPVars::kAI + 2}},
         {L"AP-VA",
          false,
          {},
          {FabixPVars::kAPI, FabixPVars::kAPI + 1, FabixPVars::kAPI + 2, FabixPVars::kVAI,
           FabixPVars::kVAI + 1, FabixPVars::kVAI + 2, FabixPVars::kAPAVGI, FabixPVars::kAPAVGI + 1,
           FabixPVars::kAPAVGI + 2}},
         {L"CP-IP", false, {}, {FabixPVars::kRPI, FabixPVars::kRPI + 1, FabixPVars::kRPI + 2}},
         {L"HZ",
          true,
          {},
          {FabixPVars::kHZI, FabixPVars::kHZI + 1, FabixPVars::kHZI + 2, FabixPVars::kHZAVGI,
           FabixPVars::kHZAVGI + 1, FabixPVars::kHZAVGI + 2}},
         {L"AE", false, {}, {FabixPVars::kAE, FabixPVars::kNAE, FabixPVars::kAE_NAE}},
         {L"CE-IE", false, {}, {FabixPVars::kRE, FabixPVars::kNRE, FabixPVars::kIE_CE}}},
        false,
        FabixPVars::kHZAVGI + 2,
        false,
        {&FabixPCodes::nameOfHighlighting, &FabixPCodes::codeOfHighlighting},
    };
    return model;
}

// A reading fed when it is a number in its range, else the variable is
// invalidated for this cycle.
void fabixPFeed(XCDriverDevice& device, uint32_t code, double value, bool checked, double low, double high) {
    // A code without a variable on this device is passed over, so the tables may be fed without a
    // check beforehand.
    XCVSVariable* v = device.findVariableByCode(code);
    if (!v)
        return;
    // The bounds are inclusive: a power factor of exactly 1.0 is stored, 1.01 invalidates the
    // variable. The test for a finite number comes first and holds for unchecked quantities too,
    // so a NaN or an infinity from the registers is not stored.
    if (std::isfinite(value) && (!checked || (value >= low && value <= high)))
        v->setValueDouble(value);
    else
        v->invalidateValue();
}

// What an energy column of a history query gets per record.
enum FabixPEnergyUse {
    FabixPConsumption, // the counter's increase over the record's period
    FabixPBegin,       // the counter before the period
    FabixPEnd          // the counter after it
};

// Ties a cell of the result row to the stored field of a counter. The total belongs to the column
// and not to the counter, because one query can ask for both consumption and begin of the same
// counter, and each column has to move its own reference on.
struct FabixPEnergyColumn {
    int cell;
    FabixPEnergyUse use;
    int fieldId;
    int fieldType;
    RunningTotal total{kFabixPCounterRollover};
};

// The energy columns filled record by record, each a running total of its
// own: the first row's reference is the last reading before it, in this
// file or an earlier month's.
class FabixPEnergyVisitor : public XCDriverDevice::TvfRowVisitor {
public:
    FabixPEnergyVisitor(XCDriverDevice& device, std::vector<FabixPEnergyColumn>& columns)
        : device(device), columns(columns) {}

    // With a reference of 100.0 and a reading of 100.7, the begin column gets 100.0, the end
    // column 100.7 and the consumption column 0.7. Rows must come in the order of time, since each
    // reading becomes the starting point for the next row.
    void visit(HistoryRecordSet::Row& row, XCTvfFile& file, int index) override {
        XCDateTime recordDate;
        file.getRecordDate(recordDate);
        // The readings of this record first: looking back reads others.
        std::vector<double> current(columns.size(), NAN);
        std::vector<XCDriverDevice::TypedField> fields;
        // A field is listed even when this record lacks it, so that fields, current and before all
        // keep the index of the column.
        for (size_t k = 0; k < columns.size(); ++k) {
            XCValue value;
            if (file.getRecordField(columns[k].fieldId, columns[k].fieldType, value))
                current[k] = value.getDouble();
            fields.push_back({columns[k].fieldId, columns[k].fieldType, false});
        }
        // Done once per visitor, as later rows find their reference in the row before.
        if (firstRow) {
            firstRow = false;
            const std::vector<double> before = device.tvfReadingsBefore(file, index, recordDate, fields);
            for (size_t k = 0; k < columns.size(); ++k)
                columns[k].total.setReference(before[k]);
            // Puts the file back on the record this visit was called for, after the search for
            // earlier readings has moved it.
            file.readRecord(index);
        }
        for (size_t k = 0; k < columns.size(); ++k) {
            FabixPEnergyColumn& c = columns[k];
            // A record without the counter has no reading: no cell, and the
            // reference waits for the next record that has one.
            const double reading = current[k];
            if (std::isnan(reading))
                continue;
            // The end value is the reading itself and needs no reference, so this column never
            // touches its total.
            if (c.use == FabixPEnd) {
                row.setDouble(c.cell, reading);
                continue;
            }
            // Has to stand before next(), which takes in the new reading; afterwards the value
            // from before the period would be gone. Without a reference the cell stays empty.
            if (c.use == FabixPBegin && c.total.hasReference())
                row.setDouble(c.cell, c.total.reference());
            double increment = 0.0;
            // The call to next() is the left operand on purpose: a begin column writes no
            // increment but still has to take in the reading. With the operands swapped its
            // reference would stay at the first row.
            if (c.total.next(reading, increment) && c.use == FabixPConsumption)
                row.setDouble(c.cell, increment);
        }
    }

private:
    XCDriverDevice& device;
    std::vector<FabixPEnergyColumn>& columns;
    bool firstRow = true;
};

} // namespace

XCDriverDeviceFABIXP::XCDriverDeviceFABIXP()
    : XCDriverDeviceFABIX(new XCDriverVarsDeviceFABIXP(), fabixPModel()) {}

XCDriverDeviceFABIXP::~XCDriverDeviceFABIXP() {}

int XCDriverDeviceFABIXP::start() {
    XCDriverDeviceFABIX::start();
    // A restart of the extremes that was asked for before the start is dropped and not sent to the
    // device.
    resetMaxMinPending = false;
    return 1;
}

bool XCDriverDeviceFABIXP::isBaudRateSupported(int speedCode) const {
    return speedCode >= 12 && speedCode <= 15;
}

bool XCDriverDeviceFABIXP::isModelIdentity(float value) const {
    // Exact comparison is sound here because whole numbers of this size are held exactly in a
    // float. The test works by exclusion: any value not listed, 0 included, counts as this model.
    // A further model in the family therefore needs its identity added to the list, or its devices
    // would be taken for this one.
    for (float other : kFabixPOtherModels)
        if (value == other)
            return false;
    return true;
}

bool XCDriverDeviceFABIXP::resetVariable(VariableHandle handle) {
    // Nothing goes to the device here; the request is marked and sendPendingCommands writes it
    // when it is next called. The mark does not record which variable was reset, as the device has
    // one command that restarts its extremes. A reset the base class refuses leaves no mark.
    if (!XCDriverDeviceFABIX::resetVariable(handle))
        return false;
    resetMaxMinPending = true;
    return true;
}

void XCDriverDeviceFABIXP::onStoreTick(const XCDateTime& time) {
    // Goes past the family's version, which lets no device command follow the record, straight to
    // the analyser's, since this model does have a command to send.
    XCDriverDeviceAnalyser::onStoreTick(time);
}

void XCDriverDeviceFABIXP::applyMeasureCode(uint16_t code) {
    int32_t unit = 0;
    switch (code) {
    case 0:
    case 14:
        unit = 1; // V
        break;
    case 1:
        unit = 2; // A
        break;
    case 2:
    case 13:
        unit = 4; // W
        break;
    case 3:
        unit = 18; // var
        break;
    case 4:
        unit = 3; // VA
        break;
    case 5:
        unit = 7; // PF
        break;
    case 7:
        unit = getUserUnitCode(XCWString(L"\u00b0"));
        break;
    case 8:
    case 15:
        unit = 8; // Hz
        break;
    case 9:
    case 10:
        unit = 10; // Wh
        break;
    case 11:
    case 12:
        unit = 19; // varh
        break;
    case 16:
        unit = getUserUnitCode(XCWString(L"hh,mm"));
        break;
    default: // the tangent and unknown codes
        break;
    }
    // Only the display value and its two extremes change their unit with the measure code. For the
    // tangent and unknown codes the unit is 0, which takes away the one set for an earlier code.
    setUnitOfCodes({FabixPVars::kDSPI, FabixPVars::kDSPMX, FabixPVars::kDSPMN}, unit);
}

// ------------------------------------------------------------------ poll

void XCDriverDeviceFABIXP::decodeModelStep(int step, const XCModBusTransaction& answer) {
    // Takes a register by its device address, not by its place in the answer. Both it and the next
    // register must lie in the block that was read, so this is used only under the case of the
    // matching block.
    auto floatAt = [&](int reg) -> double {
        return floatOfWords(static_cast<uint16_t>(answer.getRegister(reg)),
                            static_cast<uint16_t>(answer.getRegister(reg + 1)));
    };
    // The decoder is chosen by the step's start address and not by its index, so steps can be
    // moved or added in the model's table without a change here.
    switch (getModel().steps[static_cast<size_t>(step)].address) {
    case kFabixPInstantBlock:
        for (const FabixPQuantity& q : kFabixPQuantities)
            fabixPFeed(*this, q.code, floatAt(q.instant), q.checked, q.low, q.high);
        for (const auto& plain : kFabixPPlainInstant)
            fabixPFeed(*this, plain.second, floatAt(plain.first), false, 0.0, 0.0);
        break;
    case kFabixPExtremesBlock:
        for (const FabixPQuantity& q : kFabixPQuantities) {
            // The registers hold the minimum first, while the codes have the maximum first (code +
            // 1) and the minimum second (code + 2). For extremes 11 the minimum is at 7094 and the
            // maximum at 7096, the last pair of the block.
            const int minimum = kFabixPExtremesBlock + 4 * q.extremes;
            fabixPFeed(*this, q.code + 2, floatAt(minimum), q.checked, q.low, q.high);
            fabixPFeed(*this, q.code + 1, floatAt(minimum + 2), q.checked, q.low, q.high);
        }
        break;
    case kFabixPEnergyBlock:
        // Each counter as (high part, low part): high x 100000 + low.
        for (uint32_t k = 0; k < FabixPVars::kCounters; ++k) {
            const int reg = kFabixPEnergyBlock + 4 * static_cast<int>(k);
            // A high part of 12 and a low part of 34567.8 give 1,234,567.8. The sum is made in
            // double because a single float loses the tenths at this size: above 8,388,608 it
            // moves in whole units. The first counter is at 7098, the second at 7102.
            fabixPFeed(*this, FabixPVars::kAE + k, floatAt(reg) * 100000.0 + floatAt(reg + 2), true, 0.0,
                       kFabixPCounterMaximum);
        }
        break;
    // From the low end the word holds the alarm states from bit 0, single flags in bits 4 to 9, a
    // two-bit number in bits 10 and 11, and single flags again in bits 12 to 15. A word of 0x0C11
    // sets the first alarm state and the first flag to 1 and gives kAO the value 3.
    case kFabixPStatus1: {
        const unsigned word = static_cast<unsigned>(answer.getRegister(kFabixPStatus1));
        for (uint32_t k = 0; k < FabixPVars::kAlarms; ++k)
            sampleCode(FabixPVars::kFirstAlarmState + k, (word >> k) & 1u);
        for (uint32_t bit = 4; bit <= 9; ++bit)
            sampleCode(FabixPVars::kFirstStatus1 + bit - 4, (word >> bit) & 1u);
        sampleCode(FabixPVars::kAO, (word >> 10) & 3u);
        // The flags above the two-bit field have their own run of codes, so bit 12 goes to its
        // first code and bit 15 to its fourth.
        for (uint32_t bit = 12; bit <= 15; ++bit)
            sampleCode(FabixPVars::kFirstStatus1High + bit - 12, (word >> bit) & 1u);
        break;
    }
    // Bits 0, 1, 2 and 15 are used; the others are ignored whatever they hold.
    case kFabixPStatus2: {
        const unsigned word = static_cast<unsigned>(answer.getRegister(kFabixPStatus2));
        sampleCode(FabixPVars::kST2_RP, word & 1u);
        sampleCode(FabixPVars::kST2_RPMN, (word >> 1) & 1u);
        sampleCode(FabixPVars::kST2_RPMX, (word >> 2) & 1u);
        sampleCode(FabixPVars::kST2_AE_NAE, (word >> 15) & 1u);
        break;
    }
    default:
        break;
    }
}

bool XCDriverDeviceFABIXP::sendPendingCommands(XCDriverConnection* line) {
    if (!resetMaxMinPending)
        return true;
    // When the write gets no answer the mark stays set, so the command is tried again at the next
    // call. The caller learns of it from the false.
    if (!writeHolding(line, kRestartExtremesRegister, {1}))
        return false;
    // The restarted maxima and minima belong to the next record: it waits
    // for a complete cycle read after the restart.
    newData = false;
    errorCount = 0;
    // Cleared only here, after the device has answered the write.
    resetMaxMinPending = false;
    return true;
}

// --------------------------------------------------------- forced values

bool XCDriverDeviceFABIXP::writeForcedCommand(XCDriverConnection* line, uint32_t code, int address) {
    // Takes the forced value out under the lock, writes without the lock, and puts the value back
    // when the write fails. True means that nothing is left to do, which includes a missing
    // variable and one with no forced value.
    XCVSVariable* command = findVariableByCode(code);
    if (!command)
        return true;
    XCValue taken;
    {
        // The lock ends with this block, so that the driver's values are not held during the
        // exchange on the line, which may take several tries.
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        if (!command->hasForcedValue())
            return true;
        command->getForcedVariant(taken);
        // Cleared before the write, so that a forced value found afterwards is known to be a newer
        // one.
        command->clearForcedValue();
    }
    // Whatever was forced, the device takes 1 as the command.
    if (writeHolding(line, address, {1}))
        return true;
    CSyncLock values(&driverMutex);
    // A value forced while the write was under way wins over the old one, which is then dropped.
    if (lockOrReport(values, L"variable") && !command->hasForcedValue())
        command->setForcedVariant(taken);
    return false;
}

int XCDriverDeviceFABIXP::writePendingValues(XCDriverConnection* line) {
    // One failure does not stop the rest: each alarm type and both energy resets are tried, and
    // the result is judged at the end.
    bool failed = false;
    for (uint32_t k = 0; k < FabixPVars::kAlarms; ++k) {
        XCVSVariable* type = findVariableByCode(FabixPVars::kFirstAlarmType + k);
        // The type registers lie four apart: 4014 for the first alarm, 4018 for the second, 4022
        // for the third.
        if (type && !writeModbusRegisterValue(line, type, 4014 + 4 * static_cast<int>(k), 1, 1.0))
            failed = true;
    }
    if (!writeForcedCommand(line, FabixPVars::kRST_AE, kResetActiveRegister))
        failed = true;
    if (!writeForcedCommand(line, FabixPVars::kRST_RE, kResetReactiveRegister))
        failed = true;
    if (failed)
        return 0;
    // Reached only when everything was written. After a failure the pending mark stays, so what
    // was put back can be written at a later call.
    setPendingWrites(false);
    return 1;
}

// --------------------------------------------------------------- history

bool XCDriverDeviceFABIXP::familyHistoryCode(uint32_t code) const {
    // The two codes named singly are plain floats of the instant block, which the family reader
    // can return as stored. The counters need differences between records, so
    // readEnergyHistoryRecords fills their columns.
    return code <= FabixPVars::kHZAVGI + 2 || code == FabixPVars::kAE_NAE || code == FabixPVars::kIE_CE;
}

bool XCDriverDeviceFABIXP::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                           const XCDateTime& to, const wchar_t* path) {
    // The family pass fills its columns before the lock is taken here. Its result alone is
    // returned when the lock is not obtained, the path is null or the file does not open.
    const bool family = XCDriverDeviceFABIX::readHistoryFile(records, from, to, path);
    CSyncLock history(&getFileMutex());
    if (!history.lock(0xFFFFFFFFu) || path == nullptr)
        return family;
    XCTvfFile file;
    if (!file.open(XCWString(path), true))
        return family;
    // The energy pass stands on the left so that it always runs; the other way round, a family
    // pass that found something would skip it and leave the energy cells empty.
    return readEnergyHistoryRecords(records, file, from, to) || family;
}

bool XCDriverDeviceFABIXP::readEnergyHistoryRecords(HistoryRecordSet& records, XCTvfFile& file,
                                                    const XCDateTime& from, const XCDateTime& to) {
    std::vector<FabixPEnergyColumn> columns;
    // Three runs of codes lead to the same stored counters. The third code of the begin run,
    // kFirstBegin + 2, is turned into kAE + 2, and only the use tells it from a request for that
    // counter's consumption.
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        FabixPEnergyUse use;
        uint32_t counter;
        if (r.code >= FabixPVars::kAE && r.code < FabixPVars::kAE + FabixPVars::kCounters) {
            use = FabixPConsumption;
            counter = r.code;
        } else if (r.code >= FabixPVars::kFirstBegin &&
                   r.code < FabixPVars::kFirstBegin + FabixPVars::kCounters) {
            use = FabixPBegin;
            counter = r.code - FabixPVars::kFirstBegin + FabixPVars::kAE;
        } else if (r.code >= FabixPVars::kFirstEnd &&
                   r.code < FabixPVars::kFirstEnd + FabixPVars::kCounters) {
            use = FabixPEnd;
            counter = r.code - FabixPVars::kFirstEnd + FabixPVars::kAE;
        } else {
            continue;
        }
        // Looks up the counter and not the requested variable, as begin and end values are worked
        // out from the counter's stored field. A counter that is not stored gives no column, and
        // its cells stay empty.
        XCVSVariable* variable = findVariableByCode(counter);
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        if (store && store->getStoreCode() > 0)
            columns.push_back({r.cell, use, store->getStoreCode(), store->getStoreType()});
    }
    // With no energy column to fill there is nothing to walk, and that counts as success.
    if (columns.empty())
        return true;
    // The visitor keeps a reference to the columns, so the list must not change or go out of scope
    // during the walk. Both are made anew for each file, and so the first row of every file looks
    // up its reference again.
    FabixPEnergyVisitor visitor(*this, columns);
    return walkTvfHistoryRows(records, file, from, to, 1, visitor);
}
