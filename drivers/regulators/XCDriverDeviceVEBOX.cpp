/*
 * Drives a Modbus regulator through a table of 32 register reads and a decoder that turns each
 * answer into variable samples. Present values, maxima and minima sit in three register blocks of
 * like layout, so one set of decoding methods serves all three, told apart by a block index. Some
 * steps only leave state for later ones: raw powers, the current and the cosine type wait for the
 * block's scale flags, which makes the order of the table part of the decoding. Identification by
 * serial number, the speed and station change and the export of the set-up as a document use reads
 * of their own.
 */
#include "drivers/regulators/XCDriverDeviceVEBOX.h"

#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/regulators/XCDriverVarsDeviceVEBOX.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceVEBOX VeboxVars;

const int kVeboxSerialRegister = 1301;
const int kVeboxFirmwareRegister = 1000;
const int kVeboxModelRegister = 1309;
const int kVeboxRestartRegister = 1012;
const int kVeboxSpeedRegister = 1121;
const int kVeboxStationRegister = 1124;
// The first register of a step that holds this has no data yet.
const unsigned kVeboxNoData = 20000;
// Below this step the marker is not looked for: there 20000 counts as an ordinary value.
const int kVeboxFirstMarkedStep = 11;

// The 32 reads of a cycle (function 4). The maxima and minima (steps 11 to
// 26) are read again after a restart that came between their read and
// their decoding.
const AnalyserReadStep kVeboxSteps[XCDriverDeviceVEBOX::kReadSteps] = {
    {4, 690, 1, 0, false},  {4, 604, 5, 0, false},  {4, 600, 4, 0, false},  {4, 609, 7, 0, false},
    {4, 616, 2, 0, false},  {4, 618, 2, 0, false},  {4, 620, 12, 0, false}, {4, 632, 12, 0, false},
    {4, 644, 1, 0, false},  {4, 645, 3, 0, false},  {4, 691, 1, 0, false},  {4, 704, 5, 0, true},
    {4, 700, 4, 0, true},   {4, 709, 7, 0, true},   {4, 716, 2, 0, true},   {4, 718, 2, 0, true},
    {4, 720, 12, 0, true},  {4, 732, 1, 0, true},   {4, 733, 3, 0, true},   {4, 736, 1, 0, true},
    {4, 804, 5, 0, true},   {4, 800, 4, 0, true},   {4, 809, 7, 0, true},   {4, 816, 2, 0, true},
    {4, 818, 1, 0, true},   {4, 819, 3, 0, true},   {4, 822, 1, 0, true},   {4, 1001, 1, 0, false},
    {4, 1006, 1, 0, false}, {4, 1007, 1, 0, false}, {4, 1009, 1, 0, false}, {4, 1203, 1, 0, false}};

// The kit's serial and text identities are not used: the serial number has
// 48 bits.
const AnalyserIdentity kVeboxIdentity = {kVeboxSerialRegister, 0, 0, 0, 0};

// The raw words kept per block.
enum VeboxRaw { VeboxRawActive, VeboxRawReactive, VeboxRawApparent, VeboxRawCurrent };

// A raw word divided by 100 when its scale flag is set.
double veboxScaled(int raw, unsigned scale) {
    // A raw 12345 becomes 123.45 with any non-zero flag and stays 12345 with flag 0.
    return scale != 0 ? raw / 100.0 : static_cast<double>(raw);
}

} // namespace

// For each block: first register, offset of its variables, first scale register and code of its
// first scale variable. A word keeps its distance from the first register, so the frequency is at
// 615, 715 and 815. The scale registers do not follow that rule, which is why they are listed.
const XCDriverDeviceVEBOX::Block XCDriverDeviceVEBOX::kBlocks[3] = {
    {600, 0, 645, VeboxVars::kCodeAPEscaleI},
    {700, VeboxVars::kBlockSize, 733, VeboxVars::kCodeAPEscaleMX},
    {800, 2 * VeboxVars::kBlockSize, 819, VeboxVars::kCodeAPEscaleMN}};

// modelIndex stays -1 until identify has recognised the device and then lies between 0 and 7.
// thousandsFlag starts false, so connection counters are taken in tens until step 31 has been
// decoded.
XCDriverDeviceVEBOX::XCDriverDeviceVEBOX()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceVEBOX()), modelIndex(-1), stepsFlag(0), firmwareVersion(0),
      thousandsFlag(false), powerSetFlag(0), cosType{0, 0, 0}, rawBlockValues{} {
    identifyFirst = true;
}

XCDriverDeviceVEBOX::~XCDriverDeviceVEBOX() = default;

int XCDriverDeviceVEBOX::start() {
    XCDriverDeviceAnalyser::start();
    for (auto& block : rawBlockValues)
        for (int& value : block)
            value = 0;
    // A restart of the maxima and minima asked for before the start is dropped.
    resetMaxMinPending = false;
    setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    return 1;
}

// Only notes the request; the register is written later by sendPendingCommands. Whichever variable
// the base class accepts, the same single restart of the maxima and minima follows.
bool XCDriverDeviceVEBOX::resetVariable(VariableHandle handle) {
    if (!XCDriverDeviceAnalyser::resetVariable(handle))
        return false;
    resetMaxMinPending = true;
    return true;
}

const AnalyserIdentity& XCDriverDeviceVEBOX::identity() const {
    return kVeboxIdentity;
}

uint32_t XCDriverDeviceVEBOX::blockSize() const {
    return VeboxVars::kBlockSize;
}

// ------------------------------------------------------------ identification

bool XCDriverDeviceVEBOX::isOwnSerialNumber(const XCModBusTransaction& answer) {
    // 48 bits: 64-bit arithmetic also on the 32-bit target.
    const uint64_t serial = (static_cast<uint64_t>(answer.getRegister(kVeboxSerialRegister)) << 32) |
                            (static_cast<uint64_t>(answer.getRegister(kVeboxSerialRegister + 1)) << 16) |
                            static_cast<uint64_t>(answer.getRegister(kVeboxSerialRegister + 2));
    // The division drops the last nine decimal digits: 807123456789 gives 807 and is accepted. The
    // range is thus 807000000000 to 807999999999, too large for 32 bits.
    return serial / 1000000000ull == 807;
}

// With presenceOnly any answer to the serial number read is enough, even from another model, and
// the firmware and model fields keep their old values. Otherwise all three reads must succeed.
bool XCDriverDeviceVEBOX::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction serial(40, 0);
    if (!readRegistersWithRetry(serial, line, stationNumber, kVeboxSerialRegister, 3, 4, 1))
        return false;
    if (presenceOnly)
        return true;
    if (!isOwnSerialNumber(serial)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, kVeboxFirmwareRegister, 1, 4, 1))
        return false;
    // The version is in the high byte: 0x7B05 gives 0x7B, or 123. readSetup shows the same byte as
    // "1.23".
    firmwareVersion = t.getRegister(kVeboxFirmwareRegister) >> 8;
    t.clear();
    if (!readRegistersWithRetry(t, line, stationNumber, kVeboxModelRegister, 1, 4, 1))
        return false;
    const unsigned model = t.getRegister(kVeboxModelRegister);
    // Bits 3 and 4 tell the twelve-step models from the six-step ones; any non-zero value means
    // twelve.
    stepsFlag = static_cast<int>(model & 0x18);
    const unsigned voltage = model & 7;
    // Codes 0, 1 and 3 keep their number and all others become 2, so the index stays within 0 to
    // 3. Register value 0x0B has voltage 3 and step bits 8, giving modelIndex 3 + 4 = 7. modelText
    // uses the same mapping, and the two must stay alike.
    const int index = voltage == 0 ? 0 : voltage == 1 ? 1 : voltage == 3 ? 3 : 2;
    modelIndex = index + (stepsFlag != 0 ? 4 : 0);
    setSelectionFlagBits(0, 2, 4, 5, 6, -1);
    return true;
}

// Unlike identify, this changes neither the status nor the model fields. The result tells an
// unusable line, a silent device and a device with a foreign serial number apart.
int XCDriverDeviceVEBOX::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction serial(40, 0);
    if (!readRegistersWithRetry(serial, line, stationNumber, kVeboxSerialRegister, 3, 4, 3))
        return REQUEST_NO_ANSWER;
    return isOwnSerialNumber(serial) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

// -------------------------------------------------------------- poll cycle

const AnalyserReadStep* XCDriverDeviceVEBOX::readSteps(int& count) const {
    count = kReadSteps;
    return kVeboxSteps;
}

// The range test comes first and also keeps the table index valid. Only the first register of the
// answer is compared, so 20000 in a later register does not count.
bool XCDriverDeviceVEBOX::holdsNoDataMarker(int step, const XCModBusTransaction& answer) const {
    return step >= kVeboxFirstMarkedStep && step < kReadSteps &&
           answer.getRegister(kVeboxSteps[step].address) == kVeboxNoData;
}

// With nothing pending this succeeds without using the line. If the write fails,
// resetMaxMinPending stays set, so the next call tries again.
bool XCDriverDeviceVEBOX::sendPendingCommands(XCDriverConnection* line) {
    if (!resetMaxMinPending)
        return true;
    if (!writeSetupRegisters(line, kVeboxRestartRegister, {1}, 1))
        return false;
    // Reached only after the device took the restart.
    newData = false;
    errorCount = 0;
    resetMaxMinPending = false;
    return true;
}

// The power variables exist twice, at offset 0 and at kNSetOffset. A non-zero flag from step 0
// selects the first set, zero the N set. Step 0 leads the table so that the steps after it use the
// new choice.
uint32_t XCDriverDeviceVEBOX::setInUse() const {
    return powerSetFlag != 0 ? 0 : uint32_t{VeboxVars::kNSetOffset};
}

// The two offsets add up to kNSetOffset, so the subtraction gives the other set: 0 when the N set
// is in use, kNSetOffset when it is not.
uint32_t XCDriverDeviceVEBOX::setNotInUse() const {
    return VeboxVars::kNSetOffset - setInUse();
}

// The three powers cannot be sampled yet, as their scale flags come in a later step; decodeScales
// picks them up from rawBlockValues.
void XCDriverDeviceVEBOX::decodePowerWords(int b, const XCModBusTransaction& answer) {
    const Block& block = kBlocks[b];
    rawBlockValues[b][VeboxRawActive] = answer.getRegister(block.base + 4);
    rawBlockValues[b][VeboxRawReactive] = answer.getRegister(block.base + 5);
    rawBlockValues[b][VeboxRawApparent] = answer.getRegister(block.base + 6);
    const uint32_t other = block.offset + setNotInUse();
    // The unused set is zeroed, or it would go on showing its last values after the flag changes.
    // The loop relies on the codes between these two being consecutive.
    for (uint32_t k = VeboxVars::kOffsetActive; k <= VeboxVars::kOffsetApparent; ++k)
        sampleCode(other + k, 0.0);
}

// The cosine and the power factor come in hundredths and need no scale flag: a raw 95 is sampled
// as 0.95.
void XCDriverDeviceVEBOX::decodeCos(int b, const XCModBusTransaction& answer) {
    const Block& block = kBlocks[b];
    const uint32_t other = block.offset + setNotInUse();
    sampleCode(other + VeboxVars::kOffsetCos, 0.0);
    sampleCode(other + VeboxVars::kOffsetPowerFactor, 0.0);
    const uint32_t used = block.offset + setInUse();
    sampleCode(used + VeboxVars::kOffsetCos, answer.getRegister(block.base) * 0.01);
    sampleCode(used + VeboxVars::kOffsetPowerFactor, answer.getRegister(block.base + 2) * 0.01);
    // Kept for decodeScales, which needs it to choose between inductive and capacitive power.
    cosType[b] = answer.getRegister(block.base + 1);
}

// Six voltages from base + 9 go to six consecutive codes. The frequency follows in tenths, so a
// raw 500 is 50.0.
void XCDriverDeviceVEBOX::decodeVoltages(int b, const XCModBusTransaction& answer) {
    const Block& block = kBlocks[b];
    for (uint32_t k = 0; k < 6; ++k)
        sampleCode(block.offset + VeboxVars::kOffsetPhaseVoltage1 + k,
                   answer.getRegister(block.base + 9 + static_cast<int>(k)));
    sampleCode(block.offset + VeboxVars::kOffsetFrequency, answer.getRegister(block.base + 15) * 0.1);
}

// The current waits for its scale flag like the powers; the leakage has none and is sampled at
// once.
void XCDriverDeviceVEBOX::decodeCurrent(int b, const XCModBusTransaction& answer) {
    const Block& block = kBlocks[b];
    rawBlockValues[b][VeboxRawCurrent] = answer.getRegister(block.base + 16);
    sampleCode(block.offset + VeboxVars::kOffsetLeakage, answer.getRegister(block.base + 17));
}

// Must come after the power, cosine and current steps of the same block, since it combines their
// stored words with the flags read now. The first register holds the active flag in its low byte,
// the second the reactive flag high and the apparent flag low, the third the current flag high.
void XCDriverDeviceVEBOX::decodeScales(int b, const XCModBusTransaction& answer) {
    const Block& block = kBlocks[b];
    const int s = block.scaleRegister;
    const uint32_t used = block.offset + setInUse();
    const int* raw = rawBlockValues[b];

    const unsigned active = answer.getRegister(s) & 0xFF;
    sampleCode(block.scaleCode, active);
    sampleCode(used + VeboxVars::kOffsetActive, veboxScaled(raw[VeboxRawActive], active));

    // The reactive and current flags keep their place in the high byte.
    const unsigned reactive = answer.getRegister(s + 1) & 0xFF00;
    // The flag is sampled unshifted: 0x0100 in the second register gives 256 here, divides the
    // reactive power by 100 and leaves the apparent power undivided.
    sampleCode(block.scaleCode + 1, reactive);
    const double reactivePower = veboxScaled(raw[VeboxRawReactive], reactive);
    // Type 1 is inductive and 2 capacitive; the opposite variable is set to zero so that the two
    // do not both show a power. With any other type neither is sampled.
    if (cosType[b] == 1) {
        sampleCode(used + VeboxVars::kOffsetInductive, reactivePower);
        sampleCode(used + VeboxVars::kOffsetCapacitive, 0.0);
    } else if (cosType[b] == 2) {
        sampleCode(used + VeboxVars::kOffsetCapacitive, reactivePower);
        sampleCode(used + VeboxVars::kOffsetInductive, 0.0);
    }

    const unsigned apparent = answer.getRegister(s + 1) & 0xFF;
    sampleCode(block.scaleCode + 2, apparent);
    sampleCode(used + VeboxVars::kOffsetApparent, veboxScaled(raw[VeboxRawApparent], apparent));

    // The current has no N twin.
    const unsigned current = answer.getRegister(s + 2) & 0xFF00;
    sampleCode(block.scaleCode + 3, current);
    sampleCode(block.offset + VeboxVars::kOffsetCurrent, veboxScaled(raw[VeboxRawCurrent], current));
}

// Without current the distortion is reported as 0, whatever the device sends. The same happens if
// the current's variable is not found or gives no value, because `current` starts at 0.
void XCDriverDeviceVEBOX::decodeCurrentDistortion(uint32_t code, uint32_t currentCode, unsigned value) {
    // The current the scale step of the previous cycle wrote.
    double current = 0.0;
    if (XCVSVariable* v = findVariableByCode(currentCode))
        v->getValueDouble(current);
    sampleCode(code, current == 0.0 ? 0.0 : static_cast<double>(value));
}

// `step` is an index into kVeboxSteps, so each case label belongs to a row of that table;
// inserting or moving a row means renumbering the cases here, and kVeboxFirstMarkedStep with them.
void XCDriverDeviceVEBOX::decodeStep(int step, const XCModBusTransaction& answer) {
    const int first = kVeboxSteps[step].address;
    const unsigned value = answer.getRegister(first);
    switch (step) {
    case 0:
        powerSetFlag = static_cast<int>(value);
        break;
    case 1:
    case 11:
    case 20:
        // The division by ten gives the block for these labels: 1, 11 and 20 become 0, 1 and 2.
        // The three groups below work alike.
        decodePowerWords(step / 10, answer);
        break;
    case 2:
    case 12:
    case 21:
        decodeCos(step / 10, answer);
        break;
    case 3:
    case 13:
    case 22:
        decodeVoltages(step / 10, answer);
        break;
    case 4:
    case 14:
    case 23:
        decodeCurrent(step / 10, answer);
        break;
    case 5:
        sampleCode(VeboxVars::kCodeDVI, value);
        // The step reads 618 and 619: the first is the voltage distortion in `value`, the second
        // the current distortion.
        decodeCurrentDistortion(VeboxVars::kCodeDAI, VeboxVars::kCodeAI, answer.getRegister(619));
        break;
    case 6:
    case 16: {
        const uint32_t code = step == 6 ? VeboxVars::kCodeARM3V : VeboxVars::kCodeARM3VMX;
        for (int i = 0; i < 12; ++i)
            sampleCode(code + static_cast<uint32_t>(i), answer.getRegister(first + i));
        break;
    }
    case 7: {
        // The unit was set by step 31 of an earlier cycle, as that step comes after this one. A
        // count of 25 is stored as 250 or, in thousands, as 25000.
        const double unit = thousandsFlag ? 1000.0 : 10.0;
        for (int i = 0; i < 12; ++i)
            sampleCode(VeboxVars::kCodeNCC1 + static_cast<uint32_t>(i), answer.getRegister(first + i) * unit);
        break;
    }
    case 8:
        sampleCode(VeboxVars::kCodeAII, value);
        break;
    case 9:
    case 18:
    case 25:
        decodeScales(step == 9 ? 0 : step == 18 ? 1 : 2, answer);
        break;
    case 10:
    case 19:
    case 26:
        // Here step / 10 would not do: step 10 belongs to block 0 but would give 1.
        sampleCode(kBlocks[step == 10   ? 0
                           : step == 19 ? 1
                                        : 2]
                           .offset +
                       VeboxVars::kOffsetThreePhaseVoltage,
                   value);
        break;
    case 15:
        sampleCode(VeboxVars::kCodeDVMX, value);
        decodeCurrentDistortion(VeboxVars::kCodeDAMX, VeboxVars::kCodeAMX, answer.getRegister(719));
        break;
    case 17:
        sampleCode(VeboxVars::kCodeAIMX, value);
        break;
    case 24:
        sampleCode(VeboxVars::kCodeAIMN, value);
        break;
    case 27:
        // Each output keeps its bit's weight.
        for (uint32_t i = 0; i < 12; ++i)
            sampleCode(VeboxVars::kCodeDO1 + i, value & (1u << i));
        break;
    case 28:
        // As with the outputs, a set bit is sampled with its weight and not as 1: 0x0009 gives 1
        // for the first alarm, 8 for the fourth and 0 for the rest.
        for (uint32_t i = 0; i < 16; ++i)
            sampleCode(VeboxVars::kCodeALARM1 + i, value & (1u << i));
        break;
    case 29:
        sampleCode(VeboxVars::kCodeALARM, value);
        break;
    case 30:
        // Only the high byte is the state: 0x0300 is sampled as 3.
        sampleCode(VeboxVars::kCodeSTATE, (value & 0xFF00) >> 8);
        break;
    default:
        // Step 31. The high byte must be exactly 2 for thousands: 0x0201 sets the flag, 0x0300
        // clears it. Step 7 uses it in the next cycle.
        thousandsFlag = (value & 0xFF00) == 0x0200;
        break;
    }
}

// ----------------------------------------------------------- speed, station

bool XCDriverDeviceVEBOX::isBaudRateSupported(int speedCode) const {
    // These must stay three consecutive codes, because setDeviceBaudRate subtracts 13 to get the
    // device's index 0, 1 or 2.
    return speedCode == 13 || speedCode == 14 || speedCode == 15;
}

// Speed code 0 keeps the speed and a station of 0 or less keeps the station. An unsupported code
// fails before the line is used.
int XCDriverDeviceVEBOX::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    int index = -1;
    if (speedCode != 0) {
        if (!isBaudRateSupported(speedCode))
            return 0;
        index = speedCode - 13;
    }
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, kVeboxSpeedRegister, 4, block))
        return 0;
    const int current = block[0];
    if (index < 0)
        index = current;
    // Compared before the replacement below, so an unknown stored index is left alone when no
    // change is asked for. With a new station, a stored 7 becomes 1 and is written.
    if (newStation <= 0 && index == current)
        return 1;
    // A speed index the device does not know is replaced by 19200 baud.
    if (index > 2)
        index = 1;
    if (index != current && !writeSetupRegisters(line, kVeboxSpeedRegister, {static_cast<uint16_t>(index)}))
        return 0;
    // The station is written last and also when only the speed changed, then with the present
    // stationNumber.
    const int station = newStation > 0 ? (newStation & 0xFF) : stationNumber;
    return writeSetupRegisters(line, kVeboxStationRegister, {static_cast<uint16_t>(station)}) ? 1 : 0;
}

// -------------------------------------------------------- records and units

void XCDriverDeviceVEBOX::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    items.push_back({1, 418, -1.0});
    items.push_back({1, 495, -2.0});
}

// The table is built on the first call and shared by all devices of this class; the caller gets a
// pointer to static data and must not free it.
const AnalyserHistoryTable* XCDriverDeviceVEBOX::historyTable() const {
    // The step connection counters are running totals, read back as their
    // increase. Their register is read in units of 10 or 1000 as the device
    // says, so no maximum in stored counts is known: a fall is a reset.
    static const AnalyserHistoryTable table = [] {
        AnalyserHistoryTable t{0, {}, {}, {}, 0.0};
        const uint32_t none = 0xFFFFFFFFu;
        for (uint32_t k = 0; k < 12; ++k)
            t.counters.push_back({VeboxVars::kCodeNCC1 + k, none, none});
        return t;
    }();
    return &table;
}

// The wait for the mutex has no practical time limit. `history` lives until the base class has
// finished reading, so the whole read runs with the lock taken.
bool XCDriverDeviceVEBOX::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to, const wchar_t* path) {
    CSyncLock history(&historyMutex);
    if (!history.lock(0xFFFFFFFFu))
        return false;
    return XCDriverDeviceAnalyser::readHistoryFile(records, from, to, path);
}

// Static data again; `count` comes from the array itself, so a new row needs no other change.
const AnalyserUnitEntry* XCDriverDeviceVEBOX::unitEntries(size_t& count) const {
    static const AnalyserUnitEntry entries[] = {
        {L"D", true, {}, {66, 97, 67, 98}},
        {L"V", false, {12, 13, 14, 15, 16, 17, 18}, {}},
        {L"A", false, {20}, {}},
        {L"HZ", true, {19}, {}},
        {L"AP-VA", false, {5, 2, 11, 8}, {}},
        {L"CP-IP", false, {3, 4, 9, 10}, {}},
        {L"ARM", true, {}, {68, 69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,
                            99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}},
        {L"PF", true, {1, 7}, {}},
        {L"COS", true, {0, 6}, {}},
        {L"AI", true, {}, {92, 111, 116}},
    };
    count = sizeof entries / sizeof entries[0];
    return entries;
}

// ------------------------------------------------------------------ set-up

const wchar_t* XCDriverDeviceVEBOX::modelText(unsigned register1309) {
    static const wchar_t* const six[4] = {L"110V, 6 ", L"230V, 6 ", L"400V, 6 ", L"480V, 6 "};
    static const wchar_t* const twelve[4] = {L"110V, 12 ", L"230V, 12 ", L"400V, 12 ", L"480V, 12 "};
    const unsigned voltage = register1309 & 7;
    // The index cannot leave 0 to 3 whatever the register holds, so both lists are read within
    // their four entries.
    const int index = voltage == 0 ? 0 : voltage == 1 ? 1 : voltage == 3 ? 3 : 2;
    return (register1309 & 0x18) != 0 ? twelve[index] : six[index];
}

namespace {

void veboxSetHundredths(XmlNode* node, const wchar_t* path, unsigned value) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%.2f", value / 100.0);
    node->setChildText(path, text);
}

// The text of a code of the list; nothing for a value past its end.
void veboxSetChoice(XmlNode* node, const wchar_t* path, unsigned value, const wchar_t* const* texts,
                    unsigned count) {
    // A value equal to `count` is already past the end. The element is then left out: a capacitor
    // state of 3 adds no C, while its num remains.
    if (value < count)
        node->setChildText(path, texts[value]);
}

} // namespace

// `document` must be given, as it is cleared at once; `progress` may be null. When a read fails,
// the method stops and the document keeps what was filled up to then.
int XCDriverDeviceVEBOX::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* info = root->addChild(L"information");
    XmlNode* ratios = root->addChild(L"transformationRelation");
    XmlNode* alarms = root->addChild(L"alarms");
    XmlNode* capacitors = root->addChild(L"capacitors");
    if (progress)
        progress->setPercentDone(0.0);
    static const wchar_t* const programs[5] = {L"1111", L"1222", L"1244", L"1248", L"1122"};
    static const wchar_t* const phases[6] = {L"t1", L"t2", L"t3", L"t4", L"t5", L"t6"};
    static const wchar_t* const states[3] = {L"Auto", L"On", L"Off"};
    static const wchar_t* const offOn[2] = {L"Off", L"On"};
    static const wchar_t* const noYes[2] = {L"No", L"Yes"};
    static const wchar_t* const cosTypes[2] = {L"Inductivo", L"Capacitivo"};
    struct Read {
        int first, count;
    };
    // The position of a read is its case number in the switch below, and its count is what that
    // case may index in `r`. A read added in the middle shifts all the later cases.
    static const Read reads[14] = {{1000, 1}, {1309, 1}, {1100, 2}, {1102, 1}, {1103, 1},
                                   {1104, 1}, {1105, 1}, {1106, 1}, {1107, 1}, {1109, 12},
                                   {1125, 1}, {1126, 1}, {1400, 9}, {1409, 32}};
    std::vector<uint16_t> r;
    for (int k = 0; k < 14; ++k) {
        if (!readSetupRegisters(line, reads[k].first, reads[k].count, r))
            return REQUEST_NO_ANSWER;
        if (progress)
            progress->setPercentDone((k + 1) * 100.0 / 15.0);
        switch (k) {
        case 0:
            veboxSetHundredths(info, L"version", r[0] >> 8);
            break;
        case 1:
            stepsFlag = r[0] & 0x18;
            info->setChildText(L"model", modelText(r[0]));
            break;
        case 2:
            // The type comes first, at 1100, and the value second, at 1101.
            veboxSetHundredths(info, L"valueCosine", r[1]);
            info->setChildText(L"typeCosine", r[0] != 0 ? L"CAPACITIVE" : L"INDUCTIVE");
            break;
        case 3:
            veboxSetHundredths(info, L"CK", r[0]);
            break;
        case 4:
            veboxSetChoice(info, L"program", r[0], programs, 5);
            break;
        case 5:
            info->setChildUnsigned(L"delay", r[0]);
            break;
        case 6:
            // The device stores the number of steps less one: 11 is shown as 12.
            info->setChildUnsigned(L"steps", r[0] + 1u);
            break;
        case 7:
            veboxSetChoice(info, L"phase", r[0], phases, 6);
            break;
        case 8:
            ratios->setChildUnsigned(L"primaryCurrent", r[0]);
            break;
        case 9:
            for (int n = 0; n < 12; ++n) {
                XmlNode* capacitor = capacitors->addChild(L"capacitor");
                capacitor->setChildInt(L"num", n);
                veboxSetChoice(capacitor, L"C", r[static_cast<size_t>(n)], states, 3);
            }
            break;
        case 10:
            veboxSetChoice(info, L"display", r[0], offOn, 2);
            break;
        case 11:
            // Stored in tens, so a 3 is shown as 30.
            info->setChildUnsigned(L"backLight", r[0] * 10u);
            break;
        case 12: {
            // Nine registers from 1400: two distortion limits, three for the leakage, three for
            // the cosine alarm and the temperature at 1408.
            alarms->setChildUnsigned(L"thdv", r[0]);
            alarms->setChildUnsigned(L"thdi", r[1]);
            XmlNode* leakage = alarms->addChild(L"ileak");
            veboxSetChoice(leakage, L"onOff", r[2], offOn, 2);
            leakage->setChildUnsigned(L"limit", r[3]);
            veboxSetChoice(leakage, L"reset", r[4], noYes, 2);
            XmlNode* cos = alarms->addChild(L"cos");
            veboxSetHundredths(cos, L"cos", r[5]);
            cos->setChildUnsigned(L"i", r[6]);
            veboxSetChoice(cos, L"type", r[7], cosTypes, 2);
            alarms->setChildUnsigned(L"temperature", r[8]);
            break;
        }
        default:
            // The 32 registers are two lists of sixteen, all outputs and then all relays: alarm 3
            // has its output at 1412 and its relay at 1428.
            for (int n = 0; n < 16; ++n) {
                XmlNode* alarm = alarms->addChild(L"alarm");
                alarm->setChildInt(L"num", n);
                alarm->setChildText(L"output", r[static_cast<size_t>(n)] != 0 ? L"On" : L"Off");
                alarm->setChildText(L"relay", r[static_cast<size_t>(16 + n)] != 0 ? L"Yes" : L"No");
            }
            break;
        }
    }
    return REQUEST_DONE;
}
