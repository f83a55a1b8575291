/*
 * Identifies a GUTIL analyser over Modbus, polls its registers in a fixed cycle, writes forced
 * values and serves client requests. The identification stores what the device is fitted with, and
 * that state decides which steps of the read table are visited, which variables are enabled and
 * how alarm contacts are interpreted. Each answer is decoded by its step number into samples and
 * counters, filed under packed variable codes that the forced writes and the history table build
 * the same way. The table's order is therefore a contract between the reading and the decoding.
 * Requests check the model again before they touch the set-up or a command coil.
 */
#include "drivers/compact/XCDriverDeviceGUTIL.h"

#include "datafiles/XCStdFile.h"
#include "drivers/compact/XCDriverVarsDeviceGUTIL.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The packed code of a family, kind, phase, sign, tariff and index.
uint32_t gutilCode(int family, int kind, int phase, int generated = 0, int tariff = 0, int index = 0) {
    // The arguments are reordered here: family comes first for the callers but last in
    // packStructuredCode, and two of its fields are fixed at 0.
    return packStructuredCode(kind, phase, tariff, 0, generated, 0, index, family);
}

// The cycle: measurement blocks (0 instantaneous, 1 maxima, 2 minima),
// distortion (3-5), demand (6 present, 7 the device's maxima), reactive
// demand (8, 9), energies of tariffs 1 and 2 and the totals (10-12), the
// energies of each phase (13-21: its totals, tariff 1, tariff 2), the
// harmonics (22-33: fundamental, then orders 2-31; voltage L1-L3, current
// L1-L3), alarm outputs, inputs, quadrant and the CO2 and cost ratios.
// Each read is a step of its own and a read that fails is read again, but
// for a phase's totals and tariff 1: when they are not answered the cycle
// goes on, and the phase's tariff 2 read decides.
// clang-format off
const AnalyserReadStep kGutilSteps[41] = {
    {4, 4096, 70, 0, false}, {4, 4358, 70, 0, false}, {4, 4452, 70, 0, false},
    {4, 4166, 12, 0, false}, {4, 4428, 12, 0, false}, {4, 4522, 12, 0, false},
    {4, 4178, 12, 0, false}, {4, 4440, 12, 0, false},
    {4, 4608, 4, 0, false},  {4, 4612, 4, 0, false},
    {4, 4190, 42, 0, false}, {4, 4232, 42, 0, false}, {4, 4316, 42, 0, false},
    {4, 5184, 32, 0, false, true}, {4, 5120, 32, 0, false, true}, {4, 5152, 32, 0, false},
    {4, 5280, 32, 0, false, true}, {4, 5216, 32, 0, false, true}, {4, 5248, 32, 0, false},
    {4, 5376, 32, 0, false, true}, {4, 5312, 32, 0, false, true}, {4, 5344, 32, 0, false},
    {4, 6696, 2, 0, false},  {4, 6698, 30, 0, false}, {4, 6728, 2, 0, false}, {4, 6730, 30, 0, false},
    {4, 6760, 2, 0, false},  {4, 6762, 30, 0, false}, {4, 6792, 2, 0, false}, {4, 6794, 30, 0, false},
    {4, 6824, 2, 0, false},  {4, 6826, 30, 0, false}, {4, 6856, 2, 0, false}, {4, 6858, 30, 0, false},
    {4, 20001, 1, 0, false}, {4, 20000, 1, 0, false}, {4, 2001, 1, 0, false},
    {4, 10020, 2, 0, false}, {4, 10024, 2, 0, false}, {4, 10028, 2, 0, false}, {4, 10032, 2, 0, false},
};
// clang-format on
const int kGutilStepTariff1 = 10;
// These constants are positions in kGutilSteps, and decodeStep also uses them as range limits.
// Inserting a read moves all later positions, so the constants, the literal limits 2, 5, 9 and 12
// in decodeStep and the count in readSteps must be changed together.
const int kGutilStepTariff2 = 11;
const int kGutilStepPhaseEnergies = 13;
const int kGutilStepHarmonics = 22;
const int kGutilStepAlarms = 34;

const AnalyserIdentity kGutilIdentity = {1400, XCDriverDeviceGUTIL::kModelCode,
                                         XCDriverDeviceGUTIL::kModelCode, 0, 0};

// The demand readings: family, phase, offset in the block.
struct GutilDemandPlace {
    int family;
    int phase;
    int offset;
};
// The first six rows belong to the demand blocks of steps 6 and 7, the last two to the reactive
// ones of steps 8 and 9. decodeStep splits the table at 6. Offsets count registers: phase 1 at
// offset 6 of step 6 is 4178 + 6 = 4184.
const GutilDemandPlace kGutilDemandPlaces[] = {{35, 4, 0},  {36, 4, 2}, {34, 1, 6}, {34, 2, 8},
                                               {34, 3, 10}, {34, 4, 4}, {37, 4, 0}, {38, 4, 2}};
const size_t kGutilDemandRowCount = sizeof(kGutilDemandPlaces) / sizeof(kGutilDemandPlaces[0]);

// Forced writes: the alarm outputs (coil n + 14), the ratios in
// ten-thousandths (CO2 consumed and generated, then cost) and the reset
// commands.
std::vector<AnalyserOutputCoil> gutilOutputsMake() {
    std::vector<AnalyserOutputCoil> rows;
    // Outputs 1 to 4 map to coils 15 to 18.
    for (int n = 1; n <= 4; ++n)
        rows.push_back({gutilCode(42, 0, 0, 0, 0, n), n + 14});
    return rows;
}

// The addresses and the factor mirror the last four read steps, so a written ratio reads back as
// the same value. The second family's first base with g = 1 and t = 2 gives 10032 + 1 = 10033.
std::vector<AnalyserForcedRegister> gutilRatiosMake() {
    std::vector<AnalyserForcedRegister> rows;
    const int families[2] = {33, 32};
    const int bases[2][2] = {{10020, 10024}, {10028, 10032}};
    for (int f = 0; f < 2; ++f)
        for (int g = 0; g < 2; ++g)
            for (int t = 1; t <= 2; ++t)
                rows.push_back({gutilCode(families[f], 0, 0, g, t), bases[f][g] + t - 1, 0.0001});
    return rows;
}

// The counters read back as period energies, with their begin and end
// readings (the counter reading field, bits 16-17, 1 and 2): the energies
// per phase and three-phase, the tariff times, costs and CO2, by sign and
// tariff.
std::vector<AnalyserCounterRow> gutilCounterRowsMake() {
    std::vector<AnalyserCounterRow> rows;
    // This yields 7 x 5 x 2 x 4 = 280 rows, a full grid. It is wider than what is decoded: family
    // 29, for example, is fed only with phase 0 and sign 0.
    for (int family : {20, 21, 22, 24, 29, 30, 31})
        for (int phase = 0; phase <= 4; ++phase)
            for (int g = 0; g < 2; ++g)
                for (int t = 0; t <= 3; ++t) {
                    const uint32_t counter = gutilCode(family, 0, phase, g, t);
                    // Setting the field with an OR relies on bits 16-17 being 0 in the plain
                    // counter code.
                    rows.push_back({counter, counter | (1u << 16), counter | (2u << 16)});
                }
    return rows;
}

} // namespace

// A moduleFlag other than 0 makes identify leave the RSTWIFI command as it is; with 0 identify
// disables it.
XCDriverDeviceGUTIL::XCDriverDeviceGUTIL(int moduleFlag)
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceGUTIL()), wifiModule(moduleFlag != 0), alarmCount(1) {
    setDefaults();
}

XCDriverDeviceGUTIL::~XCDriverDeviceGUTIL() {}

// These values hold until identify has learned the real ones: the alarm step is visited and
// negative power is not reported. alarmCount is not reset here.
void XCDriverDeviceGUTIL::setDefaults() {
    hasAlarms = true;
    tariffCount = 2;
    fourQuadrants = true;
    negativePowerSeen = false;
    for (int& nc : alarmContactNC)
        nc = 0;
}

int XCDriverDeviceGUTIL::start() {
    XCDriverDeviceAnalyser::start();
    setDefaults();
    // The list ends with -1. Number 3 is the one identify leaves out when the device has no alarm
    // outputs.
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    return 1;
}

// ------------------------------------------------------------ identification

const AnalyserIdentity& XCDriverDeviceGUTIL::identity() const {
    return kGutilIdentity;
}

// Reads with Modbus function 4, input registers. On success out holds exactly count values, so
// callers may index up to count - 1; on failure it keeps its former content, and the result must
// be tested first.
bool XCDriverDeviceGUTIL::readInputs(XCDriverConnection* line, int first, int count,
                                     std::vector<uint16_t>& out, int tries) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries))
        return false;
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint16_t>(t.getRegister(first + i));
    return true;
}

bool XCDriverDeviceGUTIL::identify(XCDriverConnection* line, bool presenceOnly) {
    std::vector<uint16_t> block;
    if (!readInputs(line, 1400, 2, block, 3))
        return false;
    // For a presence check any device that answers at 1400 is enough; its model is not compared.
    if (presenceOnly)
        return true;
    if (!readInputs(line, 1400, 2, block, 3))
        return false;
    // The model code spans two registers, high word first: 0x0001 and 0x0002 would make
    // 0x00010002.
    if ((static_cast<uint32_t>(block[0]) << 16 | block[1]) != kModelCode) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    std::vector<uint16_t> info;
    if (!readInputs(line, 1600, 10, info, 3))
        return false;
    if (info[6] != 1) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    const int outputs = info[2];
    // The table has four alarm outputs: a device reporting more keeps the
    // contact states of those four.
    const int fitted = outputs < 4 ? outputs : 4;
    // The contact states are gathered in a local array, so a read that fails halfway leaves the
    // members from the last identification untouched.
    int contacts[4] = {0, 0, 0, 0};
    for (int i = 0; i < fitted; ++i) {
        // Each output has its registers 10 apart, and the sixth one read is the contact state:
        // 11009 for the first output, 11019 for the second.
        if (!readInputs(line, 11004 + 10 * i, 6, block, 3))
            return false;
        contacts[i] = block[5];
    }
    // Both registers must answer, but the second read replaces the block, so the test below sees
    // register 11142 only.
    if (!readInputs(line, 1500, 1, block, 3) || !readInputs(line, 11142, 1, block, 3))
        return false;
    // A value other than 0 in 11142 is set to 0 with function 16, one register of two bytes. If
    // the device does not take it, the identification fails.
    if (block[0] != 0) {
        const uint8_t zero[2] = {0, 0};
        XCModBusTransaction t(40, 0);
        if (!writeRegistersWithRetry(t, line, stationNumber, 11142, 1, zero, 16, 3))
            return false;
    }
    // The window type is used for the log line only, yet a missing answer still fails the
    // identification.
    if (!readInputs(line, 10060, 2, block, 3))
        return false;
    const XCWString name = getName();
    logMessage(LogDebug, L"Lizo device as %ls. Window type detected: %ls", name.data(),
               block[1] != 0 ? L"Fixed" : L"Sliding");
    std::vector<uint16_t> quadrants;
    if (!readInputs(line, 11108, 1, quadrants, 3))
        return false;

    CSyncLock values(&driverMutex);
    // All line traffic is finished by this point, so the mutex is not held during slow reads. From
    // here on the members and the variables change together.
    if (!values.lock(0xFFFFFFFFu))
        return false;
    alarmCount = outputs;
    hasAlarms = false;
    for (int n = 1; n <= 4; ++n) {
        XCVSVariable* output = findVariableByCode(gutilCode(42, 0, 0, 0, 0, n));
        if (!output)
            continue;
        // With two outputs reported, variables 1 and 2 are enabled, 3 and 4 disabled. hasAlarms
        // becomes true only if a variable exists for one of the fitted outputs.
        output->setEnabled(n <= alarmCount);
        hasAlarms = hasAlarms || n <= alarmCount;
    }
    // Entries beyond the fitted outputs keep the value they had.
    for (int i = 0; i < fitted; ++i)
        alarmContactNC[i] = contacts[i];
    tariffCount = 2;
    fourQuadrants = quadrants[0] == 0;
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        // Family 42 is skipped because its variables were just set from the number of outputs; the
        // tariff test below would enable them all again.
        if (!it->second || !isStructuredCode(it->first) || variableCodeFamily(it->first) == 42)
            continue;
        // Bits 22-25 are compared with the number of tariffs: with two tariffs, a code holding 0,
        // 1 or 2 there is enabled and one holding 3 is disabled.
        it->second->setEnabled(static_cast<int>((it->first >> 22) & 0xFu) <= tariffCount);
    }
    // This has to come after the loop above, which goes by the tariff bits alone and could enable
    // RSTWIFI again.
    if (!wifiModule)
        if (XCVSVariable* wifi = findVariable(L"RSTWIFI"))
            if (isStructuredCode(wifi->getCode()) && variableCodeFamily(wifi->getCode()) == 52)
                wifi->setEnabled(false);
    if (hasAlarms)
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    else
        setSelectionFlagBits(0, 2, 4, 5, 6, 7, -1);
    return true;
}

// Unlike identify, this changes neither the status nor any member; it only tells a request whether
// the expected model is on the line.
int XCDriverDeviceGUTIL::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    std::vector<uint16_t> block;
    if (!readInputs(line, 1400, 2, block, 3))
        return REQUEST_NO_ANSWER;
    if ((static_cast<uint32_t>(block[0]) << 16 | block[1]) != kModelCode)
        return REQUEST_OTHER_DEVICE;
    // Register 1603 is tried once and serves the log only, so no answer here does not refuse the
    // request.
    if (readInputs(line, 1603, 1, block, 1) && block[0] == 4) {
        const XCWString name = getName();
        logMessage(LogDebug, L"Device '%ls' -> detected model 0x04!", name.data());
    }
    return REQUEST_DONE;
}

// ------------------------------------------------------------- poll cycle

const AnalyserReadStep* XCDriverDeviceGUTIL::readSteps(int& count) const {
    // The count must equal the size of kGutilSteps, since decodeStep indexes the table with the
    // step number.
    count = 41;
    return kGutilSteps;
}

// Both setDefaults and identify set two tariffs, so in practice the alarm step is the one that is
// left out, on a device without alarm outputs. The inputs step after it is read regardless.
bool XCDriverDeviceGUTIL::stepVisited(int step) const {
    switch (step) {
    case kGutilStepTariff1:
        return tariffCount > 0;
    case kGutilStepTariff2:
        return tariffCount > 1;
    case kGutilStepAlarms:
        return hasAlarms;
    default:
        return true;
    }
}

// The three phases lie 16 registers apart and the three-phase power group starts at base + 48. For
// the block at 4096, phase 2 has family 1 at 4112, family 4 at 4114 and its powers from 4116.
void XCDriverDeviceGUTIL::decodeMeasures(int kind, int base, const XCModBusTransaction& answer) {
    for (int p = 1; p <= 3; ++p) {
        sampleCode(gutilCode(1, kind, p), analyserU32(answer, base + 16 * (p - 1)) * 0.1);
        sampleCode(gutilCode(2, kind, p), analyserU32(answer, base + 62 + 2 * (p - 1)) * 0.1);
        sampleCode(gutilCode(4, kind, p), analyserU32(answer, base + 2 + 16 * (p - 1)) * 0.001);
    }
    static const int powers[4] = {7, 11, 12, 13};
    for (int i = 1; i <= 4; ++i) {
        const int group = i <= 3 ? base + 16 * (i - 1) + 4 : base + 48;
        const double active = analyserS32(answer, group) * 0.001;
        negativePowerSeen = active < 0.0 && !fourQuadrants;
        // The sign of the active power, not that of the ratio, picks the variant that gets the
        // ratio, and the other is set to 0. With -1.5 active and a ratio of 0.95, the code with
        // sign 1 gets 0.95 and the one with sign 0 gets 0.
        for (int q = 0; q < 2; ++q) {
            const double ratio = analyserS32(answer, group + 8 + 2 * q) * 0.01;
            sampleCode(gutilCode(14 + q, kind, i, 0), active >= 0.0 ? ratio : 0.0);
            sampleCode(gutilCode(14 + q, kind, i, 1), active < 0.0 ? ratio : 0.0);
        }
        for (int f = 0; f < 4; ++f) {
            const double value = analyserS32(answer, group + 2 * f) * 0.001;
            // Present values are stored at once. Maxima and minima are only collected, as a signed
            // extreme needs both blocks before it can be settled.
            if (kind == 1)
                setSignedValue(powers[f], kind, i, value);
            else
                collectSignedExtreme(powers[f], kind, i, value);
        }
    }
    sampleCode(gutilCode(6, kind, 4), analyserU32(answer, base + 60) * 0.01);
    sampleCode(gutilCode(4, kind, 5), analyserU32(answer, base + 68) * 0.001);
    // The minima block is the later of the two in the cycle, so the collected extremes are
    // resolved once it has been decoded.
    if (kind == 3)
        for (int family : powers)
            resolveExtremesOfFamily(family);
}

// A block has 42 registers: 20 for each sign and a last pair at 40. Energies come as a whole part
// and thousandths, so 12 and 345 give 12.345. Each pair is an unsigned 32-bit value, hence the
// stride of 4 per energy.
void XCDriverDeviceGUTIL::decodeEnergies(int tariff, int base, const XCModBusTransaction& answer) {
    for (int g = 0; g < 2; ++g) {
        const int b = base + 20 * g;
        static const int counters[4] = {20, 21, 22, 24};
        for (int c = 0; c < 4; ++c)
            feedCounterVariants(gutilCode(counters[c], 0, 4, g, tariff),
                                analyserU32(answer, b + 4 * c) + analyserU32(answer, b + 4 * c + 2) * 0.001);
        feedCounterVariants(gutilCode(31, 0, 0, g, tariff), analyserU32(answer, b + 16) * 0.1);
        feedCounterVariants(gutilCode(30, 0, 0, g, tariff), analyserU32(answer, b + 18) * 0.1);
    }
    // The pair at 40 exists once per tariff, so it is filed under sign 0 only.
    feedCounterVariants(gutilCode(29, 0, 0, 0, tariff), analyserU32(answer, base + 40));
}

void XCDriverDeviceGUTIL::decodeStep(int step, const XCModBusTransaction& answer) {
    // Values in the answer are addressed by the device's own register numbers, so the offsets
    // below are added to the step's address.
    const int base = kGutilSteps[step].address;
    // A maxima block without a maximum yet starts with 0x80000001, a
    // minima block without a minimum with 0x7FFFFFFF: nothing to decode.
    if ((step == 1 || step == 4 || step == 7 || step == 9) && analyserU32(answer, base) == 0x80000001u)
        return;
    if ((step == 2 || step == 5) && analyserU32(answer, base) == 0x7FFFFFFFu)
        return;
    if (step <= 2) {
        decodeMeasures(step + 1, base, answer);
    } else if (step <= 5) {
        // Steps 3 to 5 become kinds 1 to 3. The 12 registers are three pairs for family 3, then
        // three for family 5.
        for (int p = 1; p <= 3; ++p) {
            sampleCode(gutilCode(3, step - 2, p), analyserU32(answer, base + 2 * (p - 1)) * 0.1);
            sampleCode(gutilCode(5, step - 2, p), analyserU32(answer, base + 6 + 2 * (p - 1)) * 0.1);
        }
    } else if (step <= 9) {
        // Even steps (6 and 8) hold present values, odd ones (7 and 9) the device's maxima.
        const int kind = step % 2 == 0 ? 1 : 2;
        const size_t first = step <= 7 ? 0 : 6;
        const size_t last = step <= 7 ? 6 : kGutilDemandRowCount;
        for (size_t i = first; i < last; ++i) {
            const GutilDemandPlace& p = kGutilDemandPlaces[i];
            setSignedDemand(p.family, kind, p.phase, 0, analyserS32(answer, base + p.offset) * 0.001);
        }
    } else if (step <= 12) {
        // Steps 10 and 11 give tariffs 1 and 2; step 12 holds the totals, filed as tariff 0.
        decodeEnergies(step == 12 ? 0 : step - 9, base, answer);
    } else if (step < kGutilStepHarmonics) {
        // Three steps in a row belong to one phase. Step 17 gives (17 - 13) / 3 + 1 = 2 and 4 % 3
        // = 1: phase 2, tariff 1, read from 5216. The addresses do not rise with the steps, so the
        // tariff must come from the position, not the address.
        const int phase = (step - kGutilStepPhaseEnergies) / 3 + 1;
        const int tariff = (step - kGutilStepPhaseEnergies) % 3;
        for (int g = 0; g < 2; ++g) {
            const int c = base + 16 * g;
            feedCounterVariants(gutilCode(20, 0, phase, g, tariff),
                                analyserU32(answer, c) + analyserU32(answer, c + 2) * 0.001);
            feedCounterVariants(gutilCode(21, 0, phase, g, tariff),
                                analyserU32(answer, c + 4) + analyserU32(answer, c + 6) * 0.001);
        }
    } else if (step < kGutilStepAlarms) {
        // Each phase takes two steps, the fundamental and then the other orders. Step 31 has index
        // 9: current, phase (9 % 6) / 2 + 1 = 2, and being odd, orders 2 to 31 from 6826.
        const int index = step - kGutilStepHarmonics;
        const bool current = index >= 6;
        const int family = current ? 17 : 16;
        const int phase = (index % 6) / 2 + 1;
        if (index % 2 == 0) {
            sampleCode(gutilCode(family, 0, phase, 0, 0, 1),
                       analyserU32(answer, base) * (current ? 0.001 : 0.1));
        } else {
            // Order n sits at base + n - 2, so order 31 uses the last of the 30 registers.
            for (int n = 2; n <= 31; ++n)
                sampleCode(gutilCode(family, 0, phase, 0, 0, n), answer.getRegister(base + n - 2) * 0.1);
        }
    } else if (step == kGutilStepAlarms) {
        const int states = answer.getRegister(base);
        for (int n = 1; n <= 4; ++n) {
            const bool on = ((states >> (n - 1)) & 1) != 0;
            // The plain codes 0 to 3 carry the raw bit. The structured code below carries the
            // state after the contact type: with a nonzero contact entry the two are opposite, so
            // a bit of 0 counts as 1.
            sampleCode(static_cast<uint32_t>(n - 1), on ? 1.0 : 0.0);
            sampleCode(gutilCode(42, 0, 0, 0, 0, n), on != (alarmContactNC[n - 1] != 0) ? 1.0 : 0.0);
        }
    } else if (step == kGutilStepAlarms + 1) {
        const int inputs = answer.getRegister(base);
        for (int n = 1; n <= 2; ++n)
            sampleCode(gutilCode(41, 0, 0, 0, 0, n), ((inputs >> (n - 1)) & 1) != 0 ? 1.0 : 0.0);
    } else if (step == kGutilStepAlarms + 2) {
        sampleCode(gutilCode(54, 0, 0), analyserQuadrantOf(static_cast<unsigned>(answer.getRegister(base))));
    } else {
        // Steps 37 to 40 give 0 to 3: family 33 for both signs, then family 32 for both. Step 38
        // starts at 10024, so 1234 in register 10025 is tariff 2 with sign 1 and becomes 0.1234.
        const int ratio = step - (kGutilStepAlarms + 3);
        const int family = ratio < 2 ? 33 : 32;
        const int generated = ratio % 2;
        for (int t = 1; t <= 2; ++t)
            sampleCode(gutilCode(family, 0, 0, generated, t), answer.getRegister(base + t - 1) * 0.0001);
    }
}

bool XCDriverDeviceGUTIL::sendPendingCommands(XCDriverConnection* line) {
    static const AnalyserRecordResets resets = {kResetCoilMaxMin, kResetCoilDemand};
    return sendRecordResets(line, resets);
}

// The flag is cleared when it is reported, so status 130 speaks for the finished cycle alone. With
// four quadrants the flag is not raised.
int XCDriverDeviceGUTIL::completedCycleStatus() {
    const int status = negativePowerSeen ? 130 : STATUS_OK;
    negativePowerSeen = false;
    return status;
}

// ------------------------------------------------------------ forced writes

int XCDriverDeviceGUTIL::writeForcedValues(XCDriverConnection* line) {
    // Both tables are built on the first call and shared by all devices of this class, as they
    // hold nothing of a single device. The commands are built on each call, because their codes
    // come from this device's own variables.
    static const std::vector<AnalyserOutputCoil> outputs = gutilOutputsMake();
    static const std::vector<AnalyserForcedRegister> ratios = gutilRatiosMake();
    std::vector<AnalyserCommandCoil> commands;
    static const struct {
        const wchar_t* name;
        int coil;
        int second;
    } resets[] = {
        {L"RSTENERGY", 2164, 0}, {L"RSTMAXDEMAND", 2130, 0}, {L"RSTTIME", 2103, 2106}, {L"RSTWIFI", 4150, 0}};
    for (const auto& r : resets) {
        XCVSVariable* v = findVariable(r.name);
        // The name alone is not enough: a variable whose code is not of family 52 is left out, so
        // it cannot trigger a reset coil.
        if (v && isStructuredCode(v->getCode()) && variableCodeFamily(v->getCode()) == 52)
            commands.push_back({v->getCode(), r.coil, r.second});
    }
    return writeForcedRows(line, outputs.data(), outputs.size(), ratios.data(), ratios.size(),
                           commands.data(), commands.size())
               ? 0
               : -1;
}

int XCDriverDeviceGUTIL::writePendingValues(XCDriverConnection* line) {
    // writeForcedRows clears the pending-writes flag once every write was
    // taken.
    return writeForcedValues(line) == 0 ? 1 : 0;
}

// -------------------------------------------------------------- store tick

void XCDriverDeviceGUTIL::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    analyserCompactHeaderItems(items);
}

bool XCDriverDeviceGUTIL::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    const int family = variableCodeFamily(code);
    if (isStructuredCode(code) && family >= 34 && family <= 38) {
        // Bits 29 and 30 are cleared before the lookup, so demand codes that differ only there
        // share one peak. Other families are left to the base class.
        value = getDemandPeak(code & ~(3u << 29));
        return true;
    }
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

void XCDriverDeviceGUTIL::afterStoredPeriod() {
    askRecordResets(true);
}

int XCDriverDeviceGUTIL::backupCurrentStdFile() {
    // Without new data, or with storing switched off, nothing is copied and the result is 0.
    if (!storeEnabled || !newData)
        return 0;
    XCDateTime now;
    now.setToNowUtc();
    wchar_t path[1024];
    // The path starts empty, so one that getDataFilePath does not fill in fails the test below
    // instead of being read uninitialised.
    path[0] = 0;
    getDataFilePath(path, 1024, now, kStdKind);
    return path[0] && XCStdFile::backupFile(XCWString(path)) ? 1 : 0;
}

const AnalyserHistoryTable* XCDriverDeviceGUTIL::historyTable() const {
    // The spectra ARMVp and ARMAp gather the stored orders 2-31 of their
    // phase; the fundamental is not part of them.
    static const AnalyserHistoryTable table = {
        0,
        {},
        gutilCounterRowsMake(),
        {{gutilCode(18, 0, 1), gutilCode(16, 0, 1, 0, 0, 1), 31, 1u << 26, 1u << 9, 1u << 26},
         {gutilCode(19, 0, 1), gutilCode(17, 0, 1, 0, 0, 1), 31, 1u << 26, 1u << 9, 1u << 26}},
        kCounterLimit,
        {{kCounterLimit, 1.0}},
    };
    // The table is static and is built on the first call; the pointer stays valid after the call
    // and the caller must not free it.
    return &table;
}

uint32_t XCDriverDeviceGUTIL::mapVariableCode(uint32_t code) const {
    uint32_t mapped = 0;
    // The shared compact mapping is tried first, and mapped counts only when that call reports a
    // match; other codes go to the base class.
    return analyserCompactRecordCode(code, mapped) ? mapped : XCDriverDeviceAnalyser::mapVariableCode(code);
}

// -------------------------------------------------------------- unit set-up

void XCDriverDeviceGUTIL::applyUnits(const XmlNode* units) {
    applyUnitSetup(units);
}

// ------------------------------------------------------- speed and requests

int XCDriverDeviceGUTIL::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    return setCompactBaudRate(line, newStation, speedCode, 15);
}

int XCDriverDeviceGUTIL::writeCoilPair(XCDriverConnection* line, int first, int second) {
    // The second coil is written only after the first was taken. A failure of the first is
    // reported as no answer whatever its own code, while the second's result is passed on
    // unchanged.
    if (writeCoilCommand(line, first) != REQUEST_DONE)
        return REQUEST_NO_ANSWER;
    return writeCoilCommand(line, second);
}

int XCDriverDeviceGUTIL::setupStationFromSerial(XCDriverConnection*, XCHttpTaskProgress*, XmlDocument*) {
    return REQUEST_NO_ANSWER;
}

int XCDriverDeviceGUTIL::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    // The base class goes first, and its result stands unless it reports the type as unsupported.
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED)
        return base;
    // This type is handled before the identity check, so it does not need a line that is open or a
    // known model.
    if (type == 31)
        return setupStationFromSerial(line, progress, document);
    // Unknown types are refused here, before the identity check causes any traffic on the line.
    if (type != 1 && type != 2 && type != 4 && type != 14 && type != 57)
        return REQUEST_UNSUPPORTED;
    const int identityCheck = verifyIdentity(line);
    if (identityCheck != REQUEST_DONE)
        return identityCheck;
    switch (type) {
    case 1:
        return readSetup(line, progress, document);
    case 2:
        return writeSetup(line, progress, document);
    case 4:
        // This is the coil of RSTMAXDEMAND, and 2164 below that of RSTENERGY, but a request writes
        // them at once, without going through a forced variable.
        return writeCoilCommand(line, 2130);
    case 14:
        return writeCoilCommand(line, 2164);
    default:
        // Only type 57 gets here, thanks to the filter above. A type added to that filter without
        // its own case would end up writing this pair, which RSTTIME uses too.
        return writeCoilPair(line, 2103, 2106);
    }
}
