/*
 * Drives one model of panel analyser over Modbus: it decodes the polled registers into variables,
 * passes forced values and resets to the device, and reads or writes its set-up as XML. The driver
 * first has to identify the device, because the quadrant mode, firmware version, output mode and
 * demand quantity found there decide which variables are enabled and how they are formatted. The
 * poll steps then run in table order, as some blocks take the sign of active power from the block
 * before. Variable set-up and forced values change under driverMutex, and a written set-up raises
 * identifyFirst so that identification runs again.
 */
#include "drivers/panel_analysers/XCDriverDeviceMunin.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceMunin.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/Rounding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceMunin MuninVars;

// The poll cycle: instantaneous values (0), demand and energies (1), the
// energies of the negative direction (2), the maxima (3 and 4, from
// register 50), the minima (4 from register 68, and 5) and the digital
// output (6). Steps 3 to 5 carry "no extreme yet" markers.
const AnalyserReadStep kMuninSteps[] = {
    {4, 0, 16, 0, true},  {4, 16, 16, 0, false}, {4, 32, 16, 0, false}, {4, 48, 16, 1, true},
    {4, 64, 16, 2, true}, {4, 80, 4, 2, true},   {4, 2020, 1, 0, true},
};

// Only the serial code matters; the range is that of serial / 100000 = 8010.
const AnalyserIdentity kMuninIdentity = {10000, 801000000u, 801099999u, 0, 0};

// The 21 variables of the negative direction of active power.
const uint32_t kMuninNegativeCodes[] = {3,  5,  7,  9,  11, 15, 17, 19, 21, 23, 27,
                                        29, 31, 33, 35, 41, 42, 43, 47, 48, 49};

// The longest path through readSetup and through writeSetup counts 12 steps, so progress ends at
// 12 * 7.69 = 92.3 percent at most; these functions do not report 100 themselves.
const double kMuninProgressStep = 100.0 / 13.0;

void muninProgress(XCHttpTaskProgress* progress, int step) {
    if (progress)
        progress->setPercentDone(step * kMuninProgressStep);
}

// Lists only the codes whose unit group is fixed. The maximum demand, which may be a current or a
// power, and the negative energies, which may be disabled, are left out here and added by
// conditionalUnitCodes.
std::vector<AnalyserUnitEntry> muninUnitTable() {
    return {
        {L"V", false, {MuninVars::kCodeVI}, {}},
        {L"A", false, {MuninVars::kCodeAI}, {}},
        {L"AP-VA",
         false,
         {MuninVars::kCodeVAI, MuninVars::kCodeAPI, MuninVars::kCodeNVAI, MuninVars::kCodeNAPI},
         {}},
        {L"CP-IP",
         false,
         {MuninVars::kCodeIPI, MuninVars::kCodeCPI, MuninVars::kCodeNIPI, MuninVars::kCodeNCPI},
         {}},
        {L"PF", true, {MuninVars::kCodePFI, MuninVars::kCodeNPFI}, {}},
        {L"AE", false, {}, {MuninVars::kCodeAE, MuninVars::kCodePAE}},
        {L"RE",
         false,
         {},
         {MuninVars::kCodeIE, MuninVars::kCodeCE, MuninVars::kCodePIE, MuninVars::kCodePCE}},
    };
}

// A number of a set-up document: an absent or empty element gives the
// default; otherwise the text must be a decimal integer (optional sign)
// within [minimum, maximum].
bool muninSetupNumber(const XmlNode* node, const wchar_t* path, long defaultValue, long minimum, long maximum,
                      long& out) {
    XCString text;
    node->getChildTextUtf8(text, path, "");
    const char* begin = text.data();
    while (*begin == ' ')
        ++begin;
    // Text made only of spaces counts as empty too. The default is returned without a range check,
    // so each table row must hold a default its register can take.
    if (!*begin) {
        out = defaultValue;
        return true;
    }
    // A digit must follow the optional sign at once, so "-" and "+ 5" are refused. A leading tab
    // is refused here as well, although strtol itself would skip it.
    const char* digits = begin + ((*begin == '-' || *begin == '+') ? 1 : 0);
    if (*digits < '0' || *digits > '9')
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    // Spaces after the number are accepted, and anything else makes the text invalid: "15 " gives
    // 15, "15x" is refused.
    while (end && *end == ' ')
        ++end;
    if (errno != 0 || !end || *end || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

// One register of the set-up: its element, register, default and range.
struct MuninSetupRegister {
    const wchar_t* parent;
    const wchar_t* element;
    int address;
    long defaultValue;
    // Both limits are inclusive. They are given as the signed or unsigned number of the document,
    // before it is reduced to the 16 bits of the register.
    long minimum;
    long maximum;
};

const MuninSetupRegister kMuninDemandPeriod[] = {{L"maxDemand", L"varCode", 1002, 2, 0, 65535},
                                                 {L"maxDemand", L"period", 1003, 15, 0, 65535}};
const MuninSetupRegister kMuninPulseCode = {L"pulses", L"varCode", 1006, 10, 0, 65535};
const MuninSetupRegister kMuninPulseWidth = {L"pulses", L"width", 1007, 400, 0, 65535};
const MuninSetupRegister kMuninPulseRatio = {L"pulses", L"ratio", 1008, 100, 0, 65535};
// The alarm limits are signed 16-bit numbers.
const MuninSetupRegister kMuninAlarm[] = {{L"alarm", L"varCode", 1009, 1, 0, 65535},
                                          {L"alarm", L"max", 1010, 10, -32768, 32767},
                                          {L"alarm", L"min", 1011, 10, -32768, 32767},
                                          {L"alarm", L"delayOff", 1012, 0, 0, 65535}};

// writeSetup checks the numbers through this list and later finds each one by the address of its
// entry. A register added to the set-up must be listed here, otherwise it is not checked and the
// lookup gives 0.
const MuninSetupRegister* const kMuninAllNumbers[] = {
    &kMuninDemandPeriod[0], &kMuninDemandPeriod[1], &kMuninPulseCode, &kMuninPulseWidth, &kMuninPulseRatio,
    &kMuninAlarm[0],        &kMuninAlarm[1],        &kMuninAlarm[2],  &kMuninAlarm[3]};

} // namespace

XCDriverDevice* createDriverDeviceMunin() {
    return new XCDriverDeviceMunin();
}

// The start value 11 is the one applyMaxDemandQuantity sets for a current, so stored headers have
// a defined quantity before identification. The two powers start at zero, which counts as the
// positive direction until steps 3 and 4 have been decoded.
XCDriverDeviceMunin::XCDriverDeviceMunin()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceMunin()), mdQuantityCode(11), maxActivePower(0.0),
      minActivePower(0.0) {}

XCDriverDeviceMunin::~XCDriverDeviceMunin() {}

// The result of the base start is not used and 1 is returned in every case. Resets requested
// before the start are dropped, so they do not reach the device on the first poll.
int XCDriverDeviceMunin::start() {
    XCDriverDeviceAnalyser::start();
    resetMaxMinPending = false;
    resetMaxDemandPending = false;
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, -1);
    return 1;
}

// Only notes the request; sendPendingCommands sends it later. One flag serves all variables, so
// resetting several of them before the next send still gives a single command. The two
// maximum-demand codes do not raise it, since that command is not the one for the demand.
bool XCDriverDeviceMunin::resetVariable(VariableHandle handle) {
    if (!XCDriverDevice::resetVariable(handle))
        return false;
    const uint32_t code = handleCode(handle);
    if (code != MuninVars::kCodeMDI && code != MuninVars::kCodeMDMX)
        resetMaxMinPending = true;
    return true;
}

bool XCDriverDeviceMunin::forceVariable(XCVSVariable* variable, const XCValue& value) {
    if (variable && variable->getCode() == MuninVars::kCodeRPE) {
        // RPE reaches the device's command register, where other numbers
        // are other commands (8 resets the maximum demand): only the
        // commands its enumeration offers are taken.
        VariableInfo info;
        // Compared as a double, so 1.5 is refused rather than cut to command 1. When the variable
        // table or its range information is missing, no value is offered and the request is
        // refused too.
        const double number = value.getDouble();
        bool offered = false;
        if (getVariables() && getVariables()->getVariableInfoWithRange(MuninVars::kCodeRPE, info))
            for (int32_t allowed : info.enumValues)
                offered = offered || number == static_cast<double>(allowed);
        if (!offered) {
            logMessage(LogAlert, L"Variable '%ls' does not take this value (won't be changed)!",
                       variable->getName().data());
            return false;
        }
    }
    return XCDriverDeviceAnalyser::forceVariable(variable, value);
}

// ------------------------------------------------------------ identification

bool XCDriverDeviceMunin::readInputRegister(XCDriverConnection* line, int address, uint16_t& value) {
    // Fetches one register with Modbus function 4. On failure the caller's value stays as it was,
    // so a result may be used only after true.
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, address, 1, 4, 3))
        return false;
    value = static_cast<uint16_t>(t.getRegister(address));
    return true;
}

// The code is the serial number without its last five digits: 801012345 / 100000 = 8010. It is set
// only with REQUEST_DONE; an unusable line and a silent device give different results, which
// verifyIdentity passes on to the requester.
int XCDriverDeviceMunin::readSerialCode(XCDriverConnection* line, uint32_t& code) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    uint32_t serial = 0;
    if (!readSerialNumber(line, kMuninIdentity.serialAddress, serial, 3))
        return REQUEST_NO_ANSWER;
    code = serial / 100000u;
    return REQUEST_DONE;
}

// Gives the version as a number that callers compare. A device that does not answer at register
// 9000 counts as 10.0, which means no digital output in identify and a pulse ratio register in the
// set-up.
double XCDriverDeviceMunin::readFirmwareVersion(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 9000, 1, 3, 3))
        return 10.0;
    const int version = t.getRegister(9000);
    if (version != 13)
        return version;
    // The register holds 13 for two variants, told apart by whether the output register 2020
    // answers: 13.1 if it does, 13.0 if not. Callers compare with the same literal 13.1, so the
    // comparison is exact.
    uint16_t output = 0;
    return readInputRegister(line, 2020, output) ? 13.1 : 13.0;
}

const AnalyserIdentity& XCDriverDeviceMunin::identity() const {
    return kMuninIdentity;
}

// Called before every set-up or command request of this class, so that a different model at the
// same station is neither read as this one nor written to.
int XCDriverDeviceMunin::verifyIdentity(XCDriverConnection* line) {
    uint32_t code = 0;
    const int result = readSerialCode(line, code);
    if (result != REQUEST_DONE)
        return result;
    return code == kSerialCode ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

// Called with driverMutex held, because it changes variables that other threads may be reading.
void XCDriverDeviceMunin::enableNegativeVariables(bool enabled) {
    for (uint32_t code : kMuninNegativeCodes)
        enableCode(code, enabled);
}

// Device code 3 selects active power and every other code selects current. Call it with
// driverMutex held, as identify and writeSetup do. The header value mdQuantityCode becomes 18 or
// 11 accordingly, and it changes even if the source variable is missing.
void XCDriverDeviceMunin::applyMaxDemandQuantity(unsigned deviceCode) {
    const bool power = deviceCode == 3;
    mdQuantityCode = power ? 18 : 11;
    XCVSVariable* source = findVariableByCode(power ? MuninVars::kCodeAPI : MuninVars::kCodeAI);
    if (!source)
        return;
    for (uint32_t code :
         {static_cast<uint32_t>(MuninVars::kCodeMDI), static_cast<uint32_t>(MuninVars::kCodeMDMX)}) {
        XCVSVariable* v = findVariableByCode(code);
        if (!v)
            continue;
        // The demand takes over the unit and both formats of the quantity it measures.
        // conditionalUnitCodes later looks at this unit to decide which group the demand belongs
        // to.
        v->setUnits(source->getUnits());
        v->setValueFormat(source->getUnitsFactor(), source->getDecimals());
        v->setDisplayFormat(source->getDisplayUnitsFactor(), source->getDisplayDecimals());
    }
}

// All registers are read before the first variable is touched, so a lost answer returns false and
// leaves the variables as they were. The slow bus traffic also stays outside the mutex this way.
bool XCDriverDeviceMunin::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t code = 0;
    if (readSerialCode(line, code) != REQUEST_DONE)
        return false;
    // A presence check is satisfied by any device that returns a serial number; the model is
    // compared only in a full identification.
    if (presenceOnly)
        return true;
    if (code != kSerialCode) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    uint16_t quadrants = 0;
    if (!readInputRegister(line, 1004, quadrants))
        return false;
    const double version = readFirmwareVersion(line);
    uint16_t outputMode = 0;
    // The output mode is asked for only from 13.1 on. Below that it stays 0 and is not used,
    // because the flags chosen further down do not depend on it.
    if (version >= 13.1 && !readInputRegister(line, 1005, outputMode))
        return false;
    uint16_t demandQuantity = 0;
    if (!readInputRegister(line, 1002, demandQuantity))
        return false;

    // Everything read: the variables change in one step, under the mutex
    // that readers of the table take.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    enableNegativeVariables(quadrants != 0);
    XCVSVariable* output = findVariableByCode(MuninVars::kCodeDO);
    if (output) {
        // Three cases: below 13.0 the output variable is disabled; at 13.0 it is enabled without
        // flag 4 being set here; from 13.1 flag 4 is set, which stepVisited requires before it
        // lets step 6 read register 2020.
        if (version < 13.0) {
            output->setEnabled(false);
        } else {
            output->setEnabled(true);
            if (version >= 13.1) {
                // Forceable only while the output is in manual mode.
                if (outputMode > 1)
                    output->setFlagBits(2, 4, 3, -1);
                else
                    output->setFlagBits(2, 4, -1);
            } else {
                output->setFlagBits(3, -1);
            }
        }
    }
    applyMaxDemandQuantity(demandQuantity);
    values.unlock();
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, -1);
    return true;
}

// The four codes 11 to 14 stand for the values 0 to 3 of register 1001; setDeviceBaudRate
// subtracts 11, so the two must change together.
bool XCDriverDeviceMunin::isBaudRateSupported(int speedCode) const {
    return speedCode >= 11 && speedCode <= 14;
}

// Speed code 0 keeps the present speed and a station of 0 or less keeps the present station.
// Returns 1 when the settings were written or nothing had to change, and 0 when a value is refused
// or a needed read or write fails.
int XCDriverDeviceMunin::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    int index = -1;
    if (speedCode != 0) {
        if (!isBaudRateSupported(speedCode))
            return 0;
        index = speedCode - 11;
    }
    uint16_t current = 0;
    if (!readInputRegister(line, 1001, current))
        return 0;
    // Without a requested speed the device's own setting is written back, which lets a change of
    // station alone go through the same two writes.
    if (index < 0)
        index = current;
    // Nothing would change, so the device is left alone. For example, code 13 gives index 2, and
    // if register 1001 already holds 2 and no new station is given, the call ends here.
    if (newStation <= 0 && index == current)
        return 1;
    if (newStation > 255)
        return 0;
    // Codes 11 to 14 give at most 3, so a larger index can only have come from the device's own
    // register. It is replaced by 2, the value of speed code 13.
    if (index > 3)
        index = 2;
    const int station = newStation > 0 ? newStation : stationNumber;
    if (!writeRegisterWithRetry(line, stationNumber, 1000, static_cast<uint16_t>(station & 0xFF), 6, 3))
        return 0;
    // Still addressed to the present station, although register 1000 already holds the new one.
    if (!writeRegisterWithRetry(line, stationNumber, 1001, static_cast<uint16_t>(index), 6, 3))
        return 0;
    // The last of the three writes, and the only one whose outcome is not checked: the call
    // reports success even if no answer comes back.
    writeRegisterWithRetry(line, stationNumber, 2000, 0xFF00, 6, 3);
    return 1;
}

// ------------------------------------------------------------ poll cycle

const AnalyserReadStep* XCDriverDeviceMunin::readSteps(int& count) const {
    count = static_cast<int>(sizeof kMuninSteps / sizeof kMuninSteps[0]);
    return kMuninSteps;
}

// Steps 0 to 5 are read in every cycle. The digital output is read only when identify has enabled
// its variable and flag 4 is set, so firmware without a readable output register does not cause a
// failed read each time.
bool XCDriverDeviceMunin::stepVisited(int step) const {
    if (step != 6)
        return true;
    const XCVSVariable* output = findVariableByCode(MuninVars::kCodeDO);
    return output && output->getEnabled() && output->hasFlag(4);
}

// Step 4 starts at register 64, but 64 to 67 still hold maxima, so its marker is looked for at 68,
// where the minima begin. Step 5 falls to the base method, as its marker is at the start of its
// block.
int XCDriverDeviceMunin::extremeRegister(int step) const {
    // The maxima block's marker is its voltage (50-51), the minima's the
    // voltage (68-69) and the apparent power (80-81).
    switch (step) {
    case 3:
        return 50;
    case 4:
        return 68;
    default:
        return XCDriverDeviceAnalyser::extremeRegister(step);
    }
}

// A code without a variable is skipped silently, so decodeStep need not check each one.
void XCDriverDeviceMunin::sample(uint32_t code, double value) {
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDouble(value);
}

// Writes one reading to the two variables of a direction pair, code plain and code plain + 1, and
// sets the other direction to zero. With keepSign false a negative reading is shown as a
// magnitude: -12.34 gives 0 and 12.34. With keepSign true it stays as read: a power factor of
// -0.95 gives 0 and -0.95.
void XCDriverDeviceMunin::samplePair(uint32_t plain, double value, bool negative, bool keepSign) {
    const double shown = keepSign ? value : (negative ? -value : value);
    sample(plain, negative ? 0.0 : shown);
    sample(plain + 1, negative ? shown : 0.0);
}

// Values are 32 bits wide and take two registers each, hence the even addresses. Voltages count
// tenths and the other quantities hundredths: a raw 2301 is 230.1 and a raw -1234 is -12.34.
// Maxima lie one kBlockSize above the code of the present value and minima two.
void XCDriverDeviceMunin::decodeStep(int step, const XCModBusTransaction& a) {
    switch (step) {
    case 0: {
        sample(MuninVars::kCodeVI, analyserU32(a, 0) * 0.1);
        sample(MuninVars::kCodeAI, analyserU32(a, 2) * 0.01);
        const double p = analyserS32(a, 4) * 0.01;
        samplePair(MuninVars::kCodeAPI, p, p < 0, false);
        const double ip = analyserS32(a, 8) * 0.01, cp = analyserS32(a, 10) * 0.01;
        samplePair(MuninVars::kCodeIPI, ip, ip < 0, false);
        samplePair(MuninVars::kCodeCPI, cp, cp < 0, false);
        // Apparent power and power factor follow the direction of active power, not their own
        // sign, while the two reactive powers above are each split by their own sign.
        samplePair(MuninVars::kCodeVAI, analyserS32(a, 12) * 0.01, p < 0, true);
        samplePair(MuninVars::kCodePFI, analyserS32(a, 14) * 0.01, p < 0, true);
        break;
    }
    case 1:
        sample(MuninVars::kCodeMDI, analyserU32(a, 16) * 0.01);
        sample(MuninVars::kCodeAE, analyserU32(a, 18) * 0.01);
        sample(MuninVars::kCodeIE, analyserU32(a, 20) * 0.01);
        sample(MuninVars::kCodeCE, analyserU32(a, 22) * 0.01);
        sample(MuninVars::kCodePAE, analyserU32(a, 26) * 0.01);
        sample(MuninVars::kCodePIE, analyserU32(a, 28) * 0.01);
        sample(MuninVars::kCodePCE, analyserU32(a, 30) * 0.01);
        break;
    case 2: {
        // The block is polled in any case, but its counters are taken only while the negative
        // direction is enabled, that is, when register 1004 was not 0 at identification.
        const XCVSVariable* nae = findVariableByCode(MuninVars::kCodeNAE);
        if (!nae || !nae->getEnabled())
            break;
        sample(MuninVars::kCodeNAE, analyserU32(a, 34) * 0.01);
        sample(MuninVars::kCodeNIE, analyserU32(a, 36) * 0.01);
        sample(MuninVars::kCodeNCE, analyserU32(a, 38) * 0.01);
        sample(MuninVars::kCodePNAE, analyserU32(a, 42) * 0.01);
        sample(MuninVars::kCodePNIE, analyserU32(a, 44) * 0.01);
        sample(MuninVars::kCodePNCE, analyserU32(a, 46) * 0.01);
        break;
    }
    case 3: {
        const uint32_t mx = MuninVars::kBlockSize;
        sample(MuninVars::kCodeVI + mx, analyserU32(a, 50) * 0.1);
        sample(MuninVars::kCodeAI + mx, analyserU32(a, 52) * 0.01);
        // Kept in a member because the maximum power factor, which needs the same sign, arrives
        // only with step 4. Step 3 therefore has to be decoded before step 4.
        maxActivePower = analyserS32(a, 54) * 0.01;
        samplePair(MuninVars::kCodeAPI + mx, maxActivePower, maxActivePower < 0, false);
        const double ip = analyserS32(a, 58) * 0.01, cp = analyserS32(a, 60) * 0.01;
        samplePair(MuninVars::kCodeIPI + mx, ip, ip < 0, false);
        samplePair(MuninVars::kCodeCPI + mx, cp, cp < 0, false);
        samplePair(MuninVars::kCodeVAI + mx, analyserS32(a, 62) * 0.01, maxActivePower < 0, true);
        break;
    }
    case 4: {
        const uint32_t mx = MuninVars::kBlockSize, mn = 2 * MuninVars::kBlockSize;
        // Register 64 belongs to the maxima, so it is split by the power saved in step 3 and not
        // by the minimum power decoded below.
        samplePair(MuninVars::kCodePFI + mx, analyserS32(a, 64) * 0.01, maxActivePower < 0, true);
        sample(MuninVars::kCodeMDMX, analyserU32(a, 66) * 0.01);
        sample(MuninVars::kCodeVI + mn, analyserU32(a, 68) * 0.1);
        sample(MuninVars::kCodeAI + mn, analyserU32(a, 70) * 0.01);
        // Saved for step 5, where the minimum apparent power and power factor are split by its
        // sign.
        minActivePower = analyserS32(a, 72) * 0.01;
        samplePair(MuninVars::kCodeAPI + mn, minActivePower, minActivePower < 0, false);
        const double ip = analyserS32(a, 76) * 0.01, cp = analyserS32(a, 78) * 0.01;
        samplePair(MuninVars::kCodeIPI + mn, ip, ip < 0, false);
        samplePair(MuninVars::kCodeCPI + mn, cp, cp < 0, false);
        break;
    }
    case 5: {
        const uint32_t mn = 2 * MuninVars::kBlockSize;
        samplePair(MuninVars::kCodeVAI + mn, analyserS32(a, 80) * 0.01, minActivePower < 0, true);
        samplePair(MuninVars::kCodePFI + mn, analyserS32(a, 82) * 0.01, minActivePower < 0, true);
        break;
    }
    default:
        if (XCVSVariable* v = findVariableByCode(MuninVars::kCodeDO))
            v->setValueUInt(static_cast<uint32_t>(a.getRegister(2020)));
        break;
    }
}

// When the write fails the flag stays set, so the reset is tried again on a later call. Only after
// the device has accepted it are newData and the error count cleared along with the flag.
bool XCDriverDeviceMunin::sendPendingCommands(XCDriverConnection* line) {
    if (!resetMaxMinPending)
        return true;
    if (!writeRegisterWithRetry(line, stationNumber, 2010, 1, 6, 3))
        return false;
    newData = false;
    errorCount = 0;
    resetMaxMinPending = false;
    return true;
}

// Sends the forced command first, then the forced output. The mutex is held only to copy or clear
// a forced value and not during the bus write, so readers of the variables do not wait for the
// line. Returns 1 only if no write failed.
int XCDriverDeviceMunin::writePendingValues(XCDriverConnection* line) {
    bool failed = false;
    for (uint32_t code :
         {static_cast<uint32_t>(MuninVars::kCodeRPE), static_cast<uint32_t>(MuninVars::kCodeDO)}) {
        XCVSVariable* variable = findVariableByCode(code);
        if (!variable)
            continue;
        int32_t forced = 0;
        {
            CSyncLock values(&driverMutex);
            if (!lockOrReport(values, L"variable"))
                return 0;
            if (!variable->hasForcedValue())
                continue;
            variable->getForcedInt(forced);
        }
        uint16_t sent = 0;
        bool done = false;
        if (code == MuninVars::kCodeRPE) {
            // A command the enumeration does not offer never reaches the
            // device (forceVariable refuses it; this is the last guard).
            if (forced != 1) {
                // The value is dropped and not counted as a failure; otherwise it would keep the
                // write pending for ever, since it can never be sent.
                CSyncLock values(&driverMutex);
                if (lockOrReport(values, L"variable"))
                    variable->clearForcedValue();
                continue;
            }
            sent = static_cast<uint16_t>(forced);
            done = writeRegisterWithRetry(line, stationNumber, 2010, sent, 6, 3);
        } else {
            // The output knows only on and off: a forced 5 is sent as 1, and 0 or a negative
            // number as 0.
            sent = forced > 0 ? 1 : 0;
            done = writeRegisterWithRetry(line, stationNumber, 2020, sent, 6, 1);
        }
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return 0;
        if (!done) {
            // The forced value is kept for a later attempt, and the loop goes on, so a failed
            // command does not hold back the output.
            failed = true;
            continue;
        }
        // Cleared only when no other value was forced while this one was on
        // the bus.
        int32_t now = 0;
        if (variable->hasForcedValue() && variable->getForcedInt(now) == forced)
            variable->clearForcedValue();
    }
    // After a failure the pending mark stays, so the value that was kept is sent again.
    if (!failed)
        setPendingWrites(false);
    return failed ? 0 : 1;
}

// ------------------------------------------------------------ stored records

void XCDriverDeviceMunin::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    // Records which quantity the stored demand is, 11 for current or 18 for active power, as last
    // set by applyMaxDemandQuantity.
    items.push_back({0, 391, static_cast<double>(mdQuantityCode)});
}

bool XCDriverDeviceMunin::snapshotValue(XCVSVariable* variable, double& value) {
    // The maximum demand is stored as the device shows it now, not as the
    // maximum of the period's readings.
    if (variable->getCode() == MuninVars::kCodeMDI) {
        variable->getValueDouble(value);
        return true;
    }
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

// Built on the first call and shared by all drivers of this class, so the returned pointer stays
// valid. It may hold nothing that depends on one device; such codes go through
// conditionalUnitCodes.
const AnalyserUnitEntry* XCDriverDeviceMunin::unitEntries(size_t& count) const {
    static const std::vector<AnalyserUnitEntry> table = muninUnitTable();
    count = table.size();
    return table.data();
}

void XCDriverDeviceMunin::conditionalUnitCodes(const AnalyserUnitEntry& entry,
                                               std::vector<uint32_t>& codes) const {
    // The demand joins the current group when its unit is 2 and the power group when it is 4,
    // which follows what applyMaxDemandQuantity copied. Without the variable the unit counts as 0
    // and neither group gets it.
    const XCVSVariable* mdi = findVariableByCode(MuninVars::kCodeMDI);
    const int32_t mdiUnit = mdi ? mdi->getUnits() : 0;
    const bool current = std::wcscmp(entry.name, L"A") == 0 && mdiUnit == 2;
    const bool power = std::wcscmp(entry.name, L"AP-VA") == 0 && mdiUnit == 4;
    if (current || power) {
        codes.push_back(MuninVars::kCodeMDI);
        codes.push_back(MuninVars::kCodeMDMX);
    }
    // The negative energies join their groups only while enabled, so a two-quadrant device lists
    // the positive counters alone.
    const XCVSVariable* nae = findVariableByCode(MuninVars::kCodeNAE);
    if (std::wcscmp(entry.name, L"AE") == 0 && nae && nae->getEnabled())
        codes.insert(codes.end(), {MuninVars::kCodeNAE, MuninVars::kCodePNAE});
    const XCVSVariable* nie = findVariableByCode(MuninVars::kCodeNIE);
    if (std::wcscmp(entry.name, L"RE") == 0 && nie && nie->getEnabled())
        codes.insert(codes.end(),
                     {MuninVars::kCodeNIE, MuninVars::kCodeNCE, MuninVars::kCodePNIE, MuninVars::kCodePNCE});
}

const AnalyserHistoryTable* XCDriverDeviceMunin::historyTable() const {
    // One block of twelve rows; the apparent power derived from the
    // voltage, current and active power of its block when the file lacks
    // it; six energy counters with their beginning (+ 12) and end (+ 18)
    // readings, of nine decimal digits.
    static const AnalyserHistoryTable table = {
        MuninVars::kBlockSize,
        {{MuninVars::kCodeVAI,
          AnalyserPhaseApparent,
          {MuninVars::kCodeVI, MuninVars::kCodeAI, MuninVars::kCodeAPI}}},
        {{MuninVars::kCodeAE, MuninVars::kCodeAE + 12, MuninVars::kCodeAE + 18},
         {MuninVars::kCodeIE, MuninVars::kCodeIE + 12, MuninVars::kCodeIE + 18},
         {MuninVars::kCodeCE, MuninVars::kCodeCE + 12, MuninVars::kCodeCE + 18},
         {MuninVars::kCodeNAE, MuninVars::kCodeNAE + 12, MuninVars::kCodeNAE + 18},
         {MuninVars::kCodeNIE, MuninVars::kCodeNIE + 12, MuninVars::kCodeNIE + 18},
         {MuninVars::kCodeNCE, MuninVars::kCodeNCE + 12, MuninVars::kCodeNCE + 18}},
        {},
        999999999.0};
    return &table;
}

// ------------------------------------------------------------ device requests

int XCDriverDeviceMunin::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    // The base class goes first, and its answer stands unless it does not support the request.
    // Only types 1, 2 and 4 are then handled here.
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2 && type != 4))
        return base;
    const int identityResult = verifyIdentity(line);
    if (identityResult != REQUEST_DONE)
        return identityResult;
    switch (type) {
    case 1:
        return readSetup(line, progress, document);
    case 2:
        return writeSetup(line, progress, document);
    default:
        // Request 4 resets the maximum demand: the same register as the max/min reset, with
        // command 8 instead of 1.
        return sendCommand(line, 2010, 8);
    }
}

int XCDriverDeviceMunin::sendCommand(XCDriverConnection* line, int address, uint16_t value) {
    return writeRegisterWithRetry(line, stationNumber, address, value, 6, 3) ? REQUEST_DONE
                                                                             : REQUEST_NO_ANSWER;
}

// Fills the document as the registers arrive, so after a failed read it holds only the elements
// read so far. Which registers are asked for depends on the firmware: version 11 has no output
// mode, pulse quantity or alarm part here, and the pulse ratio is read only up to 10.0.
int XCDriverDeviceMunin::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    XmlNode* root = document->createRoot(L"deviceCfg");
    // All four sections are created before any read, even if one stays empty, because writeSetup
    // refuses a document that lacks any of them.
    XmlNode* info = root->addChild(L"information");
    XmlNode* demand = root->addChild(L"maxDemand");
    XmlNode* pulses = root->addChild(L"pulses");
    XmlNode* alarm = root->addChild(L"alarm");
    int step = 0;
    muninProgress(progress, step);

    uint32_t code = 0;
    const int serial = readSerialCode(line, code);
    if (serial != REQUEST_DONE)
        return serial;
    // The element holds the shortened code, such as 8010, and not the full serial number.
    info->setChildInt(L"serial", static_cast<int>(code));
    muninProgress(progress, ++step);
    const double version = readFirmwareVersion(line);
    info->setChildDouble(L"version", roundHalfUp(version, 1));
    // The whole number picks the register set, so 13.0 and 13.1 are treated alike from here on.
    const int v = static_cast<int>(version);

    uint16_t value = 0;
    auto readInto = [&](int address, XmlNode* parent, const wchar_t* element, bool isSigned) {
        if (!readInputRegister(line, address, value))
            return false;
        // The alarm limits are signed: a raw 65526 is stored as -10, the form that writeSetup
        // accepts back.
        if (isSigned)
            parent->setChildInt(element, static_cast<int16_t>(value));
        else
            parent->setChildUnsigned(element, value);
        muninProgress(progress, ++step);
        return true;
    };
    if (!readInto(1002, demand, L"varCode", false) || !readInto(1003, demand, L"period", false))
        return REQUEST_NO_ANSWER;
    if (!readInputRegister(line, 1004, value))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"quadrants", value != 0 ? L"4" : L"2");
    muninProgress(progress, ++step);
    if (v != 11) {
        if (!readInputRegister(line, 1005, value))
            return REQUEST_NO_ANSWER;
        // Every mode above 1 is reported as MANUAL, in line with identify, which makes the output
        // forceable for the same values.
        info->setChildText(L"output", value == 0 ? L"PULSES" : value == 1 ? L"ALARM" : L"MANUAL");
        muninProgress(progress, ++step);
        if (!readInto(1006, pulses, L"varCode", false))
            return REQUEST_NO_ANSWER;
    }
    if (!readInto(1007, pulses, L"width", false))
        return REQUEST_NO_ANSWER;
    if (version <= 10.0 && !readInto(1008, pulses, L"ratio", false))
        return REQUEST_NO_ANSWER;
    if (v == 11)
        return REQUEST_DONE;
    if (!readInto(1009, alarm, L"varCode", false) || !readInto(1010, alarm, L"max", true) ||
        !readInto(1011, alarm, L"min", true) || !readInto(1012, alarm, L"delayOff", false))
        return REQUEST_NO_ANSWER;
    return REQUEST_DONE;
}

// Checks the whole document first, then writes the registers in a fixed order and repeats the
// whole sequence if a write fails. A missing document, root or section gives REQUEST_NO_ANSWER,
// and an unusable number REQUEST_BAD_DOCUMENT; in both cases nothing has been written.
int XCDriverDeviceMunin::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_NO_ANSWER;
    const XmlNode* info = root->findNode(L"information");
    if (!info || !root->findNode(L"maxDemand") || !root->findNode(L"pulses") || !root->findNode(L"alarm"))
        return REQUEST_NO_ANSWER;

    // Every number is checked against its register before the first write:
    // a value the register cannot hold is refused, not cut to 16 bits.
    long numbers[sizeof kMuninAllNumbers / sizeof kMuninAllNumbers[0]];
    // Numbers are checked even if the firmware version later leaves their register out, so a bad
    // alarm limit refuses a version 11 document too.
    for (size_t i = 0; i < sizeof kMuninAllNumbers / sizeof kMuninAllNumbers[0]; ++i) {
        const MuninSetupRegister& r = *kMuninAllNumbers[i];
        if (!muninSetupNumber(root->findNode(r.parent), r.element, r.defaultValue, r.minimum, r.maximum,
                              numbers[i]))
            return REQUEST_BAD_DOCUMENT;
    }
    // Gives the checked number as the register's 16 bits; a negative limit becomes its two's
    // complement, so -10 is sent as 65526.
    auto number = [&](const MuninSetupRegister& r) {
        for (size_t i = 0; i < sizeof kMuninAllNumbers / sizeof kMuninAllNumbers[0]; ++i)
            if (kMuninAllNumbers[i] == &r)
                return static_cast<uint16_t>(numbers[i] & 0xFFFF);
        return static_cast<uint16_t>(0);
    };
    // The version text ("13.100000") gives its whole number.
    XCString versionText;
    info->getChildTextUtf8(versionText, L"version", "10");
    // The version in the document, not one read from the device, decides which registers are
    // written. Without it 10 is assumed, which includes the pulse ratio and the alarm.
    const int v = static_cast<int>(std::strtol(versionText.data(), nullptr, 10));
    XCWString quadrants, output;
    info->getChildText(quadrants, L"quadrants", L"2");
    info->getChildText(output, L"output", L"PULSES");
    unsigned demandQuantity = 10;
    {
        long code = 10;
        if (muninSetupNumber(root->findNode(L"maxDemand"), L"varCode", 10, 0, 65535, code))
            demandQuantity = static_cast<unsigned>(code);
    }

    int step = 0;
    // Each write is tried once only, since the loop below already repeats the sequence.
    auto write = [&](int address, uint16_t value) {
        if (!writeRegisterWithRetry(line, stationNumber, address, value, 6, 1))
            return false;
        muninProgress(progress, ++step);
        return true;
    };
    bool written = false;
    // At least one attempt is made, even when the configured error limit is 0.
    const int attempts = getMaxErrors() > 0 ? getMaxErrors() : 1;
    // Each attempt starts again at register 1002 and sets progress back to zero. Repeating is
    // harmless to the result, because the same checked values are written again.
    for (int attempt = 0; attempt < attempts && !written; ++attempt) {
        step = 0;
        muninProgress(progress, step);
        if (!write(1002, number(kMuninDemandPeriod[0])))
            continue;
        if (!writeRegisterWithRetry(line, stationNumber, 1003, number(kMuninDemandPeriod[1]), 6, 1))
            continue;
        // The new demand quantity is applied at once so that readings up to the next
        // identification have the right unit. If identification is already due, it will do this
        // itself.
        if (!identifyFirst) {
            CSyncLock values(&driverMutex);
            if (lockOrReport(values, L"variable"))
                applyMaxDemandQuantity(demandQuantity);
        }
        muninProgress(progress, ++step);
        // Only the text "2", which is also the default, selects two quadrants; any other text
        // gives 1.
        if (!write(1004, quadrants.equals(L"2") ? 0 : 1))
            continue;
        if (v != 11) {
            // A text other than PULSES or ALARM selects mode 2, which readSetup reports as MANUAL.
            const uint16_t mode = output.equals(L"PULSES") ? 0 : output.equals(L"ALARM") ? 1 : 2;
            if (!write(1005, mode) || !write(1006, number(kMuninPulseCode)))
                continue;
        }
        if (!write(1007, number(kMuninPulseWidth)))
            continue;
        if (v <= 10 && !write(1008, number(kMuninPulseRatio)))
            continue;
        // Version 11 ends here, without ratio and alarm. The step count is set to 7, so the final
        // step shows 8 * 7.69 = 61.5 percent.
        if (v == 11) {
            step = 7;
            written = true;
            break;
        }
        if (!write(1009, number(kMuninAlarm[0])) || !write(1010, number(kMuninAlarm[1])) ||
            !write(1011, number(kMuninAlarm[2])) || !write(1012, number(kMuninAlarm[3])))
            continue;
        written = true;
    }
    if (!written)
        return REQUEST_NO_ANSWER;
    // Sent once, after all registers are in place, as at the end of setDeviceBaudRate. A missing
    // answer does not turn the finished set-up into a failure.
    writeRegisterWithRetry(line, stationNumber, 2000, 0xFF00, 6, 1);
    muninProgress(progress, ++step);
    markChanged();
    // The next poll identifies the device again: the quadrant mode, the
    // output mode and the demand quantity may have changed.
    identifyFirst = true;
    return REQUEST_DONE;
}
