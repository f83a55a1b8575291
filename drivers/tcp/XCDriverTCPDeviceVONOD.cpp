/*
 * Drives a family of Modbus/TCP energy meters whose model code, read from a register, decides how
 * the rest is read. identify checks that code, derives the register map, the power scale and, for
 * models 0 and 3, the model from it, and then disables the variables the meter does not measure.
 * Each call of pollTransaction reads one step into a list of codes and values, which feed stores
 * under driverMutex once all reads of the step have succeeded. History requests treat the energy
 * counters apart from the other variables, because counters wrap.
 */
#include "drivers/tcp/XCDriverTCPDeviceVONOD.h"

#include <cstdio>
#include <vector>

#include "datafiles/StdValueCodes.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceVONOD.h"
#include "foundation/sys/logMessage.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsTCPDeviceVONOD VonodVars;

const int kKnownCodes[] = {100, 101, 102, 132, 201, 202, 221, 222, 231,
                           232, 300, 301, 302, 311, 312, 322, 332};

// The position is the model number that modelForCode returns and the constructor takes, so the
// order is fixed: 1 and 6 are the single-phase types, 4 to 7 the extended ones.
const wchar_t* const kModelTypes[XCDriverTCPDeviceVONOD::kModelCount] = {
    L"VONOD",      L"VONODMONO",  L"VONODTRI", L"VONODMAX",
    L"VONODMAX2S", L"VONODMAX3S", L"VONODBOX", L"VONODBOXTRI"};

// The energy counters wrap after 999999999; a fall from above 98 % of that
// is a wrap, any other fall a reset.
const double kCounterMaximum = 999999999.0;

// Steps of a poll cycle: 0 to 2 by the register map, 3 to 6 common.
const int kLastStep = 6;
const int kCycleEnd = 7;

// These three helpers must build exactly the codes the variable table uses, for feed passes over a
// code it cannot find without a message. Instantaneous values have 1 in the first field, energies
// and harmonics 0.
uint32_t instantCode(int32_t family, int32_t phase) {
    return packStructuredCode(1, phase, 0, 0, 0, 0, 0, family);
}

uint32_t energyCode(int32_t family, int32_t phase) {
    return packStructuredCode(0, phase, 0, 0, 0, 0, 0, family);
}

uint32_t harmonicCode(int32_t family, int32_t phase, int32_t order) {
    return packStructuredCode(0, phase, 0, 0, 0, 0, order, family);
}

bool isEnergyFamily(int32_t family) {
    return family == FamilyActiveEnergy || family == FamilyInductiveEnergy ||
           family == FamilyCapacitiveEnergy;
}

// Negative readings arrive as large unsigned words: 65436 becomes -100, which at a scale of 0.1 is
// -10.
int16_t signed16(int value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// A pair a:b: the low word in register a, the high word in register b.
uint32_t unsigned32(const XCModBusTransaction& t, int low, int high) {
    // Low 34464 and high 1 give 65536 + 34464 = 100000. The cast before the shift keeps the
    // arithmetic unsigned for high words from 32768 up.
    return (static_cast<uint32_t>(t.getRegister(high)) << 16) | static_cast<uint32_t>(t.getRegister(low));
}

int32_t signed32(const XCModBusTransaction& t, int low, int high) {
    return static_cast<int32_t>(unsigned32(t, low, high));
}

} // namespace

// The initialisers test the parameter, not the member of the same name. Register map 0 and the
// scale 0.001 are only starting values: identify replaces the scale, and the map too when the
// model code names one.
XCDriverTCPDeviceVONOD::XCDriverTCPDeviceVONOD(int model)
    : XCDriverTCPDevice(new XCDriverVarsTCPDeviceVONOD()), model(model),
      singlePhase(model == 1 || model == 6), extended(model >= 4 && model <= 7), registerMap(0),
      powerScale(0.001) {
    setSelectionFlagBits(2, 4, 5, 6, -1);
}

XCDriverTCPDeviceVONOD::~XCDriverTCPDeviceVONOD() = default;

// The lock is needed because identify writes the phase flag and the register map under
// driverMutex, possibly while another thread asks for them. The cast is there as the lock works on
// a non-const mutex.
bool XCDriverTCPDeviceVONOD::isSinglePhase() const {
    CSyncLock lock(const_cast<CMutex*>(&driverMutex));
    lock.lock(0xFFFFFFFFu);
    return singlePhase;
}

bool XCDriverTCPDeviceVONOD::isExtended() const {
    CSyncLock lock(const_cast<CMutex*>(&driverMutex));
    lock.lock(0xFFFFFFFFu);
    return extended;
}

int XCDriverTCPDeviceVONOD::getRegisterMap() const {
    CSyncLock lock(const_cast<CMutex*>(&driverMutex));
    lock.lock(0xFFFFFFFFu);
    return registerMap;
}

// ------------------------------------------------------------------ models

const wchar_t* XCDriverTCPDeviceVONOD::modelType(int model) {
    return model >= 0 && model < kModelCount ? kModelTypes[model] : kModelTypes[0];
}

bool XCDriverTCPDeviceVONOD::isKnownModelCode(int code) {
    for (int known : kKnownCodes)
        if (known == code)
            return true;
    return false;
}

// The range comes first, so 311 and 322 are model 2, while 332 lies just outside it and becomes 7.
// The default also takes in codes of no known meter, so a code has to pass isKnownModelCode
// beforehand.
int XCDriverTCPDeviceVONOD::modelForCode(int code) {
    if (code >= 300 && code <= 331)
        return 2;
    switch (code) {
    case 132:
        return 6;
    case 332:
        return 7;
    case 201:
    case 202:
        return 3;
    case 221:
    case 222:
        return 4;
    case 231:
    case 232:
        return 5;
    default:
        return 1;
    }
}

// 232 gives map 2, 311 map 1 and 300 map 0. A 0 means that the code names no map, and identify
// then keeps the one it had.
int XCDriverTCPDeviceVONOD::registerMapForCode(int code) {
    // The third decimal digit of the code.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", code);
    if (digits[0] == 0 || digits[1] == 0 || digits[2] == 0)
        return 0;
    return digits[2] == '1' ? 1 : digits[2] == '2' ? 2 : 0;
}

// Only readMap1Step uses this scale; map 2 has fixed ones. A register of 2300 becomes 230 for code
// 101 but 0.23 for code 100, as the round hundreds fall outside the three ranges.
double XCDriverTCPDeviceVONOD::powerScaleForCode(int code) {
    if ((code >= 101 && code <= 199) || (code >= 201 && code <= 299) || (code >= 301 && code <= 399))
        return 0.1;
    return 0.0001;
}

const wchar_t* XCDriverTCPDeviceVONOD::modelTextForCode(int code) {
    switch (code) {
    case 100:
    case 101:
    case 102:
        return L"Monophasic";
    case 132:
        return L"Box";
    case 201:
    case 202:
    case 221:
    case 231:
        return L"Max";
    case 222:
        return L"Max 2 Scale";
    case 232:
        return L"Max 3 Scale";
    case 301:
    case 311:
        return L"Triphasic";
    case 322:
        return L"Triphasic 3W";
    case 332:
        return L"Box Triphasic";
    default:
        return L"?";
    }
}

int XCDriverTCPDeviceVONOD::start() {
    // The meter's own line starts its devices, this meter among them, from
    // the line's start thread: that second call finds the meter started.
    if (getRunState() == kStarted)
        return 1;
    setSelectionFlagBits(2, 4, 5, 6, -1);
    XCDriverTCPDevice::start();
    return 1;
}

// ------------------------------------------------------------------- units

void XCDriverTCPDeviceVONOD::applyUnits(const XmlNode* units) {
    if (units == nullptr)
        return;
    struct Entry {
        const wchar_t* path;
        int32_t families[2];
        bool decimalsOnly;
    };
    // A 0 in the second place means there is no second family; only the "AP-VA" unit sets the
    // format of two. For the entries marked true the factor in the element is not read and 0 is
    // passed instead.
    const Entry entries[] = {{L"unit?name=V?", {FamilyVoltagePN, 0}, false},
                             {L"unit?name=A?", {FamilyCurrent, 0}, false},
                             {L"unit?name=HZ?", {FamilyFrequency, 0}, true},
                             {L"unit?name=AP-VA?", {FamilyActivePower, FamilyApparentPower}, false},
                             {L"unit?name=CP?", {FamilyCapacitivePower, 0}, false},
                             {L"unit?name=PF?", {FamilyPowerFactor, 0}, true},
                             {L"unit?name=IP?", {FamilyInductivePower, 0}, false},
                             {L"unit?name=AE?", {FamilyActiveEnergy, 0}, false},
                             {L"unit?name=CE?", {FamilyCapacitiveEnergy, 0}, false},
                             {L"unit?name=IE?", {FamilyInductiveEnergy, 0}, false}};
    for (const Entry& entry : entries) {
        const XmlNode* node = units->findNode(entry.path);
        if (node == nullptr)
            continue;
        const int factor = entry.decimalsOnly ? 0 : node->getChildInt(L"factor", 500);
        const int decimals = node->getChildInt(L"decimals", 500);
        // The lock is held for one entry at a time. If it cannot be had, the formats set so far
        // stay and the remaining entries are not applied.
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return;
        for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
            const uint32_t code = it->first;
            if (!isStructuredCode(code) || it->second == nullptr)
                continue;
            const int32_t family = variableCodeFamily(code);
            if (family == entry.families[0] || (entry.families[1] != 0 && family == entry.families[1]))
                it->second->setDisplayFormat(factor, decimals);
        }
    }
}

// ------------------------------------------------------------- requests

int XCDriverTCPDeviceVONOD::lineRequest(int type, XCHttpTaskProgress* progress, XCDriver* target,
                                        XmlDocument* document) {
    switch (type) {
    case 32:
    case 33:
    case 34:
    case 35:
    case 46:
    case 47:
        return REQUEST_UNSUPPORTED;
    default:
        return XCDriverTCPDevice::lineRequest(type, progress, target, document);
    }
}

int XCDriverTCPDeviceVONOD::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                          XmlDocument* document) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    if (type != 1 && type != 14 && type != 29)
        return REQUEST_UNSUPPORTED;
    // Line and type are checked before this, since the identity check costs a read on the network.
    // Type 29 is nothing more than that check.
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    if (type == 29)
        return REQUEST_DONE;
    if (type == 14) {
        XCModBusTransaction transaction(40, 0);
        // Sets coil 0 with Modbus function 5, write single coil. A request that cannot be built
        // and one that does not end with status OK are both reported as no answer.
        if (!transaction.buildWriteCoil(stationNumber, 0, true, 5))
            return REQUEST_NO_ANSWER;
        line->execute(&transaction, true);
        return transaction.getStatus() == XCDeviceTransaction::OK ? REQUEST_DONE : REQUEST_NO_ANSWER;
    }
    if (document == nullptr)
        return REQUEST_UNSUPPORTED;
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    if (maxErrors < 1)
        return REQUEST_NO_ANSWER;
    if (progress != nullptr)
        progress->setPercentDone(0);
    XCModBusTransaction answer(40, 0);
    if (!readHolding(answer, line, kModelCodeRegister, 2, 3))
        return REQUEST_NO_ANSWER;
    const int code = answer.getRegister(kModelCodeRegister);
    information->setChildText(L"model", modelTextForCode(code));
    // These are the codes whose text is "Max"; for them the register after the model code goes out
    // as the scale, which is why two registers are read above.
    if (code == 201 || code == 202 || code == 221 || code == 231)
        information->setChildInt(L"scale", answer.getRegister(kModelCodeRegister + 1));
    if (progress != nullptr)
        progress->setPercentDone(100);
    return REQUEST_DONE;
}

// ------------------------------------------------------- identification

bool XCDriverTCPDeviceVONOD::readHolding(XCModBusTransaction& answer, XCDriverConnection* line, int first,
                                         int count, int tries) {
    // Callers address the answer by register number, not by offset: after a read of 48 to 65,
    // getRegister(58) is the voltage of phase 1. The byte count makes sure that all the registers
    // were really sent; 18 registers need 36 bytes.
    for (int i = 0; i < tries; ++i) {
        // Only an answer holding every register asked for is decoded.
        if (readRegistersWithRetry(answer, line, stationNumber, first, count, 3, 1) &&
            answer.getFrame()[2] == 2 * count)
            return true;
    }
    return false;
}

int XCDriverTCPDeviceVONOD::verifyIdentity(XCDriverConnection* line) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction answer(40, 0);
    if (!readHolding(answer, line, kModelCodeRegister, 1, 3))
        return REQUEST_NO_ANSWER;
    const int code = answer.getRegister(kModelCodeRegister);
    if (isKnownModelCode(code))
        return REQUEST_DONE;
    const XCWString name = getName();
    logMessage(LogWarning, L"Driver '%ls': model code %d is not a known meter", name.data(), code);
    setStatus(STATUS_OTHER_MODEL);
    return REQUEST_OTHER_DEVICE;
}

void XCDriverTCPDeviceVONOD::changeModel(int newModel, int code) {
    {
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        model = newModel;
        singlePhase = newModel == 1 || newModel == 6;
    }
    const XCWString name = getName();
    const wchar_t* type = modelType(newModel);
    DriverApplicationHooks* hooks = driverApplicationHooks();
    // False without hooks, without a connection or when the hook reports failure. The model in
    // memory has changed all the same, and the log message shows the difference.
    const bool written =
        hooks != nullptr && connection != nullptr && hooks->setDeviceDriverType(connection->getId(), type);
    logMessage(LogInfo, L"Driver '%ls': model code %d, the device is a '%ls'%ls", name.data(), code, type,
               written ? L"; the application is updated" : L"; the application could not be updated");
}

// Relies on the model, the phase flag and the register map, so identify has to set them first. It
// can only disable: nothing here turns a variable on again.
void XCDriverTCPDeviceVONOD::disableUnmeasured() {
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
        XCVSVariable* variable = it->second;
        const uint32_t code = it->first;
        if (variable == nullptr)
            continue;
        if (code == VonodVars::kCodeAII && (model < 3 || model > 5))
            variable->disable();
        if ((code == VonodVars::kCodeAngleV1 || code == VonodVars::kCodeAngleV2 ||
             code == VonodVars::kCodeAngleV3) &&
            registerMap != 2)
            variable->disable();
        // From here on only single-phase meters are concerned. Of the families below they keep
        // phase 1, matching the loops of the map steps, which stop after it.
        if (!singlePhase || !isStructuredCode(code))
            continue;
        const VariableCodeFields fields = unpackVariableCode(code);
        switch (fields.family) {
        case FamilyVoltagePN:
        case FamilyCurrent:
        case FamilyFrequency:
        case FamilyActivePower:
        case FamilyInductivePower:
        case FamilyCapacitivePower:
        case FamilyApparentPower:
        case FamilyPowerFactor:
            if (fields.phase >= 2 && fields.phase <= 4)
                variable->disable();
            break;
        case FamilyActiveEnergy:
        case FamilyInductiveEnergy:
        case FamilyCapacitiveEnergy:
            if (fields.phase != 1)
                variable->disable();
            break;
        default:
            break;
        }
    }
}

bool XCDriverTCPDeviceVONOD::identify(XCDriverConnection* line, bool presenceOnly) {
    if (verifyIdentity(line) != REQUEST_DONE)
        return false;
    if (presenceOnly)
        return true;
    XCModBusTransaction answer(40, 0);
    if (!readHolding(answer, line, kModelCodeRegister, 1, 1))
        return false;
    const int code = answer.getRegister(kModelCodeRegister);
    const int map = registerMapForCode(code);
    if (map != 0) {
        CSyncLock lock(&driverMutex);
        lock.lock(0xFFFFFFFFu);
        registerMap = map;
    }
    // A device set up as a model other than these two keeps it, even if the code points elsewhere;
    // the power scale follows the code regardless. Codes 201 and 202 give model 3 again, so with
    // them this branch is taken at the next identification too.
    if (model == 0 || model == 3)
        changeModel(modelForCode(code), code);
    powerScale = powerScaleForCode(code);
    disableUnmeasured();
    if (DriverApplicationHooks* hooks = driverApplicationHooks())
        hooks->renewDevicesTreeStamp();
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

// ------------------------------------------------------------------ polling

void XCDriverTCPDeviceVONOD::feed(const std::vector<Feed>& feeds) {
    CSyncLock lock(&driverMutex);
    if (!lock.lock(0xFFFFFFFFu))
        return;
    // One lock covers the whole step, so readers that take it see its values change together. A
    // code without a variable is skipped.
    for (const Feed& f : feeds)
        if (XCVSVariable* variable = findVariableByCode(f.code))
            variable->setValueDouble(f.value);
}

bool XCDriverTCPDeviceVONOD::readMap1Step(XCDriverConnection* line, int step, std::vector<Feed>& feeds) {
    XCModBusTransaction t(40, 0);
    const int phases = phaseCount();
    switch (step) {
    case 0:
        if (!readHolding(t, line, 0, 10, 1))
            return false;
        for (int p = 1; p <= phases; ++p) {
            // Voltages lie in registers 0 to 2, currents in 3 to 5, frequencies in 6 to 8. For
            // phase 2 these are 1, 4 and 7, and a voltage register of 2305 means 230.5.
            feeds.push_back({instantCode(FamilyVoltagePN, p), t.getRegister(p - 1) / 10.0});
            feeds.push_back({instantCode(FamilyCurrent, p), t.getRegister(p + 2) / 10.0});
            feeds.push_back({instantCode(FamilyFrequency, p), t.getRegister(p + 5) / 100.0});
        }
        if (!singlePhase)
            feeds.push_back({instantCode(FamilyFrequency, 4), t.getRegister(9) / 100.0});
        return true;
    case 1:
        if (!readHolding(t, line, 10, 16, 1))
            return false;
        for (int p = 1; p <= 4; ++p) {
            if (singlePhase && p > 1)
                break;
            const int i = p - 1;
            feeds.push_back({instantCode(FamilyActivePower, p), t.getRegister(10 + i) * powerScale});
            // The register carries both kinds of reactive power in its sign: 65436 at a scale of
            // 0.1 is -10, stored as 10 capacitive and 0 inductive. Both are fed each time, so the
            // side that no longer applies goes back to 0.
            const double reactive = signed16(t.getRegister(14 + i)) * powerScale;
            feeds.push_back({instantCode(FamilyCapacitivePower, p), reactive < 0 ? -reactive : 0.0});
            feeds.push_back({instantCode(FamilyInductivePower, p), reactive < 0 ? 0.0 : reactive});
            feeds.push_back({instantCode(FamilyApparentPower, p), t.getRegister(18 + i) * powerScale});
            feeds.push_back({instantCode(FamilyPowerFactor, p), signed16(t.getRegister(22 + i)) / 100.0});
        }
        return true;
    case 2:
        if (!readHolding(t, line, 26, 26, 1))
            return false;
        for (int p = 1; p <= 4; ++p) {
            if (singlePhase && p > 1)
                break;
            // Each 32-bit counter takes two registers, so phase 3 has i = 4 and its active energy
            // in 30 (low) and 31 (high). The counters are fed unscaled.
            const int i = 2 * (p - 1);
            feeds.push_back(
                {energyCode(FamilyActiveEnergy, p), static_cast<double>(unsigned32(t, 26 + i, 27 + i))});
            feeds.push_back(
                {energyCode(FamilyInductiveEnergy, p), static_cast<double>(unsigned32(t, 34 + i, 35 + i))});
            feeds.push_back(
                {energyCode(FamilyCapacitiveEnergy, p), static_cast<double>(unsigned32(t, 42 + i, 43 + i))});
        }
        feeds.push_back({VonodVars::kCodeAII, static_cast<double>(t.getRegister(51))});
        return true;
    default:
        return false;
    }
}

bool XCDriverTCPDeviceVONOD::readMap2Step(XCDriverConnection* line, int step, std::vector<Feed>& feeds) {
    XCModBusTransaction t(40, 0);
    const int phases = phaseCount();
    switch (step) {
    case 0: {
        if (!readHolding(t, line, 48, 18, 1))
            return false;
        // The currents are not evenly spaced: 50 and 51 lie between the pairs of phases 1 and 2,
        // and 51 is the register fed as kCodeAII below. Hence a table instead of a formula.
        const int currentLow[3] = {48, 52, 54};
        for (int p = 1; p <= phases; ++p) {
            feeds.push_back({instantCode(FamilyVoltagePN, p), t.getRegister(57 + p) / 100.0});
            feeds.push_back({instantCode(FamilyCurrent, p),
                             unsigned32(t, currentLow[p - 1], currentLow[p - 1] + 1) / 100.0});
            feeds.push_back({instantCode(FamilyFrequency, p), t.getRegister(61 + p) / 100.0});
        }
        if (!singlePhase)
            feeds.push_back({instantCode(FamilyFrequency, 4), t.getRegister(65) / 100.0});
        feeds.push_back({VonodVars::kCodeAII, static_cast<double>(t.getRegister(51))});
        return true;
    }
    case 1: {
        if (!readHolding(t, line, 0, 24, 1))
            return false;
        for (int p = 1; p <= 4; ++p) {
            if (singlePhase && p > 1)
                break;
            const int i = 2 * (p - 1);
            feeds.push_back({instantCode(FamilyActivePower, p), unsigned32(t, i, i + 1) * 0.001});
            // Map 2 holds powers as 32-bit pairs with a fixed factor and does not use powerScale.
            // Only the reactive pair is signed; it is split by sign as in map 1.
            const double reactive = signed32(t, 8 + i, 9 + i) * 0.001;
            feeds.push_back({instantCode(FamilyCapacitivePower, p), reactive < 0 ? -reactive : 0.0});
            feeds.push_back({instantCode(FamilyInductivePower, p), reactive < 0 ? 0.0 : reactive});
            feeds.push_back({instantCode(FamilyApparentPower, p), unsigned32(t, 16 + i, 17 + i) * 0.001});
        }
        // The power factors lie apart, in 66 to 69, and need a read of their own. If it fails, the
        // powers above are dropped with it, as pollTransaction stores nothing from a failed step.
        XCModBusTransaction factors(40, 0);
        if (!readHolding(factors, line, 66, 4, 1))
            return false;
        for (int p = 1; p <= 4; ++p) {
            if (singlePhase && p > 1)
                break;
            feeds.push_back(
                {instantCode(FamilyPowerFactor, p), signed16(factors.getRegister(65 + p)) / 100.0});
        }
        return true;
    }
    case 2:
        if (!readHolding(t, line, 24, 24, 1))
            return false;
        for (int p = 1; p <= 4; ++p) {
            if (singlePhase && p > 1)
                break;
            const int i = 2 * (p - 1);
            // Unlike map 1, this map counts in hundredths: 100000 is fed as 1000.
            feeds.push_back({energyCode(FamilyActiveEnergy, p), unsigned32(t, 24 + i, 25 + i) * 0.01});
            feeds.push_back({energyCode(FamilyInductiveEnergy, p), unsigned32(t, 32 + i, 33 + i) * 0.01});
            feeds.push_back({energyCode(FamilyCapacitiveEnergy, p), unsigned32(t, 40 + i, 41 + i) * 0.01});
        }
        return true;
    default:
        return false;
    }
}

bool XCDriverTCPDeviceVONOD::readCommonStep(XCDriverConnection* line, int step, std::vector<Feed>& feeds) {
    XCModBusTransaction t(40, 0);
    switch (step) {
    case 3:
    case 4: {
        // Harmonics of orders 1, 3, 5, 7 and 9, all three phases.
        const int first = step == 3 ? 94 : 76;
        const int32_t family = step == 3 ? FamilyVoltageHarmonic : FamilyCurrentHarmonic;
        if (!readHolding(t, line, first, 15, 1))
            return false;
        // Each order has a row of three registers, one per phase. For voltage, m = 2 and p = 3
        // mean order 5 in register 94 + 6 + 2 = 102.
        for (int m = 0; m < 5; ++m)
            for (int p = 1; p <= 3; ++p)
                feeds.push_back(
                    {harmonicCode(family, p, 2 * m + 1), t.getRegister(first + 3 * m + p - 1) / 10.0});
        return true;
    }
    case 5: {
        if (!readHolding(t, line, 73, 3, 1))
            return false;
        for (int p = 1; p <= 3; ++p)
            feeds.push_back({instantCode(FamilyDistortionA, p), t.getRegister(72 + p) / 10.0});
        XCModBusTransaction voltage(40, 0);
        if (!readHolding(voltage, line, 91, 3, 1))
            return false;
        for (int p = 1; p <= 3; ++p)
            feeds.push_back({instantCode(FamilyDistortionV, p), voltage.getRegister(90 + p) / 10.0});
        return true;
    }
    case 6:
        if (!readHolding(t, line, 70, 3, 1))
            return false;
        feeds.push_back({VonodVars::kCodeAngleV1, t.getRegister(70) / 10.0});
        feeds.push_back({VonodVars::kCodeAngleV2, t.getRegister(71) / 10.0});
        feeds.push_back({VonodVars::kCodeAngleV3, t.getRegister(72) / 10.0});
        return true;
    default:
        return false;
    }
}

bool XCDriverTCPDeviceVONOD::readStep(XCDriverConnection* line, int step, std::vector<Feed>& feeds) {
    if (step >= 3)
        return readCommonStep(line, step, feeds);
    // A map still at 0 is read like map 2, but pollTransaction gives it no angle step, as that
    // asks for exactly 2.
    return registerMap == 1 ? readMap1Step(line, step, feeds) : readMap2Step(line, step, feeds);
}

XCDriverDevice::PollTransactionResult XCDriverTCPDeviceVONOD::pollTransaction(XCDriverConnection* line) {
    if (pollStepIndex < 0 || pollStepIndex > kLastStep) {
        pollStepIndex = 0;
        return PollContinue;
    }
    std::vector<Feed> feeds;
    // The step number stays as it is, so the next call reads the same step again.
    if (!readStep(line, pollStepIndex, feeds))
        return PollRetry;
    feed(feeds);
    // The skips build on one another, so their order matters. A meter that is not extended goes 0,
    // 1, 2 and then from 3 by way of 5 to 6, which with map 1 turns into the end of the cycle. An
    // extended meter with map 2 runs through all steps from 0 to 6.
    int next = pollStepIndex + 1;
    if (next == 3 && !extended)
        next = 5;
    if (next == 5 && !extended)
        next = 6;
    if (next == 6 && registerMap != 2)
        next = kCycleEnd;
    if (next < kCycleEnd) {
        pollStepIndex = next;
        return PollContinue;
    }
    pollStepIndex = 0;
    // Reading time and newData are set only here, once every step due has succeeded, so they stand
    // for a full cycle.
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    newData = true;
    return PollCycleDone;
}

// ------------------------------------------------------------------ records

bool XCDriverTCPDeviceVONOD::createStdFile(const XCWString& path) {
    return createMeterStdFile("VONOD", path);
}

bool XCDriverTCPDeviceVONOD::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                             const XCDateTime& to, const wchar_t* path) {
    std::vector<HistoryRecordSet::Requested> energies, others;
    // Energies are running totals that can wrap, so they go to a different filler, which is given
    // the counter maximum.
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        if (isStructuredCode(r.code) && isEnergyFamily(variableCodeFamily(r.code)))
            energies.push_back(r);
        else
            others.push_back(r);
    }
    if (energies.empty() && others.empty())
        return false;
    XCStdFile file(true);
    if (path == nullptr || !file.open(XCWString(path), true))
        return false;
    bool any = false;
    if (!others.empty())
        any = fillHistoryRows(records, others, file, from, to) || any;
    // The call stands to the left of the ||, so the energies are filled even when the rows above
    // have already set the result.
    if (!energies.empty())
        any = fillHistoryRowsWithCodes(records, energies, file, from, to, kCounterMaximum,
                                       RunningTotalRollover::kFraction) ||
              any;
    return any;
}
