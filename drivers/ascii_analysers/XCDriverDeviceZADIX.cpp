/*
 * Drives one analyser over ModBus: it identifies the device, polls its registers in a fixed cycle
 * and prepares the values for the periodic store. identify checks the model, notes the cards,
 * corrects the device's clock and adapts units and tariffs to its set-up. The cycle then takes the
 * blocks of kZadixSteps by index: stepVisited says which are read, and decodeStep spreads each
 * answer over the variables. Signed powers and demands also pass through holding tables, from
 * which the extremes and the stored demand values are taken. Resets are only marked as pending by
 * the request and store methods, and sendPendingCommands sends them over the line. Variables are
 * changed under driverMutex, and transferState admits one transfer at a time.
 */
#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "drivers/ascii_analysers/XCDriverVarsDeviceZADIX.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSFlagSet.h"
#include "model/values/XCVSValueInfo.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceZADIX Z;

// The poll cycle: instantaneous values (0-2), maxima (3-9), minima
// (10-16), harmonics (17-32), energies (33-36), maximum demand (37) and its
// maxima (38-40), card channels (41, 42). Extreme blocks and the demand
// blocks are not decoded while the reset they wait for is pending.
const AnalyserReadStep kZadixSteps[] = {
    {4, 0, 48, 0, false},    {4, 48, 46, 0, false},   {4, 126, 34, 0, false},  {4, 256, 32, 1, true},
    {4, 288, 32, 1, true},   {4, 320, 32, 1, true},   {4, 352, 36, 1, true},   {4, 388, 24, 1, true},
    {4, 412, 32, 1, true},   {4, 508, 68, 1, true},   {4, 768, 32, 2, true},   {4, 800, 32, 2, true},
    {4, 832, 32, 2, true},   {4, 864, 36, 2, true},   {4, 900, 24, 2, true},   {4, 924, 32, 2, true},
    {4, 1020, 68, 2, true},  {4, 2600, 2, 0, false},  {4, 2651, 2, 0, false},  {4, 2702, 2, 0, false},
    {4, 2753, 2, 0, false},  {4, 2900, 2, 0, false},  {4, 2951, 2, 0, false},  {4, 3002, 2, 0, false},
    {4, 3053, 2, 0, false},  {4, 2602, 49, 0, false}, {4, 2653, 49, 0, false}, {4, 2704, 49, 0, false},
    {4, 2755, 49, 0, false}, {4, 2902, 49, 0, false}, {4, 2953, 49, 0, false}, {4, 3004, 49, 0, false},
    {4, 3055, 49, 0, false}, {4, 1496, 24, 0, false}, {4, 1280, 72, 0, false}, {4, 1352, 72, 0, false},
    {4, 1424, 72, 0, false}, {4, 2048, 108, 0, true}, {4, 2304, 72, 0, true},  {4, 2376, 72, 0, true},
    {4, 2448, 72, 0, true},  {4, 3200, 48, 0, false}, {4, 3250, 48, 0, false},
};
const int kZadixStepCount = sizeof kZadixSteps / sizeof kZadixSteps[0];
// Step numbers are positions in this table, and stepVisited, resetPendingFor and decodeStep
// compare against them literally. A block inserted in the middle shifts the later ones, so those
// methods have to change with it.
static_assert(sizeof kZadixSteps / sizeof kZadixSteps[0] == 43, "the cycle reads 43 blocks");

// The serial-number identity of the frame is not this model's: the model
// text decides (identify, verifyIdentity).
const AnalyserIdentity kZadixIdentity = {11100, 0, 0, 0, 0};

const int kModelAddress = 11100;
// Four characters held in two registers, high byte first: "04" arrives as 0x3034 and "30" as
// 0x3330.
const char kModelText[] = "0430";

// Bases of the eight energy kinds per tariff, and of the eight demand kinds
// with their maxima 72 codes higher.
const uint32_t kTariffEnergyBases[8] = {678, 687, 696, 705, 714, 723, 732, 741};
// Each kind takes nine consecutive codes, one per tariff. The first six kinds are the plain
// quantities, and the last two are the negative parts of the first two.
const uint32_t kDemandBases[8] = {910, 919, 928, 937, 946, 955, 964, 973};
// The demand holding entry ([quantity][sign]) of each demand kind.
const int kDemandHolding[8][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 1}, {1, 1}};

// The codes whose records the analyser's periodic store holds: bits 5 and
// 6 of their flags.
bool isStorableCode(uint32_t code) {
    // The three exceptions are one variable in its present, maximum and minimum form, 82 codes
    // apart.
    if (code <= 254)
        return code != 81 && code != 163 && code != 245;
    // Left out are 655 to 669, 982 to 1101, which include the demand maxima, and everything above
    // 1173.
    return (code >= 255 && code <= 654) || (code >= 670 && code <= 981) || (code >= 1102 && code <= 1173);
}

std::vector<AnalyserUnitEntry> zadixUnitTable() {
    auto range = [](std::vector<uint32_t>& out, uint32_t first, uint32_t last) {
        for (uint32_t c = first; c <= last; ++c)
            out.push_back(c);
    };
    // An energy with its first and last readings.
    auto energies = [](std::vector<uint32_t>& out, uint32_t first, uint32_t last) {
        // Energy 678, for instance, brings its two readings along, so all three change unit
        // together.
        for (uint32_t c = first; c <= last; ++c)
            out.insert(out.end(), {c, c + Z::kEnergyBeginOffset, c + Z::kEnergyEndOffset});
    };
    std::vector<uint32_t> a, apva, ae, ceie, vae, arm;
    range(a, 455, 458);
    range(a, 928, 963);
    range(a, 1000, 1035);
    range(apva, 910, 927);
    range(apva, 964, 981);
    range(apva, 982, 999);
    range(apva, 1036, 1053);
    energies(ae, 670, 670);
    energies(ae, 674, 674);
    energies(ae, 678, 686);
    energies(ae, 714, 722);
    energies(ceie, 671, 672);
    energies(ceie, 675, 676);
    energies(ceie, 687, 704);
    energies(ceie, 723, 740);
    energies(vae, 673, 673);
    energies(vae, 677, 677);
    energies(vae, 705, 713);
    energies(vae, 741, 749);
    range(arm, 259, 454);
    range(arm, 459, 654);
    std::vector<AnalyserUnitEntry> table = {
        {L"V", false, {0, 1, 2, 3, 4, 5, 6, 7, 66}, {255, 256, 257, 258}},
        {L"A", false, {8, 9, 10, 11, 67}, a},
        {L"D", true, {60, 61, 62, 63, 64, 65, 68, 69}, {}},
        {L"HZ", true, {74}, {}},
        {L"AP-VA", false, {12, 13, 14, 15, 16, 17, 18, 19, 36, 37, 38, 39, 40, 41, 42, 43}, apva},
        {L"CP-IP", false, {20, 21, 22, 23, 24, 25, 26, 27, 44, 45, 46, 47, 48, 49, 50, 51}, {}},
        {L"AE", false, {}, ae},
        {L"CE-IE", false, {}, ceie},
        {L"VAE", false, {}, vae},
        {L"ARM", true, {}, arm},
    };
    // The table entries keep bare pointers to these texts. The vector is therefore static and
    // complete before the first c_str is taken; a local one would leave the pointers dangling.
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> out;
        for (int n = 1; n <= 24; ++n)
            out.push_back(L"AI" + std::to_wstring(n));
        for (int n = 1; n <= 24; ++n)
            out.push_back(L"C" + std::to_wstring(n));
        return out;
    }();
    for (uint32_t n = 1; n <= 24; ++n)
        table.push_back({names[n - 1].c_str(), true, {}, {Z::kCodeAII1 + n - 1}});
    // The counter names are the second half of the vector, so C1 is at index 24. A counter shares
    // its unit with its first and last readings.
    for (uint32_t n = 1; n <= 24; ++n)
        table.push_back({names[24 + n - 1].c_str(),
                         true,
                         {},
                         {Z::kCodeC1 + n - 1, Z::kCodeC1B + n - 1, Z::kCodeC1E + n - 1}});
    return table;
}

} // namespace

XCDriverDeviceZADIX::XCDriverDeviceZADIX()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceZADIX()), maxDemandWindow(1), distortionThd(true),
      inputCardPresent(false), analogCardPresent(false), rotationIndex(-1), transferState(TransferIdle),
      downloadDisabled(false), stopWaitMs(10000), cardPauseMs(1000), memoryCardPauseMs(75),
      downloadPauseMs(75), cycleCompleted(false) {
    for (int i = 0; i < 3; ++i) {
        // Slot 1 alone starts enabled. Slot 0 is switched on by identify when it finds a memory
        // card.
        downloads[i].enabled = i == 1;
        downloads[i].period.set(0, 2, 0, 0, 0, 0);
        downloads[i].position = 0;
        cards[i] = CardSlot{0, 0, false};
    }
    for (int c = 0; c < 24; ++c)
        cardFactorA[c] = cardFactorB[c] = 1.0;
    clearHoldingTables();
    // The base constructor has already received the variable table, so codes can be enabled and
    // disabled here. One tariff is assumed until identify has read the real number.
    applyTariffCount(1);
}

void XCDriverDeviceZADIX::clearHoldingTables() {
    for (auto& quantity : powerHolding)
        for (auto& source : quantity)
            for (double& v : source)
                v = 0.0;
    clearDemandHolding();
}

void XCDriverDeviceZADIX::clearDemandHolding() {
    for (auto& quantity : demandHolding)
        for (auto& sign : quantity)
            for (double& v : sign)
                v = 0.0;
}

XCDriverDeviceZADIX::~XCDriverDeviceZADIX() {
    transferState.store(TransferIdle);
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceZADIX::loadConfig(const XmlNode* element) {
    const int base = XCDriverDevice::loadConfig(element);
    // A failure of the base class is passed on before any setting of this class is touched.
    if (!base)
        return base;
    XCWString text;
    element->getChildText(text, L"disableDownload", L"");
    downloadDisabled = text.equals(L"T");
    element->getChildText(text, L"distortion", L"THD");
    distortionThd = text.equals(L"THD");
    downloads[1].enabled = !downloadDisabled;
    return 1;
}

int XCDriverDeviceZADIX::saveConfig(XmlNode* element) const {
    if (!XCDriverDevice::saveConfig(element))
        return 0;
    element->setChildText(L"distortion", distortionThd ? L"THD" : L"D");
    return 1;
}

int XCDriverDeviceZADIX::start() {
    XCDriverDeviceAnalyser::start();
    {
        // The holding tables are guarded by the same mutex as the variables. If it cannot be had,
        // the tables keep their contents and the start goes on.
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            clearHoldingTables();
    }
    for (CardSlot& card : cards) {
        // Card kinds found earlier are forgotten, so the positions count as empty until identify
        // has read them again.
        card.setupWord = 0;
        card.kind = 0;
    }
    transferState.store(TransferIdle);
    XCDateTime now;
    now.setToNowUtc();
    for (DownloadSlot& slot : downloads) {
        slot.nextDue = now;
        // Rounding down puts the due time at or before the present moment, at the beginning of the
        // current period.
        slot.nextDue.truncateToPeriod(slot.period);
        slot.secondDate = XCDateTime();
        slot.position = 0;
    }
    rotationIndex = -1;
    resetMaxMinPending = false;
    resetMaxDemandPending = false;
    setSelectionFlagBits(0, 2, 4, 5, 6, 7, 9, 10, -1);
    return 1;
}

void XCDriverDeviceZADIX::stop() {
    // Only a running transfer is asked to stop. When the state is idle, or a stop has already been
    // requested, the exchange fails and the method returns at once without waiting.
    int32_t busy = TransferBusy;
    if (!transferState.compare_exchange_strong(busy, TransferStopRequested))
        return;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(stopWaitMs);
    // The transfer has to put the state back to idle itself; this loop merely looks every
    // millisecond. The limit uses the steady clock, so a change of the system time neither
    // shortens nor lengthens the wait.
    while (transferState.load() != TransferIdle) {
        if (std::chrono::steady_clock::now() >= limit) {
            XCWString name = getName();
            logMessage(LogErr, L"Driver '%ls': the running transfer did not stop in %u ms", name.data(),
                       static_cast<unsigned>(stopWaitMs));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool XCDriverDeviceZADIX::beginTransfer() {
    // Test and change are one atomic step, so of two callers just one gets the transfer. It is
    // also refused while a stop is requested, because the state is not idle then either.
    int32_t idle = TransferIdle;
    return transferState.compare_exchange_strong(idle, TransferBusy);
}

// --------------------------------------------------------- variable requests

bool XCDriverDeviceZADIX::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverDevice::getVariableInfoByHandle(handle, out))
        return false;
    const uint32_t code = handleCode(handle);
    // This range of codes reports no store period, whatever the base class filled in.
    // getVariableHistoryFlags singles out the same range.
    if (code >= Z::kCodeHEVQ1 && code <= Z::kCodeDEVQ3)
        out.storePeriodSeconds = 0;
    return true;
}

int XCDriverDeviceZADIX::getVariableHistoryFlags(VariableHandle handle) {
    const uint32_t code = handleCode(handle);
    if (!findVariableByCode(code))
        return 0;
    // Three answers are possible: 0 for an unknown code, 2 for this range and 1 for other
    // variables.
    return code >= Z::kCodeHEVQ1 && code <= Z::kCodeDEVQ3 ? 2 : 1;
}

bool XCDriverDeviceZADIX::resetVariable(VariableHandle handle) {
    if (!XCDriverDevice::resetVariable(handle))
        return false;
    const uint32_t code = handleCode(handle);
    // The analyser resets extremes as a group, not one by one, so the code only selects the group:
    // the demand codes up to 1053, or the maxima and minima. Nothing is sent here; the flag waits
    // for sendPendingCommands, and until then the blocks concerned are held back from decoding.
    if (code >= Z::kCodeMDAPIT1 && code <= 1053)
        resetMaxDemandPending = true;
    else
        resetMaxMinPending = true;
    return true;
}

void XCDriverDeviceZADIX::writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) {
    XCDriverDevice::writeClientDescription(node, context, flags);
    writeDirectEventVariable(node, flags);
}

// ------------------------------------------------------------ identification

bool XCDriverDeviceZADIX::readBlock(XCModBusTransaction& t, XCDriverConnection* line, int first, int count,
                                    int tries) {
    return readRegistersWithRetry(t, line, stationNumber, first, count, 4, tries);
}

bool XCDriverDeviceZADIX::writeBlock(XCDriverConnection* line, int first, const uint16_t* values, int count) {
    std::vector<uint8_t> data;
    // Registers travel high byte first, so 0x1234 becomes 0x12, 0x34 and the data is twice as many
    // bytes as registers. The write uses function 16 and, unlike the reads, a fixed single try.
    for (int i = 0; i < count; ++i) {
        data.push_back(static_cast<uint8_t>(values[i] >> 8));
        data.push_back(static_cast<uint8_t>(values[i] & 0xFF));
    }
    XCModBusTransaction t(40, 0);
    return writeRegistersWithRetry(t, line, stationNumber, first, count, data.data(), 16, 1);
}

bool XCDriverDeviceZADIX::readIdentity(XCDriverConnection* line, int tries, bool& isZadix) {
    XCModBusTransaction t(40, 0);
    // The return value says only whether something answered. Whether it is the right model is
    // reported separately in isZadix, which stays untouched when there is no answer.
    if (!readBlock(t, line, kModelAddress, 5, tries))
        return false;
    const int r0 = t.getRegister(kModelAddress), r1 = t.getRegister(kModelAddress + 1);
    const char text[4] = {static_cast<char>(r0 >> 8), static_cast<char>(r0 & 0xFF),
                          static_cast<char>(r1 >> 8), static_cast<char>(r1 & 0xFF)};
    // Exactly four characters are compared; the terminator of the constant takes no part, and the
    // other three registers of the block are not looked at.
    isZadix = std::equal(text, text + 4, kModelText);
    return true;
}

void XCDriverDeviceZADIX::applyCardsAbsent(int p) {
    for (uint32_t c = 0; c < 8; ++c) {
        // Channels are numbered through the three positions, eight to each. Position 1 with c = 3
        // is channel 11, and its codes lie 11, 35, 59, 83 and 107 above kCodeDI1.
        const uint32_t channel = 8 * static_cast<uint32_t>(p) + c;
        for (uint32_t group = 0; group < 5; ++group)
            enableCode(Z::kCodeDI1 + channel + 24 * group, false);
        // The factors return to 1 so that the scaling of a card removed earlier does not stay on
        // the channel.
        cardFactorA[channel] = 1.0;
        enableCode(Z::kCodeAII1 + channel, false);
        cardFactorB[channel] = 1.0;
    }
}

void XCDriverDeviceZADIX::markStoredVariables(bool stored) {
    for (uint32_t code = 0; code <= Z::kLastCode; ++code) {
        if (!isStorableCode(code))
            continue;
        XCVSVariable* v = findVariableByCode(code);
        uint64_t bits = 0;
        if (!v || !v->getFlags(bits))
            continue;
        // Starts from the flags the variable has, so that only bits 5 and 6 change and the others
        // survive.
        XCVSFlagSet flags(bits);
        flags.set(5, stored);
        flags.set(6, stored);
        v->setFlags(flags);
    }
}

void XCDriverDeviceZADIX::copyDisplayFormat(uint32_t from, uint32_t to) {
    XCVSVariable* source = findVariableByCode(from);
    XCVSVariable* target = findVariableByCode(to);
    // Source and target are both checked before the first change, so a target is never left with
    // half a format.
    if (!source || !target || !source->getValueInfo() || !target->getValueInfo())
        return;
    target->getValueInfo()->setUnits(source->getValueInfo()->getUnits());
    target->getValueInfo()->setUnitsFactor(source->getValueInfo()->getUnitsFactor());
    target->getValueInfo()->setDecimals(source->getValueInfo()->getDecimals());
    target->setDisplayFormat(source->getDisplayUnitsFactor(), source->getDisplayDecimals());
}

bool XCDriverDeviceZADIX::identify(XCDriverConnection* line, bool presenceOnly) {
    bool isZadix = false;
    if (!readIdentity(line, 1, isZadix))
        return false;
    // For a presence check an answer is enough, even from another model; status, clock and
    // variables are left alone.
    if (presenceOnly)
        return true;
    if (!isZadix) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction t(40, 0);
    if (!readBlock(t, line, 12000, 18, 1))
        return false;
    {
        // The mutex is held just while the variables and card data change. The line is read before
        // and after this block, so a slow device does not keep other users of the variables
        // waiting.
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        inputCardPresent = analogCardPresent = false;
        downloads[0].enabled = false;
        for (int p = 0; p < 3; ++p) {
            int kind = t.getRegister(12004 + 6 * p);
            cards[p].setupWord = t.getRegister(12005 + 6 * p);
            // Kinds above 4 count as an empty position, as does a memory card (kind 3) when
            // downloading is disabled. With p = 2 the kind is in register 12016 and the set-up
            // word in 12017, the last of the 18 read.
            if ((kind == 3 && downloadDisabled) || kind > 4)
                kind = 0;
            if (kind == 3) {
                if (downloads[0].enabled)
                    kind = 0; // only the first memory card counts
                else
                    downloads[0].enabled = true;
            }
            cards[p].kind = kind;
            cards[p].setupPending = kind != 0;
            // Only empty positions are dealt with here. A fitted card is marked with setupPending
            // instead, and its channels are left as they are.
            if (kind == 0)
                applyCardsAbsent(p);
        }
        // With a memory card the card's own list says what is stored.
        markStoredVariables(!downloads[0].enabled);
        downloads[1].enabled = !downloadDisabled;
        for (uint32_t code = Z::kCodeHEVQ1; code <= Z::kCodeDEVQ3; ++code)
            enableCode(code, !downloadDisabled);
    }

    if (!readBlock(t, line, 12161, 1, 1))
        return false;
    // The register is written only when it does not hold 1 yet, which spares the device a write at
    // each identification.
    if (t.getRegister(12161) != 1) {
        const uint16_t one = 1;
        if (!writeBlock(line, 12161, &one, 1))
            return false;
    }

    if (!readBlock(t, line, 10060, 6, 1))
        return false;
    XCDateTime device;
    // The device keeps day, month, year in that order, so the first three registers are taken
    // backwards. The clock block written below uses the device's order again.
    device.set(t.getRegister(10062), t.getRegister(10061), t.getRegister(10060), t.getRegister(10063),
               t.getRegister(10064), t.getRegister(10065), 0, 0);
    XCDateTime now;
    now.setToNowUtc();
    // Whole minutes are compared: 359 seconds give 5 and leave the clock alone, 360 give 6 and set
    // it. A device date that is not valid counts as 1440 minutes off, so it is replaced in any
    // case. The comparison and the new setting are both in UTC.
    const int64_t minutes =
        device.isValid()
            ? std::llabs(static_cast<long long>(now.toUnixSeconds()) - device.toUnixSeconds()) / 60
            : 1440;
    if (minutes > 5) {
        const uint16_t clock[6] = {
            static_cast<uint16_t>(now.getDay()),    static_cast<uint16_t>(now.getMonth()),
            static_cast<uint16_t>(now.getYear()),   static_cast<uint16_t>(now.getHour()),
            static_cast<uint16_t>(now.getMinute()), static_cast<uint16_t>(now.getSecond())};
        if (!writeBlock(line, 10060, clock, 6))
            return false;
    }

    if (!readBlock(t, line, 12160, 1, 1))
        return false;
    const int32_t temperatureUnit =
        getUserUnitCode(XCWString(t.getRegister(12160) != 0 ? L"\u00B0F" : L"\u00B0C"));
    if (!readBlock(t, line, 10072, 1, 1))
        return false;
    const int tariffs = t.getRegister(10072);
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        // Kinds 0, 1 and 2 are the present value, the maximum and the minimum. This works because
        // the minima lie twice as far from the plain codes as the maxima do.
        for (uint32_t kind = 0; kind < 3; ++kind)
            if (XCVSVariable* v = findVariableByCode(Z::kCodeTI + Z::kMaximaOffset * kind))
                v->setUnits(temperatureUnit);
        applyTariffCount(tariffs);
        // The demand variables take the format of the quantity they hold.
        for (uint32_t tariff = 0; tariff < 9; ++tariff) {
            // Demands and their maxima, positive and negative part, take the format of code 16.
            // The next two groups do the same with code 12 and, for the four currents, code 8. A
            // change to the bases in kDemandBases has to be repeated in these lists.
            for (uint32_t base : {910u, 982u, 964u, 1036u})
                copyDisplayFormat(16, base + tariff);
            for (uint32_t base : {919u, 991u, 973u, 1045u})
                copyDisplayFormat(12, base + tariff);
            for (uint32_t base : {928u, 1000u, 937u, 1009u, 946u, 1018u, 955u, 1027u})
                copyDisplayFormat(8, base + tariff);
        }
    }

    if (!readBlock(t, line, 10030, 2, 1))
        return false;
    // Values above 1 are treated as 1, so the rest of the class has to tell only 0 from 1.
    maxDemandWindow = t.getRegister(10031) > 1 ? 1 : t.getRegister(10031);
    // Bits 9 and 10 are selected only when downloading is allowed. start selects them regardless,
    // so they are settled again here.
    if (downloadDisabled)
        setSelectionFlagBits(0, 2, 4, 5, 6, 7, -1);
    else
        setSelectionFlagBits(0, 2, 4, 5, 6, 7, 9, 10, -1);
    return true;
}

void XCDriverDeviceZADIX::applyTariffCount(int n) {
    // The count from the device is limited to 0 to 9, which keeps the codes inside the nine places
    // of each base. With n = 3, indices 1 and 2 are switched on and 3 to 8 off; index 2 of the
    // first base is code 680.
    const int k = n < 0 ? 0 : (n > 9 ? 9 : n);
    auto setTariff = [this](int j, bool enabled) {
        const uint32_t u = static_cast<uint32_t>(j);
        for (uint32_t base : kTariffEnergyBases) {
            enableCode(base + u, enabled);
            enableCode(base + u + Z::kEnergyBeginOffset, true);
            enableCode(base + u + Z::kEnergyEndOffset, true);
        }
        for (uint32_t base : kDemandBases) {
            enableCode(base + u, enabled);
            enableCode(base + u + Z::kDemandMaximumOffset, enabled);
        }
    };
    for (int j = 1; j < k; ++j)
        setTariff(j, true);
    for (int j = k; j <= 8; ++j)
        setTariff(j, false);
}

int XCDriverDeviceZADIX::verifyIdentity(XCDriverConnection* line) {
    // A missing or closed line is told apart from a device that does not answer, and no request is
    // sent on it.
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    bool isZadix = false;
    // Three tries are allowed here against one in identify, so a single lost answer does not count
    // as a missing device.
    if (!readIdentity(line, 3, isZadix))
        return REQUEST_NO_ANSWER;
    if (!isZadix) {
        setStatus(STATUS_OTHER_MODEL);
        return REQUEST_OTHER_DEVICE;
    }
    return REQUEST_DONE;
}

bool XCDriverDeviceZADIX::readModelAndVersion(XCDriverConnection* line, XCString& model, XCString& version) {
    XCModBusTransaction t(40, 0);
    if (!line || !readBlock(t, line, 11000, 10, 3))
        return false;
    auto text = [&t](int first, int characters, XCString& out) {
        std::string s;
        for (int i = 0; i < characters; ++i) {
            const int reg = t.getRegister(first + i / 2);
            const char ch = static_cast<char>(i % 2 == 0 ? reg >> 8 : reg & 0xFF);
            // A zero byte ends the text early; without one it runs to the full number of
            // characters.
            if (ch == 0)
                break;
            s.push_back(ch);
        }
        out = XCString(s.c_str());
    };
    // Fourteen characters fill registers 11000 to 11006, and the six that follow fill 11007 to
    // 11009, which uses up the ten registers read.
    text(11000, 14, model);
    text(11007, 6, version);
    return true;
}

XCWString XCDriverDeviceZADIX::getModelName(XCDriverConnection* line) {
    XCString model, version;
    if (!readModelAndVersion(line, model, version))
        return XCWString(L"unknown");
    std::wstring wide;
    // The detour through unsigned char keeps characters above 127 positive: 0xB0 becomes 0x00B0
    // where char is signed, not a sign-extended value.
    for (const char* p = version.data(); *p; ++p)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    return XCWString(wide.c_str());
}

bool XCDriverDeviceZADIX::isBaudRateSupported(int speedCode) const {
    return speedCode == 13 || speedCode == 14 || speedCode == 15 || speedCode == 4097;
}

int XCDriverDeviceZADIX::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    // A code of -1 means "keep the present speed" and belongs to speedCode 0. The four speeds
    // become device codes 0 to 3, and an unknown speed is refused before anything is read or
    // written.
    int code = -1;
    switch (speedCode) {
    case 0:
        break;
    case 13:
        code = 0;
        break;
    case 14:
        code = 1;
        break;
    case 15:
        code = 2;
        break;
    case 4097:
        code = 3;
        break;
    default:
        return 0;
    }
    std::vector<uint16_t> block;
    if (!line || !readSetupRegisters(line, 10020, 6, block))
        return 0;
    // The present speed is needed both to fill in an unchanged one and to notice that there is
    // nothing to do.
    const int current = block[2];
    if (code < 0)
        code = current;
    // With neither a new station nor a new speed, the method succeeds without writing.
    if (newStation <= 0 && code == current)
        return 1;
    // Reached only when the speed is to be kept and the device reports a code outside 0 to 3; code
    // 1 is then written.
    if (code > 3)
        code = 1;
    // A station of 0 or less keeps the present one. The number is cut to its low byte, so 257
    // would become 1.
    const int station = (newStation > 0 ? newStation : stationNumber) & 0xFF;
    block = {0, static_cast<uint16_t>(station), static_cast<uint16_t>(code), 0, 1, 0};
    if (!writeSetupRegisters(line, 10020, block))
        return 0;
    sendCommandCoilTries(line, 2000, 3); // taken or not, the speed is set
    return 1;
}

bool XCDriverDeviceZADIX::isCardFitted(int position) const {
    return getCardKind(position) != 0;
}

int XCDriverDeviceZADIX::getCardKind(int position) const {
    // A position outside 0 to 2 reads as an empty one, so isCardFitted and getCardSetupWord need
    // no range check of their own.
    return position >= 0 && position < 3 ? cards[position].kind : 0;
}

int XCDriverDeviceZADIX::getCardSetupWord(int position) const {
    return isCardFitted(position) ? cards[position].setupWord : 0;
}

const AnalyserIdentity& XCDriverDeviceZADIX::identity() const {
    return kZadixIdentity;
}

// -------------------------------------------------------------- poll cycle

const AnalyserReadStep* XCDriverDeviceZADIX::readSteps(int& count) const {
    count = kZadixStepCount;
    return kZadixSteps;
}

bool XCDriverDeviceZADIX::stepVisited(int step) const {
    auto enabled = [this](uint32_t code) {
        XCVSVariable* v = findVariableByCode(code);
        return v && v->getEnabled();
    };
    // Each energy block carries three tariffs, and the first of the three decides for the block.
    // With four tariffs, code kCodeAET1 + 3 is enabled, so step 35 is read, while step 36 is
    // skipped.
    const bool energies = enabled(Z::kCodeAET1);
    switch (step) {
    case 34:
    case 37:
        return energies;
    case 35:
        return enabled(Z::kCodeAET1 + 3);
    case 36:
        return enabled(Z::kCodeAET1 + 6);
    case 38:
    case 39:
    case 40:
        // With window 1 the device's own demand maxima are not used: decodeDemand fills the
        // holding table, and beforeStoreTime writes the maxima from it.
        return maxDemandWindow != 1 && energies;
    case 41:
        return inputCardPresent;
    case 42:
        return analogCardPresent;
    default:
        return true;
    }
}

bool XCDriverDeviceZADIX::resetPendingFor(int step) const {
    // The demand blocks wait for their own reset, the earlier ones for that of the maxima and
    // minima, so one pending reset does not hold up the other group.
    if (step >= 37)
        return resetMaxDemandPending.load();
    return resetMaxMinPending.load();
}

bool XCDriverDeviceZADIX::sendPendingCommands(XCDriverConnection* line) {
    if (resetMaxMinPending) {
        // Both coils must be accepted before the flag is cleared. If the second fails, the flag
        // stays and the next call sends both again.
        if (!sendCommandCoilOnce(line, 2103) || !sendCommandCoilOnce(line, 2104))
            return false;
        newData = false;
        errorCount = 0;
        resetMaxMinPending = false;
    }
    if (resetMaxDemandPending) {
        if (!sendCommandCoilOnce(line, 2111))
            return false;
        newData = false;
        errorCount = 0;
        resetMaxDemandPending = false;
    }
    return true;
}

void XCDriverDeviceZADIX::assign(uint32_t code, double value) {
    // Codes without a variable are ignored, so the decoders need not check each one.
    if (XCVSVariable* v = findVariableByCode(code))
        v->setValueDouble(value);
}

void XCDriverDeviceZADIX::splitBySign(uint32_t plain, uint32_t negative, double value) {
    // Both codes are written each time, so the side not in use falls to 0 and does not keep an old
    // value. A value of -2.5 gives 0 and 2.5; zero counts as positive.
    assign(plain, value >= 0.0 ? value : 0.0);
    assign(negative, value < 0.0 ? -value : 0.0);
}

void XCDriverDeviceZADIX::decodeStep(int step, const XCModBusTransaction& answer) {
    const int address = kZadixSteps[step].address;
    if (step == 0)
        decodeInstantaneous(answer);
    else if (step == 1)
        decodeTotals(answer);
    else if (step == 2)
        decodeFactors(answer);
    else if (step >= 3 && step <= 16) {
        // Maxima and minima blocks have the same layout, so one branch serves both. Step 11
        // becomes local 1 with the minima offset and source 1, which is the second phase.
        const bool minima = step >= 10;
        const int source = minima ? 1 : 0;
        const uint32_t n = minima ? Z::kMinimaOffset : Z::kMaximaOffset;
        const int local = step - (minima ? 10 : 3);
        if (local <= 2) {
            decodeExtremePhase(answer, address, n, source, local);
        } else if (local == 3) {
            // The codes stand in register order, the same as in decodeTotals, but the values here
            // lie four registers apart, not two. Codes 67 and 11 carry four decimals and the
            // others two.
            const uint32_t at[9] = {66, 67, 74, 4, 5, 6, 3, 7, 11};
            for (int i = 0; i < 9; ++i)
                assign(n + at[i],
                       analyserU32(answer, address + 4 * i) * (at[i] == 67 || at[i] == 11 ? 0.0001 : 0.01));
        } else if (local == 4) {
            decodeExtremeTotals(answer, address, n, source);
        } else if (local == 5) {
            const uint32_t at[8] = {60, 61, 62, 68, 63, 64, 65, 69};
            for (int i = 0; i < 8; ++i)
                assign(n + at[i], analyserU32(answer, address + 4 * i) * 0.1);
        } else {
            for (uint32_t i = 0; i < 4; ++i)
                assign(n + 70 + i, analyserU32(answer, address + 4 * static_cast<int>(i)) * 0.1);
            assign(n + 81, analyserU32(answer, address + 16) * 0.1);
            for (uint32_t i = 0; i < 3; ++i) {
                assign(n + 75 + i, analyserU32(answer, address + 44 + 4 * static_cast<int>(i)) * 0.01);
                assign(n + 78 + i, analyserU32(answer, address + 56 + 4 * static_cast<int>(i)) * 0.01);
            }
        }
        if (step == 12)
            resolveMaxMinPowers();
    } else if (step <= 20) {
        assign(Z::kCodeARM1V1 + static_cast<uint32_t>(step - 17), analyserU32(answer, address) * 0.01);
    } else if (step <= 24) {
        assign(Z::kCodeARM1A1 + static_cast<uint32_t>(step - 21), analyserU32(answer, address) * 0.0001);
    } else if (step <= 32) {
        const bool current = step >= 29;
        // Each step brings 49 registers for one of four channels, and the codes run through the
        // channels first. Step 30 has q = 1, so its register k = 2 goes to kCodeARM1A1 + 4 + 8 +
        // 1. The first four codes of each group are skipped, as steps 17 to 24 fill them.
        const uint32_t q = static_cast<uint32_t>(step - (current ? 29 : 25));
        const uint32_t first = (current ? Z::kCodeARM1A1 : Z::kCodeARM1V1) + 4;
        for (uint32_t k = 0; k < 49; ++k)
            assign(first + 4 * k + q, answer.getRegister(address + static_cast<int>(k)) * 0.1);
    } else if (step <= 36) {
        auto energy = [&answer](int reg) {
            // An energy takes three registers: a 32-bit whole part and a third register with
            // thousandths. 1234 and 567 make 1234.567.
            return analyserU32(answer, reg) + (answer.getRegister(reg + 2) & 0xFFFF) * 0.001;
        };
        if (step == 33) {
            // The device sends the second and third kinds of each group of four in the opposite
            // order to the codes, hence this list and not a plain count.
            const uint32_t order[8] = {670, 672, 671, 673, 674, 676, 675, 677};
            for (int i = 0; i < 8; ++i)
                assign(order[i], energy(address + 3 * i));
        } else {
            // Within a block the tariff advances by 24 registers and the kind by 3. In step 35, i
            // = 1 and k = 2 take register 1352 + 24 + 6 = 1382 into code 696 + 3 + 1 = 700.
            const uint32_t firstTariff = 3 * static_cast<uint32_t>(step - 34);
            for (uint32_t i = 0; i < 3; ++i)
                for (uint32_t k = 0; k < 8; ++k)
                    assign(kTariffEnergyBases[k] + firstTariff + i,
                           energy(address + 24 * static_cast<int>(i) + 3 * static_cast<int>(k)));
        }
    } else if (step == 37) {
        decodeDemand(answer);
    } else if (step <= 40) {
        decodeDemandMaxima(answer, address, 3 * (step - 38));
    } else if (step == 41) {
        for (int c = 0; c < 24; ++c) {
            // One register pair feeds two variables: the state, which is 1 for any value but zero,
            // and the scaled counter.
            const uint32_t raw = analyserU32(answer, address + 2 * c);
            assign(Z::kCodeDI1 + static_cast<uint32_t>(c), raw != 0 ? 1.0 : 0.0);
            assign(Z::kCodeC1 + static_cast<uint32_t>(c), raw * cardFactorA[c]);
        }
    } else {
        for (int c = 0; c < 24; ++c)
            assign(Z::kCodeAII1 + static_cast<uint32_t>(c),
                   analyserS32(answer, address + 2 * c) * cardFactorB[c]);
    }
}

void XCDriverDeviceZADIX::decodeInstantaneous(const XCModBusTransaction& answer) {
    for (uint32_t p = 0; p < 3; ++p) {
        const int r = 16 * static_cast<int>(p);
        assign(p, analyserU32(answer, r) * 0.01);
        assign(8 + p, analyserU32(answer, r + 2) * 0.0001);
        // The sign of this power is used twice: to split the value itself and, further down, to
        // choose the codes of the two factors.
        const double active = analyserS32(answer, r + 4) * 0.0001;
        splitBySign(16 + p, 40 + p, active);
        splitBySign(24 + p, 48 + p, analyserS32(answer, r + 6) * 0.0001);
        splitBySign(20 + p, 44 + p, analyserS32(answer, r + 8) * 0.0001);
        splitBySign(12 + p, 36 + p, analyserS32(answer, r + 10) * 0.0001);
        const double pf = analyserS32(answer, r + 12) * 0.001;
        const double cos = analyserS32(answer, r + 14) * 0.001;
        // The factors go to the code set that matches the direction of the active power, and the
        // other set is zeroed. They keep the sign the device gave them, unlike the powers.
        const bool generated = active < 0.0;
        assign(28 + p, generated ? 0.0 : pf);
        assign(52 + p, generated ? pf : 0.0);
        assign(32 + p, generated ? 0.0 : cos);
        assign(56 + p, generated ? cos : 0.0);
    }
}

void XCDriverDeviceZADIX::decodeTotals(const XCModBusTransaction& answer) {
    assign(66, analyserU32(answer, 48) * 0.01);
    assign(67, analyserU32(answer, 50) * 0.0001);
    assign(74, analyserU32(answer, 52) * 0.01);
    assign(4, analyserU32(answer, 54) * 0.01);
    assign(5, analyserU32(answer, 56) * 0.01);
    assign(6, analyserU32(answer, 58) * 0.01);
    assign(3, analyserU32(answer, 60) * 0.01);
    assign(7, analyserU32(answer, 62) * 0.01);
    assign(11, analyserU32(answer, 64) * 0.0001);
    const double active = analyserS32(answer, 66) * 0.0001;
    splitBySign(19, 43, active);
    splitBySign(27, 51, analyserS32(answer, 68) * 0.0001);
    splitBySign(23, 47, analyserS32(answer, 70) * 0.0001);
    splitBySign(15, 39, analyserS32(answer, 72) * 0.0001);
    const double pf = analyserS32(answer, 74) * 0.001;
    const double cos = analyserS32(answer, 76) * 0.001;
    // The same rule as for the single phases, here decided by the total active power.
    const bool generated = active < 0.0;
    assign(31, generated ? 0.0 : pf);
    assign(55, generated ? pf : 0.0);
    assign(35, generated ? 0.0 : cos);
    assign(59, generated ? cos : 0.0);
    const uint32_t distortion[8] = {60, 61, 62, 68, 63, 64, 65, 69};
    for (int i = 0; i < 8; ++i)
        assign(distortion[i], analyserU32(answer, 78 + 2 * i) * 0.1);
}

void XCDriverDeviceZADIX::decodeFactors(const XCModBusTransaction& answer) {
    for (uint32_t i = 0; i < 4; ++i)
        assign(70 + i, analyserU32(answer, 126 + 2 * static_cast<int>(i)) * 0.1);
    assign(Z::kCodeTI, analyserU32(answer, 134) * 0.1);
    for (uint32_t i = 0; i < 3; ++i) {
        const int r = 2 * static_cast<int>(i);
        assign(Z::kCodeFWA1 + i, analyserU32(answer, 136 + r) * 0.1);
        assign(Z::kCodePST1 + i, analyserU32(answer, 142 + r) * 0.1);
        assign(75 + i, analyserU32(answer, 148 + r) * 0.01);
        assign(78 + i, analyserU32(answer, 154 + r) * 0.01);
    }
}

void XCDriverDeviceZADIX::holdPowers(const XCModBusTransaction& answer, int address, int source,
                                     int position) {
    // Positions 0 to 2 are the phases and 3 the total, with the negative parts four places higher.
    // A value of -1.5 for q = 0, source 1 and position 2 puts 0 in place 2 and 1.5 in place 6.
    for (int q = 0; q < 4; ++q) {
        const double value = analyserS32(answer, address + 4 * q) * 0.0001;
        powerHolding[q][source][position] = value >= 0.0 ? value : 0.0;
        powerHolding[q][source][4 + position] = value < 0.0 ? -value : 0.0;
    }
}

void XCDriverDeviceZADIX::decodeExtremePhase(const XCModBusTransaction& answer, int address, uint32_t n,
                                             int source, int p) {
    const uint32_t u = static_cast<uint32_t>(p);
    assign(n + u, analyserU32(answer, address) * 0.01);
    assign(n + 8 + u, analyserU32(answer, address + 4) * 0.0001);
    // The powers are only parked here, because their final codes depend on the maximum and the
    // minimum block together; resolveMaxMinPowers writes them.
    holdPowers(answer, address + 8, source, p);
    // The raw integer is enough for the sign, and zero counts as not generated, in line with
    // holdPowers.
    const bool generated = analyserS32(answer, address + 8) < 0;
    const double pf = analyserS32(answer, address + 24) * 0.001;
    const double cos = analyserS32(answer, address + 28) * 0.001;
    if (generated) {
        for (uint32_t zero : {16u, 28u, 32u})
            assign(n + zero + u, 0.0);
        assign(n + 52 + u, pf);
        assign(n + 56 + u, cos);
    } else {
        for (uint32_t zero : {40u, 52u, 56u})
            assign(n + zero + u, 0.0);
        assign(n + 28 + u, pf);
        assign(n + 32 + u, cos);
    }
}

void XCDriverDeviceZADIX::decodeExtremeTotals(const XCModBusTransaction& answer, int address, uint32_t n,
                                              int source) {
    holdPowers(answer, address, source, 3);
    const bool generated = analyserS32(answer, address) < 0;
    const double pf = analyserS32(answer, address + 16) * 0.001;
    const double cos = analyserS32(answer, address + 20) * 0.001;
    if (generated) {
        for (uint32_t zero : {19u, 31u, 35u})
            assign(n + zero, 0.0);
        assign(n + 55, pf);
        assign(n + 59, cos);
    } else {
        for (uint32_t zero : {43u, 55u, 59u})
            assign(n + zero, 0.0);
        assign(n + 31, pf);
        assign(n + 35, cos);
    }
}

void XCDriverDeviceZADIX::resolveMaxMinPowers() {
    // [quantity] -> maximum and minimum codes of L1 (positive, negative part).
    const uint32_t codes[4][4] = {
        {98, 180, 122, 204}, {106, 188, 130, 212}, {102, 184, 126, 208}, {94, 176, 118, 200}};
    for (int q = 0; q < 4; ++q) {
        for (int k = 0; k < 4; ++k) {
            for (int part = 0; part < 2; ++part) {
                // Splitting by sign can turn the order round, so the two sources are compared
                // again for each part. If the device gives a maximum of -2 and a minimum of -5,
                // the negative parts are 2 and 5; the 5 then belongs in the maximum code 122 and
                // the 2 in the minimum code 204.
                const double a = powerHolding[q][0][4 * part + k];
                const double b = powerHolding[q][1][4 * part + k];
                const uint32_t maximum = codes[q][2 * part] + static_cast<uint32_t>(k);
                const uint32_t minimum = codes[q][2 * part + 1] + static_cast<uint32_t>(k);
                assign(maximum, a >= b ? a : b);
                assign(minimum, a >= b ? b : a);
            }
        }
    }
}

void XCDriverDeviceZADIX::decodeDemand(const XCModBusTransaction& answer) {
    const bool fixed = maxDemandWindow == 1;
    for (uint32_t t = 0; t < 9; ++t) {
        // Twelve registers per tariff: active, apparent and four currents, two registers each.
        // Tariff index 3 begins at 2084.
        const int r = 2048 + 12 * static_cast<int>(t);
        const double active = analyserS32(answer, r) * 0.0001;
        const double apparent = analyserS32(answer, r + 2) * 0.0001;
        splitBySign(910 + t, 964 + t, active);
        splitBySign(919 + t, 973 + t, apparent);
        double currents[4];
        for (int i = 0; i < 4; ++i) {
            currents[i] = analyserS32(answer, r + 4 + 2 * i) * 0.0001;
            // The currents are kinds 2 to 5 of kDemandBases, hence the shift by two; they are not
            // split by sign.
            assign(kDemandBases[2 + i] + t, currents[i]);
        }
        if (!fixed)
            continue;
        // With window 1 the table simply follows the latest reading and is overwritten in each
        // cycle. With the other window it is left to decodeDemandMaxima, which keeps the highest
        // value.
        demandHolding[0][0][t] = active >= 0.0 ? active : 0.0;
        demandHolding[0][1][t] = active < 0.0 ? -active : 0.0;
        demandHolding[1][0][t] = apparent >= 0.0 ? apparent : 0.0;
        demandHolding[1][1][t] = apparent < 0.0 ? -apparent : 0.0;
        for (int i = 0; i < 4; ++i)
            demandHolding[2 + i][0][t] = currents[i];
    }
}

void XCDriverDeviceZADIX::decodeDemandMaxima(const XCModBusTransaction& answer, int address,
                                             int firstTariff) {
    // An entry only ever rises here. It goes back to 0 through clearDemandHolding, so a lower
    // reading within the same period does not lose the peak.
    auto hold = [](double& entry, double value) {
        if (value > entry)
            entry = value;
    };
    for (int i = 0; i < 3; ++i) {
        const uint32_t t = static_cast<uint32_t>(firstTariff + i);
        // The maxima are spaced twice as wide as the present demands, 24 registers per tariff and
        // four per value. Three tariffs fill the 72 registers of a block.
        const int r = address + 24 * i;
        const double active = analyserS32(answer, r) * 0.0001;
        const double apparent = analyserS32(answer, r + 4) * 0.0001;
        splitBySign(982 + t, 1036 + t, active);
        splitBySign(991 + t, 1045 + t, apparent);
        hold(demandHolding[0][0][t], active >= 0.0 ? active : 0.0);
        hold(demandHolding[0][1][t], active < 0.0 ? -active : 0.0);
        hold(demandHolding[1][0][t], apparent >= 0.0 ? apparent : 0.0);
        hold(demandHolding[1][1][t], apparent < 0.0 ? -apparent : 0.0);
        for (int c = 0; c < 4; ++c) {
            const double current = analyserS32(answer, r + 8 + 4 * c) * 0.0001;
            assign(kDemandBases[2 + c] + Z::kDemandMaximumOffset + t, current);
            hold(demandHolding[2 + c][0][t], current);
        }
    }
}

// -------------------------------------------------------------- store tick

void XCDriverDeviceZADIX::beforeStoreTime() {
    // With the other window the variables already hold what decodeDemandMaxima wrote, and nothing
    // needs copying.
    if (maxDemandWindow != 1)
        return;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (uint32_t kind = 0; kind < 8; ++kind)
        for (uint32_t t = 0; t < 9; ++t) {
            // Each kind is looked up by quantity and sign. Kind 6 with t = 2 reads entry [0][1][2]
            // and writes codes 966 and 1038, so demand and maximum are stored with the same value.
            const double value = demandHolding[kDemandHolding[kind][0]][kDemandHolding[kind][1]][t];
            assign(kDemandBases[kind] + t, value);
            assign(kDemandBases[kind] + Z::kDemandMaximumOffset + t, value);
        }
}

void XCDriverDeviceZADIX::afterStoredPeriod() {
    // Emptying the table makes the next period's peak start from 0. The device has to forget its
    // own maxima too, or the old peak would come back with the next block; the pending flag sees
    // to that and keeps those blocks undecoded until the command is sent.
    if (maxDemandWindow == 0) {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            clearDemandHolding();
        resetMaxDemandPending = true;
    }
    resetMaxMinPending = true;
}

bool XCDriverDeviceZADIX::snapshotValue(XCVSVariable* variable, double& value) {
    const uint32_t code = variable->getCode();
    if (code >= Z::kCodeMDAPIT1 && code < Z::kCodeMDAPMXT1) {
        // Relies on the eight kinds lying directly one after another, nine codes each. A code 39
        // above the first is kind 4 with t = 3, which reads entry [4][0][3]. The value comes from
        // the holding table and not from the variable, whose reading may be lower than the peak of
        // the period.
        const uint32_t kind = (code - Z::kCodeMDAPIT1) / 9, t = (code - Z::kCodeMDAPIT1) % 9;
        value = demandHolding[kDemandHolding[kind][0]][kDemandHolding[kind][1]][t];
        return true;
    }
    return XCDriverDeviceAnalyser::snapshotValue(variable, value);
}

void XCDriverDeviceZADIX::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 320, -1.0});
    items.push_back({1, 321, -3.0});
    items.push_back({1, 307, distortionThd ? 0.0 : 1.0});
    items.push_back({1, 392, 1.0});
    items.push_back({1, 393, -3.0});
    items.push_back({1, 495, -3.0});
    // The items above need no variables and are added even when the mutex cannot be had; only the
    // channel items are then left out.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    auto storedAndEnabled = [this](uint32_t code) -> XCVSVariable* {
        XCVSVariable* v = findVariableByCode(code);
        // A channel gets an item only if it is enabled and has a store code that is not negative,
        // so channels without a record field add nothing to the header.
        if (!v || !v->getEnabled() || !v->getStoreInfo() || v->getStoreInfo()->getStoreCode() < 0)
            return nullptr;
        return v;
    };
    // A counter's item is the scale exponent of its unsigned record field:
    // minus its decimals, so the field holds the reading in its last
    // decimal's units (12.34 with 2 decimals is 1234). The decimals
    // themselves, as an exponent, would divide the reading by 10^d and
    // store every reading below 10^d as 0.
    for (int n = 1; n <= 24; ++n)
        if (XCVSVariable* counter = storedAndEnabled(Z::kCodeC1 + static_cast<uint32_t>(n - 1)))
            items.push_back({1, 394 + n - 1,
                             counter->getValueInfo()
                                 ? -static_cast<double>(counter->getValueInfo()->getDecimals())
                                 : 0.0});
    // The item numbers are in two runs: inputs 1 to 8 use 418 to 425, directly after the counters,
    // and 9 to 24 go on from 4023 to 4038.
    for (int n = 1; n <= 24; ++n)
        if (storedAndEnabled(Z::kCodeAII1 + static_cast<uint32_t>(n - 1)))
            items.push_back({1, n <= 8 ? 418 + n - 1 : 4023 + n - 9, -6.0});
}

// -------------------------------------------------------------- unit set-up

const AnalyserUnitEntry* XCDriverDeviceZADIX::unitEntries(size_t& count) const {
    // Built once, on the first call, and kept for the life of the program, so the pointer handed
    // out stays valid.
    static const std::vector<AnalyserUnitEntry> table = zadixUnitTable();
    count = table.size();
    return table.data();
}

void XCDriverDeviceZADIX::applyUnits(const XmlNode* units) {
    // The base class goes first and applies the entries that are present; the loop below deals
    // with the missing ones.
    XCDriverDeviceAnalyser::applyUnits(units);
    if (!units)
        return;
    // An analog input or counter without its entry shows three decimals.
    size_t count = 0;
    const AnalyserUnitEntry* entries = unitEntries(count);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (size_t i = 0; i < count; ++i) {
        const std::wstring name = entries[i].name;
        // Picks the names beginning with AI or C. The two pair entries that also begin with C are
        // not counters and are sorted out next.
        if (name.compare(0, 2, L"AI") != 0 && name[0] != L'C')
            continue;
        if (name == L"CE-IE" || name == L"CP-IP")
            continue;
        // The closing question mark ends the name in the search path, so a search for C1 is
        // written differently from one for C10.
        XCWString path(L"unit?name=");
        path.append(entries[i].name);
        path.append(L"?");
        if (units->findNode(path.data()))
            continue;
        for (uint32_t code : entries[i].plainCodes)
            setUnitDisplayFormat(code, 0, 3);
    }
}
