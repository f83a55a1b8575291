#include "drivers/regulators/XCDriverDeviceBOKOS.h"

#include <cstdlib>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/regulators/XCDriverVarsDeviceBOKOS.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/time/XCDateTime.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceBOKOS V;

// The poll cycle: function, first register, count, extreme block, waits
// for a pending maxima/minima reset.
const AnalyserReadStep kSteps[XCDriverDeviceBOKOS::kReadSteps] = {
    {4, 0, 54, 0, false},    {4, 54, 34, 0, false},   {4, 512, 108, 1, true},  {4, 620, 68, 1, true},
    {4, 1024, 32, 2, true},  {4, 2560, 2, 0, false},  {4, 2624, 2, 0, false},  {4, 2688, 2, 0, false},
    {4, 2816, 2, 0, false},  {4, 2880, 2, 0, false},  {4, 2944, 2, 0, false},  {4, 3072, 2, 0, false},
    {4, 3136, 2, 0, false},  {4, 3200, 2, 0, false},  {4, 2562, 31, 0, false}, {4, 2626, 31, 0, false},
    {4, 2690, 31, 0, false}, {4, 2818, 31, 0, false}, {4, 2882, 31, 0, false}, {4, 2946, 31, 0, false},
    {4, 3074, 31, 0, false}, {4, 3138, 31, 0, false}, {4, 3202, 31, 0, false}, {4, 1536, 12, 0, false},
    {4, 6144, 10, 0, false}, {4, 6160, 10, 0, false}, {4, 6176, 10, 0, false}, {4, 6192, 10, 0, false},
    {4, 6208, 10, 0, false}, {4, 6224, 10, 0, false}, {4, 6240, 10, 0, false}, {4, 6256, 10, 0, false},
    {4, 6272, 10, 0, false}, {4, 6288, 32, 0, false}, {4, 6336, 33, 0, false}, {4, 5936, 16, 0, false},
    {4, 5888, 8, 0, false},  {4, 5898, 16, 0, false}, {4, 6400, 4, 0, false},  {4, 6416, 4, 0, false},
    {4, 6432, 4, 0, false},  {4, 6448, 4, 0, false},  {4, 6464, 4, 0, false},  {4, 6480, 4, 0, false},
    {4, 6496, 4, 0, false},  {4, 6512, 4, 0, false},  {4, 6528, 4, 0, false},  {4, 6392, 1, 0, false},
    {4, 336, 16, 0, false},  {4, 848, 16, 0, false},  {4, 6560, 1, 0, false},  {4, 6568, 1, 0, false},
    {4, 8192, 32, 0, false}, {4, 8240, 96, 0, false}, {4, 6629, 1, 0, false},  {4, 6624, 4, 0, false}};

// The identity block: "474" in data bytes 4 to 6 (the low byte of 12337
// and both bytes of 12338).
const AnalyserIdentity kIdentity = {0, 0, 0, 0, 0, 12336, 20, 3, "474"};

const int kResetCoil = 12304;
const int kFirmwareRegister = 12304;
const int kVariantRegister = 12368;
const int kCapacitorCurrentRegister = 12688;
const int kLeakageCurrentRegister = 6576;
const int kAlarmSetup = 12800;
const int kLeakageAlarmSetup = 12944;
const int kLostCurrentAlarmSetup = 12960;
const int kClockRegister = 12448;
const int kClockTolerance = 300;

bool isValidFields(int year, int month, int day, int hour, int minute, int second) {
    static const int days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1] || hour > 23 || minute > 59 ||
        second > 59)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return !(month == 2 && day == 29 && !leap);
}

} // namespace

XCDriverDeviceBOKOS::XCDriverDeviceBOKOS()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceBOKOS()), variantCode(-1), firmwareVersion(0),
      capacitorCurrentMeasured(false), leakageCurrentMeasured(false), capacitorHarmonicsEnabled(false),
      alarmConfigs(), stepRequestLimitMs(30000) {
    sampleCode(V::kCodeAlarmRelay, 2.0);
}

XCDriverDeviceBOKOS::~XCDriverDeviceBOKOS() = default;

int XCDriverDeviceBOKOS::start() {
    XCDriverDeviceAnalyser::start();
    resetMaxMinPending = false;
    setSelectionFlagBits(0, 2, 4, 5, 6, 7, -1);
    return 1;
}

bool XCDriverDeviceBOKOS::resetVariable(VariableHandle handle) {
    if (!XCDriverDeviceAnalyser::resetVariable(handle))
        return false;
    resetMaxMinPending = true;
    return true;
}

const AnalyserIdentity& XCDriverDeviceBOKOS::identity() const {
    return kIdentity;
}

int XCDriverDeviceBOKOS::variantOf(int register12368, int firmwareVersion) {
    if (register12368 < 0 || register12368 > 89)
        return -1;
    const int code = register12368 / 10;
    return code == 5 && firmwareVersion >= 230 && firmwareVersion <= 239 ? 9 : code;
}

int XCDriverDeviceBOKOS::stepsOf(int variant) {
    if (variant < 0)
        return 0;
    static const int steps[3] = {16, 8, 14};
    return variant == 9 ? 14 : steps[variant % 3];
}

bool XCDriverDeviceBOKOS::readInputs(XCModBusTransaction& t, XCDriverConnection* line, int first, int count,
                                     int tries) {
    return readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries);
}

bool XCDriverDeviceBOKOS::identify(XCDriverConnection* line, bool presenceOnly) {
    bool isBokos = false;
    if (!readIdentityText(line, 1, isBokos))
        return false;
    if (presenceOnly)
        return true;
    if (!isBokos) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction t(40, 0);
    if (!readInputs(t, line, kFirmwareRegister, 1, 1))
        return false;
    firmwareVersion = t.getRegister(kFirmwareRegister);
    if (!readInputs(t, line, kVariantRegister, 1, 1))
        return false;
    variantCode = variantOf(t.getRegister(kVariantRegister), firmwareVersion);
    if (!applyVariant(line) || !syncClock(line))
        return false;
    setSelectionFlagBits(0, 2, 4, 5, 6, 7, -1);
    return true;
}

bool XCDriverDeviceBOKOS::applyVariant(XCDriverConnection* line) {
    const bool currents = isCurrentVariant(variantCode);
    bool measuredCapacitor = false, measuredLeakage = false;
    XCModBusTransaction t(40, 0);
    if (currents) {
        if (!readInputs(t, line, kCapacitorCurrentRegister, 1, 1))
            return false;
        measuredCapacitor = t.getRegister(kCapacitorCurrentRegister) == 0;
        if (!readInputs(t, line, kLeakageCurrentRegister, 1, 1))
            return false;
        measuredLeakage = t.getRegister(kLeakageCurrentRegister) == 0;
    }
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        capacitorCurrentMeasured = measuredCapacitor;
        leakageCurrentMeasured = measuredLeakage;
        // Steps the variant lacks.
        int firstAbsent = 17;
        bool stepValuesToo = false;
        switch (variantCode) {
        case 0:
        case 3:
        case 6: // the step variables are not read at all
            firstAbsent = 1;
            stepValuesToo = true;
            break;
        case 1:
        case 4:
        case 7:
            firstAbsent = 9;
            break;
        case 2:
        case 5:
        case 8:
            firstAbsent = 15;
            break;
        case 9:
            firstAbsent = 15;
            stepValuesToo = true;
            break;
        default:
            break;
        }
        for (int n = firstAbsent; n <= 16; ++n) {
            enableCode(V::kCodeStepState1 + n - 1, false);
            if (!stepValuesToo)
                continue;
            enableCode(V::kCodeStepTime1 + n - 1, false);
            for (uint32_t p = 0; p < 3; ++p)
                enableCode(V::kCodeStepCurrent1 + 3 * (n - 1) + p, false);
        }
        enableCode(V::kCodeSpecialCurrent, currents);
        enableCode(V::kCodeSpecialLeakage, currents);
        if (capacitorCurrentMeasured)
            capacitorHarmonicsEnabled = true;
        for (uint32_t code = V::kCodeARM1AC1; code <= V::kCodeLastHarmonic; ++code)
            enableCode(code, capacitorCurrentMeasured);
        for (uint32_t code = V::kCodeARMAC1; code <= V::kCodeLast; ++code)
            enableCode(code, capacitorCurrentMeasured);
        if (!capacitorCurrentMeasured) {
            for (uint32_t offset : {0u, V::kMaximaOffset}) {
                for (uint32_t p = 0; p < 3; ++p) {
                    enableCode(V::kCodeACI1 + p + offset, false);
                    enableCode(V::kCodeDACI1 + p + offset, false);
                }
                enableCode(V::kCodeANCI + offset, false);
            }
        }
        if (!leakageCurrentMeasured) {
            enableCode(V::kCodeAELI, false);
            enableCode(V::kCodeAELI + V::kMaximaOffset, false);
        }
        for (uint32_t i = 0; i < 9; ++i) {
            const uint32_t v = V::kCodeAlarmFirst + 3 * i;
            sampleCode(v, 1000.0);
            for (uint32_t k = 0; k < 3; ++k)
                enableCode(v + k, false);
        }
        for (uint32_t code = V::kCodeLeakageValue1; code <= V::kCodeLeakageRelay; ++code)
            enableCode(code, false);
        enableCode(V::kCodeLeakageOut, false);
        for (uint32_t code = V::kCodeLosticValue1; code <= V::kCodeLosticRelay; ++code)
            enableCode(code, false);
    }

    bool failed = false;
    for (int i = 0; i < 9; ++i) {
        if (i == 5 && !currents)
            continue; // the capacitor-current distortion alarm
        if (!readAlarmBlock(line, kAlarmSetup + 16 * i, alarmConfigs[i])) {
            failed = true;
            continue;
        }
        if (getAlarmConfig(i).output != 0) {
            CSyncLock values(&driverMutex);
            if (lockOrReport(values, L"variable"))
                for (uint32_t k = 0; k < 3; ++k)
                    enableCode(V::kCodeAlarmFirst + 3 * i + k, true);
        }
    }
    const int steps = stepsOf(variantCode);
    if (currents) {
        if (!readAlarmBlock(line, kLeakageAlarmSetup, alarmConfigs[9])) {
            failed = true;
        } else if (getAlarmConfig(9).output != 0) {
            CSyncLock values(&driverMutex);
            if (lockOrReport(values, L"variable")) {
                for (int n = 1; n <= steps; ++n) {
                    enableCode(V::kCodeLeakageValue1 + n - 1, true);
                    enableCode(V::kCodeLeakageShut1 + n - 1, true);
                }
                enableCode(V::kCodeLeakageOut, true);
                enableCode(V::kCodeLeakageRelay, true);
            }
        }
    }
    if (!readAlarmBlock(line, kLostCurrentAlarmSetup, alarmConfigs[10])) {
        failed = true;
    } else if (getAlarmConfig(10).output != 0) {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable")) {
            for (int n = 1; n <= steps; ++n) {
                enableCode(V::kCodeLosticValue1 + n - 1, true);
                enableCode(V::kCodeLosticShut1 + n - 1, true);
            }
            enableCode(V::kCodeLosticRelay, true);
        }
    }
    return !failed;
}

bool XCDriverDeviceBOKOS::readAlarmBlock(XCDriverConnection* line, int address, CAlarmCfg& cfg) {
    XCModBusTransaction t(40, 0);
    if (!readInputs(t, line, address, 10, 1))
        return false;
    // Under the driver lock: the set-up writer updates the same entries.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    cfg.read = true;
    cfg.max = analyserU32(t, address);
    cfg.min = analyserU32(t, address + 2);
    cfg.delay = analyserU32(t, address + 4);
    cfg.output = analyserU32(t, address + 6);
    cfg.relay = analyserU32(t, address + 8);
    return true;
}

bool XCDriverDeviceBOKOS::syncClock(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    if (!readInputs(t, line, kClockRegister, 6, 1))
        return false;
    int f[6];
    for (int i = 0; i < 6; ++i)
        f[i] = t.getRegister(kClockRegister + i);
    XCDateTime now;
    now.setToNowLocal();
    bool off = true;
    if (isValidFields(f[2], f[1], f[0], f[3], f[4], f[5])) {
        XCDateTime device;
        device.set(f[2], f[1], f[0], f[3], f[4], f[5], 0, 0);
        if (device.isValid()) {
            const long long gap = static_cast<long long>(now.toUnixSeconds()) - device.toUnixSeconds();
            off = std::llabs(gap) > kClockTolerance;
        }
    }
    return !off || writeClock(line, 1);
}

const AnalyserReadStep* XCDriverDeviceBOKOS::readSteps(int& count) const {
    count = kReadSteps;
    return kSteps;
}

bool XCDriverDeviceBOKOS::stepVisited(int step) const {
    const bool currents = isCurrentVariant(variantCode);
    if ((step >= 11 && step <= 13) || (step >= 20 && step <= 22))
        return capacitorHarmonicsEnabled;
    if (step == 29 || step == 33 || step >= 48)
        return currents && (step < 52 || step > 53 || variantCode == 9);
    return true;
}

bool XCDriverDeviceBOKOS::sendPendingCommands(XCDriverConnection* line) {
    if (!resetMaxMinPending)
        return true;
    // Function 15, coil 12304, one coil, one byte, ON.
    const uint8_t pdu[6] = {kResetCoil >> 8, kResetCoil & 0xFF, 0x00, 0x01, 0x01, 0x01};
    XCModBusTransaction t(40, 0);
    if (!line || !t.buildRawPdu(stationNumber, 15, pdu, 6, 8))
        return false;
    line->execute(&t, true);
    if (t.getStatus() != XCDeviceTransaction::OK)
        return false;
    newData = false;
    errorCount = 0;
    resetMaxMinPending = false;
    return true;
}

bool XCDriverDeviceBOKOS::snapshotValue(XCVSVariable* variable, double& value) {
    XCDriverDeviceAnalyser::snapshotValue(variable, value);
    const uint32_t code = variable->getCode();
    if (code >= V::kCodeStepTime1 && code < V::kCodeStepTime1 + 16)
        value *= 3600.0;
    return true;
}

void XCDriverDeviceBOKOS::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
}

const AnalyserHistoryTable* XCDriverDeviceBOKOS::historyTable() const {
    // AE, IE, CE, NAE, NIE, NCE (168-173) with their beginning (+ 6) and
    // end (+ 12) readings; the spectra ARMVp, ARMAp and ARMACp of the
    // stored orders, each family placed by its order-1 code of phase 1.
    static const AnalyserHistoryTable table = {
        0,
        {},
        {{168, 174, 180},
         {169, 175, 181},
         {170, 176, 182},
         {171, 177, 183},
         {172, 178, 184},
         {173, 179, 185}},
        {{661, V::kCodeARM1V1, 31}, {664, V::kCodeARM1A1, 31}, {V::kCodeARMAC1, V::kCodeARM1AC1, 31}},
        999999999.0,
    };
    return &table;
}

double XCDriverDeviceBOKOS::storedValueFactor(uint32_t code) const {
    return code >= V::kCodeStepTime1 && code < V::kCodeStepTime1 + 16 ? 1.0 / 3600.0 : 1.0;
}

double XCDriverDeviceBOKOS::codeValue(uint32_t code) {
    double value = 0.0;
    if (XCVSVariable* v = findVariableByCode(code))
        v->getValueDouble(value);
    return value;
}

void XCDriverDeviceBOKOS::feedSigned(uint32_t index, uint32_t kind, int32_t active, int32_t inductive,
                                     int32_t capacitive, int32_t apparent, int32_t factor, int32_t cosine) {
    // Codes of the consumed side; the exported side is 24 codes on.
    const uint32_t va = 12 + index + kind, ap = 16 + index + kind, cp = 20 + index + kind,
                   ip = 24 + index + kind, pf = 28 + index + kind, cos = 32 + index + kind;
    const bool exported = active < 0;
    const uint32_t live = exported ? 24 : 0, zero = exported ? 0 : 24;
    const double sign = exported ? -0.1 : 0.1;
    for (uint32_t code : {va, ap, cp, ip, pf, cos})
        sampleCode(code + zero, 0.0);
    sampleCode(ap + live, active * sign);
    sampleCode(va + live, apparent * sign);
    sampleCode(cp + live, capacitive * 0.1);
    sampleCode(ip + live, inductive * 0.1);
    sampleCode(pf + live, factor * 0.001);
    sampleCode(cos + live, cosine * 0.001);
}

void XCDriverDeviceBOKOS::decodePhases(const XCModBusTransaction& a, int base, int factor, uint32_t kind) {
    for (uint32_t p = 0; p < 3; ++p) {
        auto reg = [&](int q) { return base + factor * (18 * static_cast<int>(p) + q); };
        sampleCode(p + kind, analyserU32(a, reg(0)) * 0.01);
        sampleCode(4 + p + kind, analyserU32(a, reg(2)) * 0.01);
        sampleCode(V::kCodeAI1 + p + kind, analyserU32(a, reg(4)) * 0.1);
        feedSigned(p, kind, analyserS32(a, reg(6)), analyserS32(a, reg(8)), analyserS32(a, reg(10)),
                   analyserS32(a, reg(12)), analyserS32(a, reg(14)), analyserS32(a, reg(16)));
    }
}

void XCDriverDeviceBOKOS::decodeTotals(const XCModBusTransaction& a, int base, int factor, uint32_t kind) {
    auto reg = [&](int q) { return base + factor * q; };
    sampleCode(V::kCodeHZI + kind, analyserU32(a, reg(0)) * 0.01);
    sampleCode(V::kCodeANI + kind, analyserU32(a, reg(2)) * 0.1);
    sampleCode(3 + kind, analyserU32(a, reg(4)) * 0.01);
    sampleCode(7 + kind, analyserU32(a, reg(6)) * 0.01);
    sampleCode(11 + kind, analyserU32(a, reg(8)) * 0.1);
    feedSigned(3, kind, analyserS32(a, reg(10)), analyserS32(a, reg(12)), analyserS32(a, reg(14)),
               analyserS32(a, reg(16)), analyserS32(a, reg(18)), analyserS32(a, reg(20)));
    for (uint32_t p = 0; p < 3; ++p) {
        sampleCode(60 + p + kind, analyserU32(a, reg(22 + 2 * static_cast<int>(p))) * 0.1);
        // No current on the phase: no current distortion, whatever is read.
        const bool noCurrent = codeValue(V::kCodeAI1 + p + kind) == 0.0;
        sampleCode(V::kCodeDAI1 + p + kind,
                   noCurrent ? 0.0 : analyserU32(a, reg(28 + 2 * static_cast<int>(p))) * 0.1);
    }
}

void XCDriverDeviceBOKOS::decodeAlarm(int i, const XCModBusTransaction& a, int base) {
    const uint32_t v = V::kCodeAlarmFirst + 3 * static_cast<uint32_t>(i);
    const uint32_t first = analyserU32(a, base), second = analyserU32(a, base + 2);
    const uint32_t out = analyserU32(a, base + 6), relay = analyserU32(a, base + 8);
    const double scale = i == 2 || i == 4 ? 0.1 : i == 7 ? 0.01 : 1.0;
    if (out == 2) {
        double value;
        if (first == second)
            value = static_cast<int32_t>(first);
        else if (first == 1000)
            value = static_cast<int32_t>(second);
        else if (i == 7)
            value = static_cast<int32_t>(first);
        else
            value = first;
        sampleCode(v, value * scale);
    }
    sampleCode(v + 1, out);
    sampleCode(v + 2, relay);
}

void XCDriverDeviceBOKOS::decodeStepAlarms(const XCModBusTransaction& a, int base, uint32_t value,
                                           uint32_t shut) {
    for (int n = 0; n < 16; ++n) {
        const int first = a.getRegister(base + n), second = a.getRegister(base + 16 + n);
        double v = 0.0, s = 0.0;
        if (first == 2 || second == 2) {
            v = 2.0;
            s = first == 2 ? 1.0 : 2.0;
        } else if (first == 1 && second == 1) {
            v = 1.0;
        }
        sampleCode(value + n, v);
        sampleCode(shut + n, s);
    }
}

void XCDriverDeviceBOKOS::decodeAlarmDate(int i, const XCModBusTransaction& a, int base) {
    const uint32_t first = analyserU32(a, base), second = analyserU32(a, base + 2);
    if (first == 1000 && second == 1000)
        return;
    const uint32_t z = first == 1000 ? second : first;
    const int year = 2000 + static_cast<int>(z >> 26), month = (z >> 22) & 0xF, day = (z >> 17) & 0x1F,
              hour = (z >> 12) & 0x1F, minute = (z >> 6) & 0x3F, second_ = z & 0x3F;
    XCDateTime when;
    if (isValidFields(year, month, day, hour, minute, second_)) {
        XCDateTime local;
        local.set(year, month, day, hour, minute, second_, 0, 0);
        when = XCDateTime::localToUtc(local);
    }
    if (!when.isValid())
        when.setToNowUtc();
    sampleCode(V::kCodeAlarmDate1 + static_cast<uint32_t>(i), static_cast<double>(when.toUnixSeconds()));
}

void XCDriverDeviceBOKOS::decodeCurrents(const XCModBusTransaction& a, int base, uint32_t kind) {
    if (capacitorCurrentMeasured) {
        for (uint32_t p = 0; p < 3; ++p) {
            sampleCode(V::kCodeACI1 + p + kind, analyserU32(a, base + 2 * static_cast<int>(p)) * 0.1);
            sampleCode(V::kCodeDACI1 + p + kind, analyserU32(a, base + 10 + 2 * static_cast<int>(p)) * 0.1);
        }
        sampleCode(V::kCodeANCI + kind, analyserU32(a, base + 6) * 0.1);
    }
    if (leakageCurrentMeasured)
        sampleCode(V::kCodeAELI + kind, analyserU32(a, base + 8) * 0.1);
}

void XCDriverDeviceBOKOS::decodeStep(int step, const XCModBusTransaction& a) {
    const int base = kSteps[step].address;
    if (step == 0 || step == 2) {
        decodePhases(a, base, step == 0 ? 1 : 2, step == 0 ? 0 : V::kMaximaOffset);
    } else if (step == 1 || step == 3) {
        decodeTotals(a, base, step == 1 ? 1 : 2, step == 1 ? 0 : V::kMaximaOffset);
    } else if (step == 4) {
        for (uint32_t p = 0; p < 4; ++p) {
            sampleCode(V::kCodePFMN1 + p, analyserU32(a, base + 8 * static_cast<int>(p)) * 0.001);
            sampleCode(V::kCodeCOSMN1 + p, analyserU32(a, base + 4 + 8 * static_cast<int>(p)) * 0.001);
        }
    } else if (step >= 5 && step <= 13) {
        static const uint32_t fundamentals[3] = {V::kCodeARM1V1, V::kCodeARM1A1, V::kCodeARM1AC1};
        const int family = (step - 5) / 3;
        sampleCode(fundamentals[family] + (step - 5) % 3, analyserU32(a, base) * (family == 0 ? 0.01 : 0.1));
    } else if (step >= 14 && step <= 22) {
        static const uint32_t orders[3] = {V::kCodeARM2V1, V::kCodeARM2A1, V::kCodeARM2AC1};
        const uint32_t first = orders[(step - 14) / 3] + static_cast<uint32_t>((step - 14) % 3);
        for (int k = 0; k < 31; ++k)
            sampleCode(first + 3 * static_cast<uint32_t>(k), a.getRegister(base + k) * 0.1);
    } else if (step == 23) {
        for (uint32_t k = 0; k < 6; ++k)
            sampleCode(V::kCodeAE + k, analyserU32(a, base + 2 * static_cast<int>(k)));
    } else if (step >= 24 && step <= 32) {
        decodeAlarm(step - 24, a, base);
    } else if (step == 33) {
        decodeStepAlarms(a, base, V::kCodeLeakageValue1, V::kCodeLeakageShut1);
    } else if (step == 34) {
        decodeStepAlarms(a, base, V::kCodeLosticValue1, V::kCodeLosticShut1);
        sampleCode(V::kCodeLosticRelay, a.getRegister(6368) == 1 ? 1.0 : 0.0);
    } else if (step == 35) {
        for (uint32_t n = 0; n < 16; ++n)
            sampleCode(V::kCodeStepState1 + n, a.getRegister(base + static_cast<int>(n)));
    } else if (step == 36 || step == 37) {
        const int stride = step == 36 ? 2 : 4;
        for (uint32_t p = 0; p < 4; ++p)
            sampleCode(V::kCodeACPI1 + p + (step == 36 ? 0 : V::kMaximaOffset),
                       analyserU32(a, base + stride * static_cast<int>(p)) * 0.1);
    } else if (step >= 38 && step <= 46) {
        decodeAlarmDate(step - 38, a, base);
    } else if (step == 47) {
        sampleCode(V::kCodeAlarmRelay, a.getRegister(base));
    } else if (step == 48 || step == 49) {
        decodeCurrents(a, base, step == 48 ? 0 : V::kMaximaOffset);
    } else if (step == 50 || step == 51) {
        sampleCode(step == 50 ? V::kCodeSpecialCurrent : V::kCodeSpecialLeakage, a.getRegister(base));
    } else if (step == 52) {
        // The device counts whole hours; they are shown as hours.
        for (uint32_t n = 0; n < 16; ++n)
            sampleCode(V::kCodeStepTime1 + n, analyserU32(a, base + 2 * static_cast<int>(n)));
    } else if (step == 53) {
        for (uint32_t n = 0; n < 16; ++n)
            for (uint32_t p = 0; p < 3; ++p)
                sampleCode(V::kCodeStepCurrent1 + 3 * n + p,
                           analyserU32(a, base + 6 * static_cast<int>(n) + 2 * static_cast<int>(p)) * 0.1);
    } else if (step == 54) {
        sampleCode(V::kCodeLeakageLiteral, a.getRegister(base));
    } else if (step == 55) {
        const uint32_t v = analyserU32(a, base);
        if (v == 0 || v == 1)
            sampleCode(V::kCodeLeakageOut, v);
        else if (v == 2)
            sampleCode(V::kCodeLeakageOut, codeValue(V::kCodeLeakageLiteral) != 0.0 ? 3.0 : 2.0);
        sampleCode(V::kCodeLeakageRelay, analyserU32(a, base + 2) == 1 ? 1.0 : 0.0);
    }
}
