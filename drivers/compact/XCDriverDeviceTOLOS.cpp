#include "drivers/compact/XCDriverDeviceTOLOS.h"

#include <cstdarg>
#include <cwchar>

#include "drivers/compact/XCDriverVarsDeviceTOLOS.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "model/variables/XCVSVariable.h"

// The codes of the model's variables, looked up once by name in a table of
// the model, and the tables of the analyser frame built from them.
struct TolosCodes {
    // Instantaneous codes; the maximum is + blockSize, the minimum + 2 x.
    uint32_t voltage[3], lineVoltage[3], current[3];
    // [side: 0 consumed, 1 generated][L1, L2, L3, three-phase]
    uint32_t active[2][4], reactive[2][4], powerFactor[2][4];
    uint32_t apparent[4];
    uint32_t frequency;
    uint32_t distortionV[3], distortionA[3];
    // Demand, instantaneous codes (the maximum + blockSize): current per
    // phase, and [side] of active, inductive, capacitive and apparent power.
    uint32_t demandCurrent[3], demandActive[2], demandInductive[2], demandCapacitive[2], demandApparent[2];
    uint32_t energyActive[2], energyReactive[2], tariffActive[2], tariffReactive[2], energyApparent;
    // [phase][order 1-15]
    uint32_t harmonicV[3][16], harmonicA[3][16];
    uint32_t spectrumV[3], spectrumA[3];
    uint32_t alarmState[2], output[2], input[2];
    uint32_t resetEnergy, resetMaxDemand, resetMaxMin;
    std::vector<uint32_t> demandKeys;
    std::vector<AnalyserUnitEntry> units;
    AnalyserHistoryTable history;
};

namespace {

const uint32_t kTolosBlock = 1u << 29;

// The cycle: the main blocks (instantaneous, maxima, minima), the energies
// (totals, reactive totals, tariffs), the demand (present, maxima, third
// block), the harmonics of each phase (voltage then current: the fundamentals
// block, then the phase's orders), the distortion, the relay outputs and the
// inputs.
// clang-format off
const AnalyserReadStep kTolosSteps[24] = {
    {4, 6, 52, 0, false},   {4, 256, 52, 0, false}, {4, 304, 52, 0, false},
    {4, 58, 4, 0, false},   {4, 62, 4, 0, false},   {4, 66, 8, 0, false},
    {4, 448, 12, 0, false}, {4, 480, 12, 0, false}, {4, 464, 12, 0, false},
    {4, 598, 6, 0, false},  {4, 610, 83, 0, false}, {4, 598, 6, 0, false},  {4, 611, 83, 0, false},
    {4, 598, 6, 0, false},  {4, 612, 83, 0, false},
    {4, 604, 6, 0, false},  {4, 613, 83, 0, false}, {4, 604, 6, 0, false},  {4, 614, 83, 0, false},
    {4, 604, 6, 0, false},  {4, 615, 83, 0, false},
    {4, 580, 6, 0, false},  {4, 74, 1, 0, false},   {4, 75, 1, 0, false},
};
// clang-format on
const int kTolosHarmonicSteps = 9;
// The harmonic registers hold the orders of the three voltages and the
// three currents side by side: order h of a phase lies 6 (h - 2) registers
// after the phase's order 2.
const int kTolosOrderStride = 6;

// Only the serial range counts here; the identity check reads register
// 2052.
const AnalyserIdentity kTolosIdentity = {0, 1160000000u, 1169999999u, 0, 0};

const int kTolosSerialSpeeds[] = {9, 11, 12, 13, 14};

uint32_t tolosCode(const XCDriverVarsDeviceTOLOS& table, const wchar_t* format, ...) {
    wchar_t name[64];
    va_list args;
    va_start(args, format);
    std::vswprintf(name, 64, format, args);
    va_end(args);
    XCVSVariable* v = table.findVariableByName(name);
    return v ? v->getCode() : 0;
}

TolosCodes makeTolosCodes() {
    XCDriverVarsDeviceTOLOS t;
    t.createVariables();
    TolosCodes c = {};
    static const wchar_t* const side[2] = {L"", L"N"};
    for (int p = 0; p < 3; ++p) {
        static const wchar_t* const lines[3] = {L"12", L"23", L"31"};
        c.voltage[p] = tolosCode(t, L"VI%d", p + 1);
        c.lineVoltage[p] = tolosCode(t, L"VI%ls", lines[p]);
        c.current[p] = tolosCode(t, L"AI%d", p + 1);
        c.distortionV[p] = tolosCode(t, L"DVI%d", p + 1);
        c.distortionA[p] = tolosCode(t, L"DAI%d", p + 1);
        c.demandCurrent[p] = tolosCode(t, L"MDAI%d", p + 1);
        c.spectrumV[p] = tolosCode(t, L"ARMV%d", p + 1);
        c.spectrumA[p] = tolosCode(t, L"ARMA%d", p + 1);
        for (int h = 1; h <= 15; ++h) {
            c.harmonicV[p][h] = tolosCode(t, L"ARM%dV%d", h, p + 1);
            c.harmonicA[p][h] = tolosCode(t, L"ARM%dA%d", h, p + 1);
        }
    }
    for (int s = 0; s < 2; ++s) {
        for (int p = 0; p < 4; ++p) {
            c.active[s][p] =
                p < 3 ? tolosCode(t, L"%lsAPI%d", side[s], p + 1) : tolosCode(t, L"%lsAPI", side[s]);
            c.reactive[s][p] =
                p < 3 ? tolosCode(t, L"%lsRPI%d", side[s], p + 1) : tolosCode(t, L"%lsRPI", side[s]);
            c.powerFactor[s][p] =
                p < 3 ? tolosCode(t, L"%lsPFI%d", side[s], p + 1) : tolosCode(t, L"%lsPFI", side[s]);
        }
        c.demandActive[s] = tolosCode(t, L"%lsMDAPI", side[s]);
        c.demandInductive[s] = tolosCode(t, L"%lsMDIPI", side[s]);
        c.demandCapacitive[s] = tolosCode(t, L"%lsMDCPI", side[s]);
        c.demandApparent[s] = tolosCode(t, L"%lsMDVAI", side[s]);
        c.energyActive[s] = tolosCode(t, L"%lsAE", side[s]);
        c.energyReactive[s] = tolosCode(t, L"%lsRE", side[s]);
        c.tariffActive[s] = tolosCode(t, L"AET%d", s + 1);
        c.tariffReactive[s] = tolosCode(t, L"RET%d", s + 1);
        c.alarmState[s] = tolosCode(t, L"ALARMSTATE%d", s + 1);
        c.output[s] = tolosCode(t, L"DO%d", s + 1);
        c.input[s] = tolosCode(t, L"DI%d", s + 1);
    }
    for (int p = 0; p < 3; ++p)
        c.apparent[p] = tolosCode(t, L"VAI%d", p + 1);
    c.apparent[3] = tolosCode(t, L"VAI");
    c.frequency = tolosCode(t, L"HZI");
    c.energyApparent = tolosCode(t, L"VAE");
    c.resetEnergy = tolosCode(t, L"RSTENERGY");
    c.resetMaxDemand = tolosCode(t, L"RSTMAXDEMAND");
    c.resetMaxMin = tolosCode(t, L"RSTMAXMIN");
    c.demandKeys = {c.demandCurrent[0],    c.demandCurrent[1],   c.demandCurrent[2],   c.demandActive[0],
                    c.demandActive[1],     c.demandInductive[0], c.demandInductive[1], c.demandCapacitive[0],
                    c.demandCapacitive[1], c.demandApparent[0],  c.demandApparent[1]};

    // Unit set-up: each entry's families (with their maxima and minima)
    // and single codes. HZ takes its own decimals; the model has no
    // variables of the D, CP-IP and CE-IE entries.
    AnalyserUnitEntry v = {L"V", false, {}, {}}, a = {L"A", false, {}, {}},
                      hz = {L"HZ", true, {c.frequency}, {}};
    AnalyserUnitEntry power = {L"AP-VA", false, {}, {}}, ae = {L"AE", false, {}, {}},
                      vae = {L"VAE", false, {}, {}};
    for (int p = 0; p < 3; ++p) {
        v.familyCodes.insert(v.familyCodes.end(), {c.voltage[p], c.lineVoltage[p]});
        v.plainCodes.push_back(c.harmonicV[p][1]);
        a.familyCodes.push_back(c.current[p]);
        a.plainCodes.push_back(c.harmonicA[p][1]);
    }
    for (int s = 0; s < 2; ++s) {
        for (int p = 0; p < 4; ++p)
            power.familyCodes.push_back(c.active[s][p]);
        for (uint32_t code : {c.demandActive[s], c.demandApparent[s]})
            power.plainCodes.insert(power.plainCodes.end(), {code, code + kTolosBlock});
        for (uint32_t sample = 0; sample < 3; ++sample)
            ae.plainCodes.push_back(c.energyActive[s] + (sample << 16));
    }
    power.plainCodes.insert(power.plainCodes.end(), c.apparent, c.apparent + 4);
    for (uint32_t sample = 0; sample < 3; ++sample)
        vae.plainCodes.push_back(c.energyApparent + (sample << 16));
    c.units = {v, a, hz, power, ae, vae};

    // History: every energy counter with its beginning and end readings
    // (sample 1 and 2 of its code); the spectra come from the orders.
    std::vector<AnalyserCounterRow> counters;
    for (int s = 0; s < 2; ++s)
        for (uint32_t code : {c.energyActive[s], c.energyReactive[s], c.tariffActive[s], c.tariffReactive[s]})
            counters.push_back({code, code + (1u << 16), code + (2u << 16)});
    counters.push_back({c.energyApparent, c.energyApparent + (1u << 16), c.energyApparent + (2u << 16)});
    c.history = {0, {}, counters, {}, 999999999.0};
    return c;
}

const TolosCodes& tolosCodes() {
    static const TolosCodes codes = makeTolosCodes();
    return codes;
}

// The first two registers of a block as one 32-bit value.
bool tolosMarker(const XCModBusTransaction& answer, int base, uint32_t marker) {
    return analyserU32(answer, base) == marker;
}

} // namespace

XCDriverDeviceTOLOS::XCDriverDeviceTOLOS(int typeCodeIn)
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceTOLOS()), codes(tolosCodes()),
      typeCode(typeCodeIn == 93 ? 93 : 92), demandFromMaxima(false), maximaHeld(false) {}

XCDriverDeviceTOLOS::~XCDriverDeviceTOLOS() {}

int XCDriverDeviceTOLOS::start() {
    XCDriverDeviceAnalyser::start();
    m_tariffMode = 0;
    clearExtremes();
    maximaHeld = false;
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    return 1;
}

XCWString XCDriverDeviceTOLOS::getModelName(XCDriverConnection*) {
    XCWString name(L"unknown (model ");
    name.append(getType());
    name.append(L")");
    return name;
}

bool XCDriverDeviceTOLOS::isBaudRateSupported(int speedCode) const {
    return speedCode == 9 || (speedCode >= 11 && speedCode <= 14);
}

// ------------------------------------------------------------ identification

const AnalyserIdentity& XCDriverDeviceTOLOS::identity() const {
    return kTolosIdentity;
}

bool XCDriverDeviceTOLOS::readWord(XCDriverConnection* line, int address, uint16_t& out) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, address, 1, 4, 3))
        return false;
    out = static_cast<uint16_t>(t.getRegister(address));
    return true;
}

int XCDriverDeviceTOLOS::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 2052, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    const int word = t.getRegister(2052);
    const int station = word >> 8, speed = word & 0xFF;
    return station == 0 || station > 247 || speed > 4 ? REQUEST_OTHER_DEVICE : REQUEST_DONE;
}

// Everything is read before anything is applied: an identification that
// fails changes nothing and is tried again on the next poll.
bool XCDriverDeviceTOLOS::identify(XCDriverConnection* line, bool presenceOnly) {
    const int check = verifyIdentity(line);
    if (check == REQUEST_OTHER_DEVICE && !presenceOnly)
        setStatus(STATUS_OTHER_MODEL);
    if (check != REQUEST_DONE || presenceOnly)
        return check == REQUEST_DONE;
    uint16_t demandMode = 0, relayModes[2] = {0, 0}, tariffs = 0;
    if (!readWord(line, 62, demandMode) || !readWord(line, 2074, relayModes[0]) ||
        !readWord(line, 2082, relayModes[1]) || !readWord(line, 2049, tariffs))
        return false;

    CSyncLock values(&driverMutex);
    if (!values.lock(0xFFFFFFFFu))
        return false;
    demandFromMaxima = demandMode == 0;
    for (int n = 0; n < 2; ++n) {
        if (relayModes[n] > 2)
            continue;
        enableCode(codes.output[n], relayModes[n] == 2);
        enableCode(codes.alarmState[n], relayModes[n] == 1);
    }
    const bool twoTariffs = tariffs != 0;
    for (int s = 0; s < 2; ++s) {
        enableCode(codes.tariffActive[s], twoTariffs);
        enableCode(codes.tariffReactive[s], twoTariffs);
    }
    enableCode(codes.energyActive[0], !twoTariffs);
    enableCode(codes.energyReactive[0], !twoTariffs);
    m_tariffMode = twoTariffs ? 1 : 0;

    if (typeCode != 93) {
        auto extremes = [this](uint32_t code) {
            enableCode(code + kTolosBlock, false);
            enableCode(code + 2 * kTolosBlock, false);
        };
        for (int p = 0; p < 3; ++p) {
            extremes(codes.voltage[p]);
            extremes(codes.lineVoltage[p]);
            extremes(codes.current[p]);
            for (int h = 1; h <= 15; ++h) {
                enableCode(codes.harmonicV[p][h], false);
                enableCode(codes.harmonicA[p][h], false);
            }
        }
        for (int s = 0; s < 2; ++s)
            for (int p = 0; p < 4; ++p) {
                extremes(codes.active[s][p]);
                extremes(codes.powerFactor[s][p]);
            }
        for (uint32_t key : codes.demandKeys) {
            enableCode(key, false);
            enableCode(key + kTolosBlock, false);
        }
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, -1);
    } else {
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    }
    return true;
}

// ------------------------------------------------------------- poll cycle

const AnalyserReadStep* XCDriverDeviceTOLOS::readSteps(int& count) const {
    count = 24;
    return kTolosSteps;
}

void XCDriverDeviceTOLOS::decodeMainBlock(int kind, int base, const XCModBusTransaction& answer) {
    if (kind == 1 && tolosMarker(answer, base, 0x80000001u))
        return;
    if (kind == 2 && tolosMarker(answer, base, 0x7FFFFFFFu)) {
        clearExtremes();
        maximaHeld = false;
        return;
    }
    const uint32_t offset = kTolosBlock * static_cast<uint32_t>(kind);
    for (int p = 0; p < 3; ++p) {
        sampleCode(codes.voltage[p] + offset, answer.getFloat(base + 2 * p));
        sampleCode(codes.lineVoltage[p] + offset, answer.getFloat(base + 6 + 2 * p));
        sampleCode(codes.current[p] + offset, answer.getFloat(base + 12 + 2 * p));
    }
    for (int p = 0; p < 4; ++p) {
        const double active = answer.getFloat(base + 18 + 2 * p);
        const double reactive = answer.getFloat(base + 26 + 2 * p);
        const double apparent = answer.getFloat(base + 34 + 2 * p);
        const double factor = answer.getFloat(base + 42 + 2 * p);
        // The power factor goes to the side of the phase's active power.
        const int side = active < 0.0 ? 1 : 0;
        sampleCode(codes.powerFactor[side][p] + offset, factor);
        sampleCode(codes.powerFactor[1 - side][p] + offset, 0.0);
        const double consumed = active < 0.0 ? 0.0 : active, generated = active < 0.0 ? -active : 0.0;
        if (kind != 0) {
            holdExtreme(codes.active[0][p], kind - 1, consumed);
            holdExtreme(codes.active[1][p], kind - 1, generated);
            continue;
        }
        sampleCode(codes.active[0][p], consumed);
        sampleCode(codes.active[1][p], generated);
        sampleCode(codes.reactive[0][p], reactive < 0.0 ? 0.0 : reactive);
        sampleCode(codes.reactive[1][p], reactive < 0.0 ? -reactive : 0.0);
        sampleCode(codes.apparent[p], apparent < 0.0 ? -apparent : apparent);
    }
    if (kind == 0)
        sampleCode(codes.frequency, answer.getFloat(base + 50));
    if (kind == 1)
        maximaHeld = true;
    if (kind == 2) {
        // The active powers' maxima and minima, each side's pair ordered.
        if (maximaHeld)
            resolveExtremes();
        clearExtremes();
        maximaHeld = false;
    }
}

void XCDriverDeviceTOLOS::decodeDemand(bool maxima, int base, const XCModBusTransaction& answer) {
    if (maxima && tolosMarker(answer, base, 0x80000001u))
        return;
    struct Row {
        int offset;
        uint32_t consumed, generated; // generated 0: none
    };
    const Row rows[] = {{0, codes.demandCurrent[0], 0},
                        {2, codes.demandCurrent[1], 0},
                        {4, codes.demandCurrent[2], 0},
                        {6, codes.demandActive[0], codes.demandActive[1]},
                        {8, codes.demandInductive[0], codes.demandInductive[1]},
                        {8, codes.demandCapacitive[0], codes.demandCapacitive[1]},
                        {10, codes.demandApparent[0], codes.demandApparent[1]}};
    for (const Row& row : rows) {
        const double v = answer.getFloat(base + row.offset) * 0.001;
        const double consumed = v < 0.0 ? 0.0 : v, generated = v < 0.0 ? -v : 0.0;
        if (!maxima) {
            sampleCode(row.consumed, consumed);
            if (row.generated)
                sampleCode(row.generated, generated);
            if (!demandFromMaxima) {
                demandValues[row.consumed] = consumed;
                if (row.generated)
                    demandValues[row.generated] = generated;
            }
            continue;
        }
        if (!demandFromMaxima)
            continue;
        replaceMaximum(row.consumed + kTolosBlock, consumed);
        if (row.generated)
            replaceMaximum(row.generated + kTolosBlock, generated);
        double& held = demandValues[v < 0.0 && row.generated ? row.generated : row.consumed];
        const double reading = v < 0.0 ? (row.generated ? generated : 0.0) : consumed;
        if (reading > held)
            held = reading;
    }
}

void XCDriverDeviceTOLOS::decodeStep(int step, const XCModBusTransaction& answer) {
    const int base = kTolosSteps[step].address;
    if (step <= 2) {
        decodeMainBlock(step, base, answer);
    } else if (step == 3 || step == 4) {
        const uint32_t* side = step == 3 ? codes.energyActive : codes.energyReactive;
        sampleCode(side[0], answer.getFloat(base));
        sampleCode(side[1], answer.getFloat(base + 2));
    } else if (step == 5) {
        sampleCode(codes.tariffActive[0], answer.getFloat(base));
        sampleCode(codes.tariffActive[1], answer.getFloat(base + 2));
        sampleCode(codes.tariffReactive[0], answer.getFloat(base + 4));
        sampleCode(codes.tariffReactive[1], answer.getFloat(base + 6));
    } else if (step == 6 || step == 7) {
        decodeDemand(step == 7, base, answer);
    } else if (step == 8) {
        // The third demand block is read for the cycle's status only.
    } else if (step < kTolosHarmonicSteps + 12) {
        const int i = step - kTolosHarmonicSteps;
        const bool current = i >= 6;
        const int phase = (i % 6) / 2;
        const uint32_t* orders = current ? codes.harmonicA[phase] : codes.harmonicV[phase];
        if (i % 2 == 0) {
            sampleCode(orders[1], answer.getFloat(base + 2 * phase));
        } else {
            for (int h = 2; h <= 15; ++h)
                sampleCode(orders[h], answer.getRegister(base + kTolosOrderStride * (h - 2)) * 0.01);
        }
    } else if (step == 21) {
        for (int p = 0; p < 3; ++p) {
            sampleCode(codes.distortionV[p], answer.getRegister(base + p) * 0.01);
            sampleCode(codes.distortionA[p], answer.getRegister(base + 3 + p) * 0.01);
        }
    } else {
        const int word = answer.getRegister(base);
        const uint32_t* targets = step == 22 ? codes.output : codes.input;
        for (int n = 0; n < 2; ++n) {
            const int on = (word >> n) & 1;
            sampleCode(targets[n], on);
            if (step == 22)
                sampleCode(codes.alarmState[n], on);
        }
    }
}

// ------------------------------------------------------------ forced values

bool XCDriverDeviceTOLOS::sendCommandOnce(XCDriverConnection* line, int code) {
    const uint8_t data[6] = {0xAA, 0xCC, 0x11, 0x11, static_cast<uint8_t>(code), 0xFF};
    XCModBusTransaction t(40, 0);
    if (!t.buildRawPdu(stationNumber, 14, data, 6, 8))
        return false;
    line->execute(&t, true);
    return t.getStatus() == XCDeviceTransaction::OK;
}

int XCDriverDeviceTOLOS::sendCommand(XCDriverConnection* line, Command command) {
    return sendCommandOnce(line, command) ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

int XCDriverDeviceTOLOS::writePendingValues(XCDriverConnection* line) {
    // A forced reset command goes out three times, whatever the answers
    // (the device may not answer it), and is then cleared.
    const std::pair<uint32_t, Command> commands[] = {{codes.resetEnergy, CommandResetEnergy},
                                                     {codes.resetMaxDemand, CommandResetMaxDemand},
                                                     {codes.resetMaxMin, CommandResetMaxMin}};
    for (const auto& command : commands) {
        XCVSVariable* v = findVariableByCode(command.first);
        if (!v)
            continue;
        {
            CSyncLock values(&driverMutex);
            if (!values.lock(0xFFFFFFFFu))
                return 0;
            if (!v->hasForcedValue())
                continue;
        }
        for (int i = 0; i < 3; ++i)
            sendCommandOnce(line, command.second);
        CSyncLock values(&driverMutex);
        if (!values.lock(0xFFFFFFFFu))
            return 0;
        v->clearForcedValue();
    }
    const AnalyserOutputCoil outputs[2] = {{codes.output[0], 0}, {codes.output[1], 1}};
    return writeForcedRows(line, outputs, 2, nullptr, 0, nullptr, 0);
}

// -------------------------------------------------------------- store tick

void XCDriverDeviceTOLOS::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    items.push_back({1, 495, -2.0});
}

bool XCDriverDeviceTOLOS::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    for (uint32_t key : codes.demandKeys) {
        if (code != key && code != key + kTolosBlock)
            continue;
        const auto held = demandValues.find(key);
        value = held == demandValues.end() ? 0.0 : held->second;
        return true;
    }
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

void XCDriverDeviceTOLOS::replaceMaximum(uint32_t code, double value) {
    if (XCVSVariable* v = findVariableByCode(code)) {
        v->reset();
        v->setValueDouble(value);
    }
}

void XCDriverDeviceTOLOS::publishDemand() {
    for (uint32_t key : codes.demandKeys) {
        const auto held = demandValues.find(key);
        const double value = held == demandValues.end() ? 0.0 : held->second;
        sampleCode(key, value);
        replaceMaximum(key + kTolosBlock, value);
    }
}

void XCDriverDeviceTOLOS::beforeStoreTime() {
    CSyncLock values(&driverMutex);
    if (values.lock(0xFFFFFFFFu))
        publishDemand();
}

// Each record holds the demand of its own period: the held values start
// again after it.
void XCDriverDeviceTOLOS::afterStoredPeriod() {
    CSyncLock values(&driverMutex);
    if (values.lock(0xFFFFFFFFu))
        demandValues.clear();
}

const AnalyserUnitEntry* XCDriverDeviceTOLOS::unitEntries(size_t& count) const {
    count = codes.units.size();
    return codes.units.data();
}

// ----------------------------------------------------------------- history

const AnalyserHistoryTable* XCDriverDeviceTOLOS::historyTable() const {
    return &codes.history;
}

void XCDriverDeviceTOLOS::payloadOrderCodes(uint32_t code,
                                            std::vector<std::pair<uint32_t, int>>& orders) const {
    for (int p = 0; p < 3; ++p) {
        const uint32_t* family = code == codes.spectrumV[p]   ? codes.harmonicV[p]
                                 : code == codes.spectrumA[p] ? codes.harmonicA[p]
                                                              : nullptr;
        if (!family)
            continue;
        for (int h = 2; h <= 15; ++h)
            orders.push_back({family[h], h});
        return;
    }
}

// ------------------------------------------------------- speed and station

int XCDriverDeviceTOLOS::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    int speed = -1;
    switch (speedCode) {
    case 0:
        break;
    case 9:
        speed = 0;
        break;
    case 11:
    case 12:
    case 13:
    case 14:
        speed = speedCode - 10;
        break;
    default:
        return 0;
    }
    if (newStation > 247)
        return 0;
    uint16_t present = 0;
    if (!readWord(line, 2052, present))
        return 0;
    const int presentStation = present >> 8, presentSpeed = present & 0xFF;
    if (speed < 0)
        speed = presentSpeed;
    // No new station (or the same): the device keeps the one it has.
    const bool keepStation = newStation <= 0 || newStation == presentStation;
    if (keepStation && speed == presentSpeed)
        return 1;
    const uint8_t word[2] = {static_cast<uint8_t>(keepStation ? presentStation : newStation),
                             static_cast<uint8_t>(speed)};
    XCModBusTransaction t(40, 0);
    return writeRegistersWithRetry(t, line, stationNumber, 2052, 1, word, 16, 3) ? 1 : 0;
}

int XCDriverDeviceTOLOS::setupStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                XmlDocument* document) {
    const AnalyserSerialStation row = {getType(), kTolosSerialSpeeds, 5, 3000, &analyserSerialStationFrame};
    return setupStationBySerial(line, progress, document, row);
}

int XCDriverDeviceTOLOS::sendRequestCommand(XCDriverConnection* line, int type) {
    switch (type) {
    case 14:
        return sendCommand(line, CommandResetEnergy);
    case 4:
        return sendCommand(line, CommandResetMaxDemand);
    default:
        return sendCommand(line, CommandResetMaxMin);
    }
}
