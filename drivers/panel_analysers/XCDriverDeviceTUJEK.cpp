/*
 * Polls a TUJEK or REZI panel analyser over ModBus, turns its registers into variables, and reads
 * or writes its setup as an XML document. A fixed table of read steps drives the cycle: each
 * answer goes to decodeStep, which picks a decoder by step number, and some decoders rely on signs
 * and raw values that earlier steps left in the object, so the step order matters. The
 * identification tells the model apart, enables the outputs that are fitted and applies the
 * single-phase marks, which decide the channel variables in use. Variable resets are only noted as
 * pending and go out later as coils. The REZI is the same driver with variant 1, which adds
 * channel modes, sub-channel energies and its own record kind.
 */
#include "drivers/panel_analysers/XCDriverDeviceTUJEK.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/framework/XCDriverTypeTable.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_analysers/XCDriverVarsDeviceTUJEK.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceTUJEK TujekTable;

// Must equal the number of entries tujekSteps builds: 3 + 4 * 5 + 15 * 2 + 1 + 4 = 58. readSteps
// hands this count out beside a bare pointer, so a larger number would let the reader run past the
// table.
const int kTujekStepCount = 58;
// The steps from here on are the four sub-channel reads, which stepVisited leaves out on a plain
// TUJEK. A step inserted before them moves this limit and the numbers in decodeStep as well.
const int kTujekFirstSubChannelStep = 54;
// The coils just above this one, 2105 to 2108, are the per-channel commands of deviceRequest type
// 4.
const int kTujekMaxMinResetCoil = 2104;

// The poll cycle: the voltage block and its maxima and minima (0 to 2);
// per channel c its instantaneous block, maxima, minima, instantaneous
// demands and energies, maximum demands (3 + 5 (c - 1) to 7 + 5 (c - 1));
// the fundamental and the orders 2 to 15 of the fifteen harmonic groups
// (23 to 52); the output states (53); on a REZI the sub-channel energies of
// each channel (54 to 57).
std::vector<AnalyserReadStep> tujekSteps() {
    std::vector<AnalyserReadStep> s;
    s.push_back({4, 0, 20, 0, false});
    s.push_back({4, 324, 20, 1, true});
    s.push_back({4, 584, 20, 2, true});
    // A channel's instantaneous block spans 76 registers and is read in two parts, 48 at its start
    // and 28 directly behind: channel 1 gives 20 to 67 and 68 to 95. The maxima are split the same
    // way into 48 and 12. The decoders of the second parts therefore count their registers from
    // the start of the whole block, not of their own read.
    for (int c = 0; c < 4; ++c) {
        s.push_back({4, 20 + 76 * c, 48, 0, false});
        s.push_back({4, 344 + 60 * c, 48, 1, true});
        s.push_back({4, 604 + 48 * c, 48, 2, true});
        s.push_back({4, 68 + 76 * c, 28, 0, true});
        s.push_back({4, 392 + 60 * c, 12, 1, true});
    }
    // Each group takes 16 registers: two for the fundamental, a 32-bit number, then one for each
    // order from 2 to 15. Group 1 thus starts at 2616 and its orders at 2618.
    for (int g = 0; g < 15; ++g) {
        s.push_back({4, 2600 + 16 * g, 2, 0, false});
        s.push_back({4, 2602 + 16 * g, 14, 0, false});
    }
    s.push_back({4, 20001, 1, 0, false});
    // 48 registers hold three sub-channels with eight 32-bit counters each.
    for (int c = 0; c < 4; ++c)
        s.push_back({4, 796 + 48 * c, 48, 0, false});
    return s;
}

const std::vector<AnalyserReadStep>& tujekStepTable() {
    // Built once at the first call and not changed afterwards, so the pointer that readSteps
    // returns stays valid.
    static const std::vector<AnalyserReadStep> steps = tujekSteps();
    return steps;
}

// The two models differ here only in the second and third values, 1260000000 and 1269999999
// against 1280000000 and 1289999999; the serial number is read from the same address on both.
const AnalyserIdentity kTujekIdentity = {1400, 1260000000u, 1269999999u, 10000, 96};
const AnalyserIdentity kReziIdentity = {1400, 1280000000u, 1289999999u, 10000, 96};

// Four entries, the count that outputCoils reports.
const AnalyserOutputCoil kTujekOutputs[] = {{TujekTable::kCodeDO1, 15},
                                            {TujekTable::kCodeDO1 + 1, 16},
                                            {TujekTable::kCodeDO1 + 2, 17},
                                            {TujekTable::kCodeDO4, 18}};

// The coils that tell which outputs are fitted: DO1 to DO4.
const int kTujekOutputFittedBit[4] = {10003, 10002, 10001, 10000};

// Builds the list that ties each unit to the variable codes shown in it. Channel offsets 19 to 23
// and 40 to 44, the power factors and cos phi, are in no row. The codes must follow the same
// layout the decoders write to.
std::vector<AnalyserUnitEntry> tujekUnitTable() {
    std::vector<AnalyserUnitEntry> t;
    // Both ends are included, so a single code is given as a pair of equal numbers, as in {168,
    // 168}.
    auto range = [](std::vector<uint32_t>& out, uint32_t first, uint32_t last) {
        for (uint32_t c = first; c <= last; ++c)
            out.push_back(c);
    };
    // Offsets of every channel: the family rows are set in their three
    // kinds, the plain ones alone.
    auto channels = [&](std::vector<uint32_t>& out,
                        std::initializer_list<std::pair<uint32_t, uint32_t>> offsets) {
        for (int c = 1; c <= 4; ++c)
            for (const auto& r : offsets)
                range(out, TujekTable::channelCode(c, r.first), TujekTable::channelCode(c, r.second));
    };
    // The voltage blocks of the instantaneous values, maxima and minima lie ten codes apart. In
    // each the first six codes are voltages, the seventh is the frequency and the last three are
    // distortions, which is why 864 to 869, 870 and 871 to 873 appear under different units.
    AnalyserUnitEntry v{L"V", false, {}, {}};
    for (uint32_t kind = 0; kind < 3; ++kind)
        range(v.plainCodes, 864 + 10 * kind, 869 + 10 * kind);
    range(v.plainCodes, 894, 896);
    t.push_back(v);
    AnalyserUnitEntry a{L"A", false, {}, {}};
    // The fundamental currents, three phases per channel. Channels are 45 codes apart because
    // fifteen orders of three phases each are kept: 939 to 941, then 984 to 986 and so on.
    for (uint32_t c = 0; c < 4; ++c)
        range(a.plainCodes, 939 + 45 * c, 941 + 45 * c);
    channels(a.familyCodes, {{0, 2}});
    channels(a.plainCodes, {{144, 159}});
    t.push_back(a);
    AnalyserUnitEntry d{L"D", true, {}, {}};
    for (uint32_t kind = 0; kind < 3; ++kind)
        range(d.plainCodes, 871 + 10 * kind, 873 + 10 * kind);
    channels(d.familyCodes, {{45, 47}});
    t.push_back(d);
    t.push_back({L"HZ", true, {}, {870, 880, 890}});
    AnalyserUnitEntry apva{L"AP-VA", false, {}, {}};
    // Active power on the positive and the negative side, then apparent power on both sides; each
    // run of four is three phases and the total.
    channels(apva.familyCodes, {{3, 6}, {24, 27}, {15, 18}, {36, 39}});
    channels(apva.plainCodes, {{160, 167}});
    t.push_back(apva);
    AnalyserUnitEntry cpip{L"CP-IP", false, {}, {}};
    channels(cpip.familyCodes, {{7, 10}, {11, 14}, {28, 31}, {32, 35}});
    t.push_back(cpip);
    AnalyserUnitEntry ae{L"AE", false, {}, {}};
    // The sub-channel offsets come in threes, one for each sub-channel, in the order that
    // decodeSubChannelEnergies writes: 192 to 194 are the positive active energies, 204 to 206 the
    // negative ones.
    channels(ae.plainCodes, {{168, 168}, {172, 172}, {192, 194}, {204, 206}});
    t.push_back(ae);
    AnalyserUnitEntry ceie{L"CE-IE", false, {}, {}};
    channels(
        ceie.plainCodes,
        {{169, 169}, {170, 170}, {173, 173}, {174, 174}, {195, 197}, {198, 200}, {207, 209}, {210, 212}});
    t.push_back(ceie);
    AnalyserUnitEntry vae{L"VAE", false, {}, {}};
    channels(vae.plainCodes, {{171, 171}, {175, 175}, {201, 203}, {213, 215}});
    t.push_back(vae);
    AnalyserUnitEntry arm{L"ARM", true, {}, {}};
    // 42 codes are the orders 2 to 15 of three phases, next to the three fundamentals that carry
    // V. The currents below repeat this for each channel.
    range(arm.plainCodes, 897, 938);
    for (uint32_t c = 0; c < 4; ++c)
        range(arm.plainCodes, 942 + 45 * c, 983 + 45 * c);
    t.push_back(arm);
    return t;
}

// The progress object is optional, so setup requests may run without one.
void tujekProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// A signed 32-bit number of the document (absent or empty: 0).
bool tujekParseSigned(const XmlNode* node, const wchar_t* path, int32_t& out) {
    // Accepts spaces around a decimal number with an optional sign. "  -250 " gives -250, while
    // "12a", "-", "0x10" and 2147483648 are refused. On a refusal out keeps the value it had.
    XCString text;
    node->getChildTextUtf8(text, path, "");
    const char* begin = text.data();
    while (*begin == ' ')
        ++begin;
    if (!*begin) {
        out = 0;
        return true;
    }
    // strtoll reports no error when it finds no digits and would also skip further white space, so
    // a digit is demanded directly behind the sign before it is called.
    const char* digits = *begin == '-' || *begin == '+' ? begin + 1 : begin;
    if (*digits < '0' || *digits > '9')
        return false;
    // strtoll sets errno on overflow but does not clear it on success; without this line an older
    // error would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(begin, &end, 10);
    while (end && *end == ' ')
        ++end;
    // The value is held in a long long, so numbers just outside 32 bits can still be compared with
    // the limits instead of wrapping in the cast.
    if (errno != 0 || !end || *end || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

// The maximum-demand window of the document as its register value: the
// texts the reader writes ("Fixed" 1, "Slicing" 0) or a number.
bool tujekWindowType(const XmlNode* node, unsigned& out) {
    // The two words are compared exactly, including case; other text goes to the number parser,
    // which decides whether it is allowed.
    XCWString text;
    node->getChildText(text, L"windowType", L"");
    if (text.equals(L"Fixed")) {
        out = 1;
        return true;
    }
    if (text.equals(L"Slicing")) {
        out = 0;
        return true;
    }
    return XCDriverDeviceAnalyser::parseSetupNumber(node, L"windowType", AnalyserU16, 0, out);
}

// The phase a sub-channel is wired to: "L1" 0, "L2" 1, "L3" 2; -1 for
// another text.
int tujekPhaseCode(const XmlNode* channel, const wchar_t* path) {
    // The codes returned here are the two-bit values tujekChannelPair packs into the mode
    // register. An absent phase is read as empty text and so gives -1 too.
    XCWString text;
    channel->getChildText(text, path, L"");
    if (text.equals(L"L1"))
        return 0;
    if (text.equals(L"L2"))
        return 1;
    if (text.equals(L"L3"))
        return 2;
    return -1;
}

const wchar_t* const kTujekSubPaths[3] = {L"i1", L"i2", L"i3"};
const wchar_t* const kTujekLinePaths[3] = {L"l1", L"l2", L"l3"};

// The registers of the channel modes of a pair of channels from the
// document, with their single-phase marks; false for a missing channel or
// a text that is not allowed.
bool tujekChannelPair(XmlNode* channels, int pair, uint16_t& value, bool (&mono)[2]) {
    // One register describes two channels: bits 0 to 5 are the phases of the first, two bits for
    // each sub-channel, bits 6 to 11 those of the second, and bits 12 and 13 their single-phase
    // marks. With channel 1 single-phase, channel 2 three-phase and both wired L1, L2, L3 the
    // result is 0x1000 + 0x0024 + 0x0900 = 0x1924. After a false return value and mono may be
    // partly filled.
    value = 0;
    for (int second = 0; second < 2; ++second) {
        // Pair 0 covers channels 1 and 2, pair 1 covers 3 and 4; the document counts channels from
        // 1.
        const XmlNode* channel = channels->findNodeFormat(L"channel?num=%d?", 2 * pair + second + 1);
        if (!channel)
            return false;
        XCWString flag;
        channel->getChildText(flag, L"isMonoPh", L"");
        // Only the exact texts "T" and "F" are taken, so an absent mark refuses the document
        // rather than counting as three-phase.
        if (flag.equals(L"T"))
            mono[second] = true;
        else if (flag.equals(L"F"))
            mono[second] = false;
        else
            return false;
        if (mono[second])
            value = static_cast<uint16_t>(value | (0x1000u << second));
        for (int s = 0; s < 3; ++s) {
            const int phase = tujekPhaseCode(channel, kTujekSubPaths[s]);
            if (phase < 0)
                return false;
            value = static_cast<uint16_t>(value | (static_cast<unsigned>(phase) << (6 * second + 2 * s)));
        }
    }
    return true;
}

// Whether every value of the document is allowed and fits its register,
// and every required section is there; checked before anything is written.
bool tujekDocumentFits(XmlNode* root, bool rezi) {
    // Runs the same parsers as writeSetup and throws the numbers away. writeSetup ignores the
    // parsers' results because of this pass, so a field added there needs its check here. The root
    // must not be null.
    if (rezi) {
        XmlNode* channels = root->findNode(L"channels");
        if (!channels)
            return false;
        for (int pair = 0; pair < 2; ++pair) {
            uint16_t value = 0;
            bool mono[2] = {false, false};
            if (!tujekChannelPair(channels, pair, value, mono))
                return false;
        }
    }
    XmlNode* ratios = root->findNode(L"transformationsRelation");
    XmlNode* demands = root->findNode(L"maxDemands");
    XmlNode* thd = root->findNode(L"thd");
    // These three sections are required even when empty. The distortion entries get no check of
    // their own, as writeSetup turns any text into 0 or 1.
    if (!ratios || !demands || !thd)
        return false;
    unsigned u = 0;
    for (int n = 0; n < 4; ++n) {
        const XmlNode* ratio = ratios->findNodeFormat(L"transRatio?num=%d?", n);
        // Single entries may be missing; writeSetup then leaves their registers as they are.
        if (!ratio)
            continue;
        // The voltage ratio belongs to the device as a whole and travels with entry 0, so the
        // other entries are not asked for it.
        if (n == 0 &&
            (!XCDriverDeviceAnalyser::parseSetupNumber(ratio, L"primaryVoltage", AnalyserU32, 1, u) ||
             !XCDriverDeviceAnalyser::parseSetupNumber(ratio, L"secondaryVoltage", AnalyserU16, 1, u)))
            return false;
        if (!XCDriverDeviceAnalyser::parseSetupNumber(ratio, L"primaryCurrent", AnalyserU16, 5, u))
            return false;
        // The line currents are checked whether or not the entry is single-phase, since the writer
        // chooses the form by the presence of "l1" later.
        for (const wchar_t* path : kTujekLinePaths)
            if (!XCDriverDeviceAnalyser::parseSetupNumber(ratio, path, AnalyserU16, 5, u))
                return false;
    }
    for (int k = 0; k < 4; ++k) {
        const XmlNode* demand = demands->findNodeFormat(L"maxDemand?num=%d?", k);
        if (demand && (!XCDriverDeviceAnalyser::parseSetupNumber(demand, L"period", AnalyserU16, 0, u) ||
                       !tujekWindowType(demand, u)))
            return false;
    }
    // The alarms section is optional, unlike the three above, because readSetup writes it only for
    // a device with fitted outputs.
    if (XmlNode* alarms = root->findNode(L"alarms"))
        for (int k = 0; k < 4; ++k) {
            const XmlNode* alarm = alarms->findNodeFormat(L"alarm?num=%d?", k);
            int32_t s = 0;
            if (alarm && (!tujekParseSigned(alarm, L"max", s) || !tujekParseSigned(alarm, L"min", s) ||
                          !XCDriverDeviceAnalyser::parseSetupNumber(alarm, L"varCode", AnalyserU16, 0, u) ||
                          !XCDriverDeviceAnalyser::parseSetupNumber(alarm, L"delay", AnalyserU16, 0, u)))
                return false;
        }
    return true;
}

} // namespace

// Variant 1 gives a REZI; any other number falls back to the plain TUJEK with variant 0. The
// caller receives a newly allocated object.
XCDriverDevice* createDriverDeviceTUJEK(int variant) {
    if (variant == 1)
        return new XCDriverDeviceREZI(1);
    return new XCDriverDeviceTUJEK(0);
}

XCDriverDeviceTUJEK::XCDriverDeviceTUJEK(int variant)
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceTUJEK()), channelResetPending(false),
      digitalOutputCount(0), channelResetCoil(2111), modelVariant(variant == 1 ? 1 : 0) {
    // Every flag and array starts defined, so no path reads a value the
    // poll cycle has not written yet.
    resetMaxMinPending = false;
    for (int p = 0; p < 3; ++p)
        maxReactive[p] = maxReactiveExport[p] = minReactive[p] = minReactiveExport[p] = 0;
    // Until the first channel block is decoded, each phase and total counts as being on the
    // positive side, so a demand decoded earlier would land there.
    for (auto& channel : activePowerPositive)
        for (auto& kind : channel)
            for (uint8_t& position : kind)
                position = 1;
    for (bool& mono : monoPhase)
        mono = false;
}

XCDriverDeviceTUJEK::~XCDriverDeviceTUJEK() {}

bool XCDriverDeviceTUJEK::isMonoPhase(int channel) const {
    // Channels count from 1; a number outside 1 to 4 is answered with false instead of reading
    // past the array.
    return channel >= 1 && channel <= 4 && monoPhase[channel - 1];
}

void XCDriverDeviceTUJEK::setMonoPhase(int channel, bool mono) {
    if (channel < 1 || channel > 4)
        return;
    // The mark and the enabled codes derived from it change under one lock, so a reader that takes
    // driverMutex does not see one without the other. If the lock is not obtained, nothing
    // changes.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"circuit"))
        return;
    monoPhase[channel - 1] = mono;
    applyChannelModes();
}

const XCWString& XCDriverDeviceTUJEK::getSubChannelName(int subChannel) const {
    static const XCWString none;
    // Sub-channels are numbered 1 to 12 through all channels. Since a reference is returned, an
    // invalid number gets a static empty text that outlives the call.
    return subChannel >= 1 && subChannel <= 12 ? subChannelNames[subChannel - 1] : none;
}

bool XCDriverDeviceTUJEK::readCircuitConfiguration(CircuitConfiguration& out) {
    // The marks and the names are copied under one lock, so the caller gets a consistent set it
    // can use after the lock is gone. On false, out is not touched.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"circuit"))
        return false;
    for (int c = 0; c < 4; ++c) {
        out.circuitIsSinglePhase[c] = monoPhase[c];
        for (int s = 0; s < 3; ++s)
            out.circuitNames[c][s] = subChannelNames[3 * c + s];
    }
    return true;
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceTUJEK::loadConfig(const XmlNode* element) {
    if (!XCDriverDevice::loadConfig(element))
        return 0;
    // The names are optional: without them the configuration still counts as loaded, and only a
    // failure of the base class gives 0.
    XmlNode* names = const_cast<XmlNode*>(element)->findNode(L"channelNames");
    if (!names)
        return 1;
    // The names are read in order; a missing channel or sub-channel ends
    // the reading, the names not reached keep their values.
    for (int c = 1; c <= 4; ++c) {
        XmlNode* channel = names->findNodeFormat(L"channel?num=%d?", c);
        if (!channel)
            return 1;
        for (int s = 1; s <= 3; ++s) {
            const XmlNode* sub = channel->findNodeFormat(L"subChannel?num=%d?", s);
            if (!sub)
                return 1;
            // Twelve names lie in one flat array, three to a channel: channel 2, sub-channel 3
            // goes to index 3 * 1 + 2 = 5.
            sub->getChildText(subChannelNames[3 * (c - 1) + (s - 1)], L"name", L"");
        }
    }
    return 1;
}

int XCDriverDeviceTUJEK::start() {
    XCDriverDeviceAnalyser::start();
    for (int p = 0; p < 3; ++p)
        maxReactive[p] = maxReactiveExport[p] = minReactive[p] = minReactiveExport[p] = 0;
    // A reset asked for before the start is dropped here and not sent in the first cycle.
    resetMaxMinPending = false;
    channelResetPending = false;
    // The list of bits ends with -1. Bit 3 is included for now; identify takes it out when no
    // output is fitted.
    setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    return 1;
}

// Only notes which command is wanted; sendPendingCommands sends it on the line later. Nothing is
// noted if the base class refuses the handle.
bool XCDriverDeviceTUJEK::resetVariable(VariableHandle handle) {
    if (!XCDriverDevice::resetVariable(handle))
        return false;
    const uint32_t code = handleCode(handle);
    const bool secondWord = (handle >> 32) != 0;
    const uint32_t offset = code % TujekTable::kChannelSize;
    // Codes below kCodeVI1 belong to the channels, kChannelSize codes each, so the remainder is
    // the offset within a channel and the quotient its number from 0. A maximum demand of the
    // third channel gives coil 2111 + 2 = 2113. Other variables, and handles with a non-zero upper
    // half, ask for the common maximum and minimum reset instead.
    if (!secondWord && code < TujekTable::kCodeVI1 && offset >= TujekTable::kOffsetMaxDemand &&
        offset < TujekTable::kOffsetEnergy) {
        channelResetCoil = 2111 + static_cast<int>(code / TujekTable::kChannelSize);
        channelResetPending = true;
    } else {
        resetMaxMinPending = true;
    }
    return true;
}

const AnalyserUnitEntry* XCDriverDeviceTUJEK::unitEntries(size_t& count) const {
    // The static table outlives the call, which the returned pointer needs.
    static const std::vector<AnalyserUnitEntry> table = tujekUnitTable();
    count = table.size();
    return table.data();
}

void XCDriverDeviceTUJEK::setKindsDisplayFormat(uint32_t code, int factor, int decimals, bool voltageBlock) {
    // For the voltage block code is an offset within the ten codes of one kind, and the format is
    // set for instantaneous values, maxima and minima alike. With code 6 this reaches the three
    // frequencies. In the other case code goes on unchanged.
    if (voltageBlock) {
        for (uint32_t kind = 0; kind < 3; ++kind)
            setUnitDisplayFormat(TujekTable::kCodeVI1 + 10 * kind + code, factor, decimals);
        return;
    }
    setBlockDisplayFormat(code, factor, decimals);
}

void XCDriverDeviceTUJEK::applyChannelModes() {
    // A single-phase channel is three separate circuits, so its sums have no meaning: the
    // three-phase powers, cos phi, power factors, demands and channel energies are switched off
    // and the sub-channel energies on. A three-phase channel gets the opposite. The values of the
    // single phases are left alone in both cases. Callers hold driverMutex.
    static const uint32_t totals[] = {6, 10, 14, 18, 22, 23, 27, 31, 35, 39, 43, 44};
    static const uint32_t demands[] = {147, 151, 155, 159, 160, 161, 162, 163, 164, 165, 166, 167};
    for (int c = 1; c <= 4; ++c) {
        const bool mono = monoPhase[c - 1];
        for (uint32_t o = TujekTable::kOffsetSubEnergy; o < TujekTable::kChannelSize; ++o)
            enableCode(TujekTable::channelCode(c, o), mono);
        for (uint32_t o = TujekTable::kOffsetEnergy; o < TujekTable::kOffsetSubEnergy; ++o)
            enableCode(TujekTable::channelCode(c, o), !mono);
        // The offsets of the totals on both sides, repeated for the maxima and minima, which lie
        // kMaximaOffset and twice that further on.
        for (uint32_t o : totals)
            for (uint32_t kind = 0; kind < 3; ++kind)
                enableCode(TujekTable::channelCode(c, o + TujekTable::kMaximaOffset * kind), !mono);
        // The demand offsets have no such copies; instantaneous and maximum demands are listed
        // side by side, for example 147 and 151.
        for (uint32_t o : demands)
            enableCode(TujekTable::channelCode(c, o), !mono);
    }
}

// ------------------------------------------------------------ identification

const AnalyserIdentity& XCDriverDeviceTUJEK::identity() const {
    return modelVariant == 0 ? kTujekIdentity : kReziIdentity;
}

bool XCDriverDeviceTUJEK::readFirmwareVersion(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, 1500, 2, 4, 1))
        return false;
    const int r0 = t.getRegister(1500), r1 = t.getRegister(1501);
    // Two registers hold four characters, high byte first: 0x3132 and 0x3334 give "1234". The
    // closing 0 ends the text for assign.
    const wchar_t chars[5] = {static_cast<wchar_t>(r0 >> 8), static_cast<wchar_t>(r0 & 0xFF),
                              static_cast<wchar_t>(r1 >> 8), static_cast<wchar_t>(r1 & 0xFF), 0};
    firmwareText.assign(chars);
    return true;
}

bool XCDriverDeviceTUJEK::readChannelModes(XCDriverConnection* line, int pair, unsigned& value) {
    std::vector<uint16_t> block;
    // Pair 0 is register 3010 for channels 1 and 2, pair 1 is 3011 for channels 3 and 4. The bits
    // are laid out as in tujekChannelPair.
    if (!readSetupRegisters(line, 3010 + pair, 1, block))
        return false;
    value = block[0];
    return true;
}

// Goes from the cheapest test to the full one: serial number, model, firmware, status bits,
// channel modes. All reads on the line come before the lock, so other threads do not wait for the
// device while it answers.
bool XCDriverDeviceTUJEK::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t serial = 0;
    if (!readSerialNumber(line, identity().serialAddress, serial, 1))
        return false;
    // A presence check is content with any readable serial number, whatever the model.
    if (presenceOnly)
        return true;
    if (!isModelSerial(serial)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    if (!readFirmwareVersion(line))
        return false;
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 96, 1, 1))
        return false;
    // The last eight of the 96 bits hold the model number, 1 for variant 0 and 2 for variant 1. It
    // has to agree with the serial number test above.
    if (bits.getBitsValue(10088, 8) != static_cast<unsigned>(modelVariant + 1)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    // Collected in a local array first, so a failed read of the second pair leaves the marks in
    // use untouched.
    bool mono[4] = {false, false, false, false};
    if (modelVariant == 1)
        for (int pair = 0; pair < 2; ++pair) {
            unsigned modes = 0;
            if (!readChannelModes(line, pair, modes))
                return false;
            mono[2 * pair] = (modes & 0x1000u) != 0;
            mono[2 * pair + 1] = (modes & 0x2000u) != 0;
        }

    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    // Counted anew at each identification; otherwise repeated calls would add up.
    digitalOutputCount = 0;
    for (uint32_t n = 0; n < 4; ++n) {
        const bool fitted = bits.isBitSetMsbFirst(kTujekOutputFittedBit[n]);
        if (fitted)
            ++digitalOutputCount;
        enableCode(TujekTable::kCodeDO1 + n, fitted);
    }
    // On a plain TUJEK the device is not asked for modes, so the marks already held stay as they
    // are.
    if (modelVariant == 1)
        for (int c = 0; c < 4; ++c)
            monoPhase[c] = mono[c];
    applyChannelModes();
    // Released before the selection flags are set; those need only the count that was just made.
    values.unlock();
    if (digitalOutputCount > 0)
        setSelectionFlagBits(0, 2, 3, 4, 5, 6, 7, -1);
    else
        setSelectionFlagBits(0, 2, 4, 5, 6, 7, -1);
    return true;
}

bool XCDriverDeviceTUJEK::isBaudRateSupported(int speedCode) const {
    return isSpeedBlockCode(speedCode);
}

int XCDriverDeviceTUJEK::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    // Registers 10050-10055; the block ends with 1.
    return setSpeedBlock(line, newStation, speedCode, AnalyserSpeedBlock{10050, 3, 1});
}

// ------------------------------------------------------------ poll cycle

const AnalyserReadStep* XCDriverDeviceTUJEK::readSteps(int& count) const {
    // The count is the same for both models; stepVisited is what keeps a plain TUJEK from the last
    // four.
    count = kTujekStepCount;
    return tujekStepTable().data();
}

bool XCDriverDeviceTUJEK::stepVisited(int step) const {
    return step < kTujekFirstSubChannelStep || modelVariant == 1;
}

// Each flag is cleared only after its coil was sent. A failure returns with the flag still set, so
// the command is tried again at the next call, and a failing common reset also holds back the
// channel reset.
bool XCDriverDeviceTUJEK::sendPendingCommands(XCDriverConnection* line) {
    if (resetMaxMinPending) {
        if (!sendCommandCoilOnce(line, kTujekMaxMinResetCoil))
            return false;
        newData = false;
        errorCount = 0;
        resetMaxMinPending = false;
    }
    if (channelResetPending) {
        if (!sendCommandCoilOnce(line, channelResetCoil))
            return false;
        newData = false;
        errorCount = 0;
        channelResetPending = false;
    }
    return true;
}

void XCDriverDeviceTUJEK::afterStoredPeriod() {
    // The maxima and minima start afresh for the next stored period; the coil goes out with the
    // next sendPendingCommands.
    resetMaxMinPending = true;
}

const AnalyserOutputCoil* XCDriverDeviceTUJEK::outputCoils(size_t& count) const {
    count = 4;
    return kTujekOutputs;
}

void XCDriverDeviceTUJEK::assign(uint32_t code, double value) {
    // A code without a variable is passed over, so the decoders need not know which variables
    // exist.
    if (XCVSVariable* v = findVariableByCode(code))
        v->assignDouble(value);
}

// Decodes twenty registers from q into the ten codes from b. The device sends three voltages, the
// frequency, three more voltages and three distortions, while the table puts the frequency after
// all six voltages, hence the separate b + 6. Everything is in tenths: 2301 becomes 230.1.
void XCDriverDeviceTUJEK::decodeVoltages(uint32_t b, const XCModBusTransaction& a, int q) {
    for (uint32_t i = 0; i < 3; ++i) {
        const int r = q + 2 * static_cast<int>(i);
        assign(b + i, analyserU32(a, r) * 0.1);
        assign(b + 3 + i, analyserU32(a, r + 8) * 0.1);
        assign(b + 7 + i, analyserU32(a, r + 14) * 0.1);
    }
    assign(b + 6, analyserU32(a, q + 6) * 0.1);
}

// Decodes the 48 registers from q: ten for each phase, then the three-phase values from q + 30 and
// three distortions from q + 42. kind is 0 for instantaneous values, 1 for maxima and 2 for
// minima, and moves all codes by kMaximaOffset. The signs found here are kept for the demand
// decoders, so this has to run before them.
void XCDriverDeviceTUJEK::decodeChannelBlock(int c, int kind, const XCModBusTransaction& a, int q) {
    const uint32_t b = TujekTable::channelCode(c, TujekTable::kMaximaOffset * static_cast<uint32_t>(kind));
    // Offsets of the active, capacitive, inductive, apparent power and the
    // power factor on the positive and the negative side.
    static const uint32_t positive[5] = {3, 7, 11, 15, 19};
    static const uint32_t negative[5] = {24, 28, 32, 36, 40};
    for (int p = 1; p <= 3; ++p) {
        const int o = q + 10 * (p - 1);
        const uint32_t i = static_cast<uint32_t>(p - 1);
        const int32_t power = analyserS32(a, o + 2);
        const int32_t reactive = analyserS32(a, o + 4);
        // The sign of the active power picks the side; zero counts as positive. With power -1500
        // and reactive 200 in kind 0, the positive codes become 0, offset 24 gets 1.5, the
        // inductive offset 32 gets 0.2 and the capacitive offset 28 gets 0.
        const bool ahead = power >= 0;
        const uint32_t* side = ahead ? positive : negative;
        const uint32_t* other = ahead ? negative : positive;
        assign(b + i, analyserU32(a, o) * 0.001);
        // The side not in use is cleared, or it would go on showing the value from before the
        // direction changed.
        for (int k = 0; k < 5; ++k)
            assign(b + other[k] + i, 0.0);
        assign(b + side[0] + i, std::fabs(static_cast<double>(power)) * 0.001);
        switch (kind) {
        case 0:
            assign(b + side[1] + i, reactive < 0 ? -static_cast<double>(reactive) * 0.001 : 0.0);
            assign(b + side[2] + i, reactive < 0 ? 0.0 : reactive * 0.001);
            break;
        case 1:
            // Maxima and minima of the reactive power can't be split yet, because one signed
            // extreme may feed either the capacitive or the inductive value. They wait here in raw
            // form. The arrays have no channel index, so decodeReactiveExtremes must run before
            // the next channel is decoded.
            maxReactive[i] = ahead ? reactive : 0;
            maxReactiveExport[i] = ahead ? 0 : reactive;
            break;
        default:
            minReactive[i] = ahead ? reactive : 0;
            minReactiveExport[i] = ahead ? 0 : reactive;
            break;
        }
        assign(b + side[3] + i, std::fabs(static_cast<double>(analyserS32(a, o + 6))) * 0.001);
        assign(b + side[4] + i, analyserS32(a, o + 8) * 0.01);
        // Remembered per channel and kind: decodeInstantDemands looks at kind 0,
        // decodeMaximumDemands at kind 1. Index 3, set further down, is the three-phase total.
        activePowerPositive[c - 1][kind][i] = ahead ? 1 : 0;
    }
    // The three-phase values: active, inductive, capacitive, apparent power,
    // cos phi and power factor on either side.
    static const uint32_t totalPositive[6] = {6, 14, 10, 18, 23, 22};
    static const uint32_t totalNegative[6] = {27, 35, 31, 39, 44, 43};
    // The total has a sign of its own, so it may fall on another side than a single phase.
    const int32_t total = analyserS32(a, q + 30);
    const bool ahead = total >= 0;
    const uint32_t* side = ahead ? totalPositive : totalNegative;
    for (uint32_t offset : ahead ? totalNegative : totalPositive)
        assign(b + offset, 0.0);
    assign(b + side[0], std::fabs(static_cast<double>(total)) * 0.001);
    for (int k = 1; k <= 3; ++k)
        assign(b + side[k], std::fabs(static_cast<double>(analyserS32(a, q + 30 + 2 * k))) * 0.001);
    assign(b + side[4], analyserS32(a, q + 38) * 0.01);
    assign(b + side[5], analyserS32(a, q + 40) * 0.01);
    for (uint32_t i = 0; i < 3; ++i)
        assign(b + 45 + i, analyserU32(a, q + 42 + 2 * static_cast<int>(i)) * 0.1);
    activePowerPositive[c - 1][kind][3] = ahead ? 1 : 0;
}

// q is the start of the channel's whole instantaneous block, not of this read, so the registers
// used are q + 48 to q + 75. The instantaneous block of the same channel must have been decoded
// first for its signs.
void XCDriverDeviceTUJEK::decodeInstantDemands(int c, const XCModBusTransaction& a, int q) {
    const uint32_t v = TujekTable::channelCode(c, 0);
    // Two power demands carry their own sign: -2500 writes 0 to the positive offset and 2.5 to the
    // negative one, four codes higher.
    for (uint32_t k = 0; k < 2; ++k) {
        const int32_t x = analyserS32(a, q + 48 + 2 * static_cast<int>(k));
        assign(v + 160 + k, x >= 0 ? x * 0.001 : 0.0);
        assign(v + 164 + k, x >= 0 ? 0.0 : -static_cast<double>(x) * 0.001);
    }
    // The side of a current demand is taken from the sign of the active power in the instantaneous
    // block, for the total here and for each phase below.
    const bool totalAhead = activePowerPositive[c - 1][0][3] != 0;
    const double total = analyserS32(a, q + 52) * 0.001;
    assign(v + 147, totalAhead ? total : 0.0);
    assign(v + 155, totalAhead ? 0.0 : total);
    for (uint32_t i = 0; i < 3; ++i) {
        const bool ahead = activePowerPositive[c - 1][0][i] != 0;
        const double demand = analyserS32(a, q + 54 + 2 * static_cast<int>(i)) * 0.001;
        assign(v + 144 + i, ahead ? demand : 0.0);
        assign(v + 152 + i, ahead ? 0.0 : demand);
    }
    // Energies in the device's order: AE, IE, CE, VAE, NAE, NIE, NCE, NVAE.
    static const uint32_t energy[8] = {168, 170, 169, 171, 172, 174, 173, 175};
    for (int k = 0; k < 8; ++k)
        assign(v + energy[k], analyserU32(a, q + 60 + 2 * k) * 0.001);
}

// Works like decodeInstantDemands on the twelve registers from q + 48, with q the start of the
// maxima block. The offsets are those of the maximum demands, and the sides come from the signs
// stored with kind 1, so the maxima block of this channel has to come first.
void XCDriverDeviceTUJEK::decodeMaximumDemands(int c, const XCModBusTransaction& a, int q) {
    const uint32_t v = TujekTable::channelCode(c, 0);
    for (uint32_t k = 0; k < 2; ++k) {
        const int32_t x = analyserS32(a, q + 48 + 2 * static_cast<int>(k));
        assign(v + 162 + k, x >= 0 ? x * 0.001 : 0.0);
        assign(v + 166 + k, x >= 0 ? 0.0 : -static_cast<double>(x) * 0.001);
    }
    const bool totalAhead = activePowerPositive[c - 1][1][3] != 0;
    const double total = analyserS32(a, q + 52) * 0.001;
    assign(v + 151, totalAhead ? total : 0.0);
    assign(v + 159, totalAhead ? 0.0 : total);
    for (uint32_t i = 0; i < 3; ++i) {
        const bool ahead = activePowerPositive[c - 1][1][i] != 0;
        const double demand = analyserS32(a, q + 54 + 2 * static_cast<int>(i)) * 0.001;
        assign(v + 148 + i, ahead ? demand : 0.0);
        assign(v + 156 + i, ahead ? 0.0 : demand);
    }
}

// The device gives one signed maximum and minimum reactive power per phase
// (negative capacitive, positive inductive); they become the maxima and
// minima of the capacitive and inductive magnitudes, on the side of the
// active power they were read with.
void XCDriverDeviceTUJEK::decodeReactiveExtremes(int c) {
    // Relies on the raw extremes that decodeChannelBlock left for the same channel, so decodeStep
    // calls it right after the minima block.
    const uint32_t v = TujekTable::channelCode(c, 0);
    for (int side = 0; side < 2; ++side) {
        const int32_t* maxima = side == 0 ? maxReactive : maxReactiveExport;
        const int32_t* minima = side == 0 ? minReactive : minReactiveExport;
        const uint32_t inductive = side == 0 ? 11 : 32;
        const uint32_t capacitive = side == 0 ? 7 : 28;
        for (uint32_t i = 0; i < 3; ++i) {
            // 48 and 96 lead from the instantaneous offsets to the maxima and the minima.
            const uint32_t ipMax = v + 48 + inductive + i, cpMax = v + 48 + capacitive + i;
            const uint32_t ipMin = v + 96 + inductive + i, cpMin = v + 96 + capacitive + i;
            const int32_t high = maxima[i], low = minima[i];
            // Capacitive values are negative, so their extremes swap: the lowest reading is the
            // largest capacitive power. With high 300 and low -200 the inductive maximum is 0.3,
            // the capacitive maximum 0.2 and both minima 0. With high -100 and low -400 the
            // capacitive minimum is 0.1, its maximum 0.4 and the inductive values 0.
            if (high >= 0) {
                assign(ipMax, high * 0.001);
                assign(cpMax, 0.0);
            } else {
                assign(ipMax, 0.0);
                assign(cpMin, -static_cast<double>(high) * 0.001);
            }
            if (low >= 0) {
                assign(ipMin, low * 0.001);
                assign(cpMin, 0.0);
            } else {
                assign(ipMin, 0.0);
                assign(cpMax, -static_cast<double>(low) * 0.001);
                // A range that crosses zero has touched zero, so the capacitive minimum is 0. When
                // high is negative too, the minimum was set from it above and must stay.
                if (high >= 0)
                    assign(cpMin, 0.0);
            }
        }
    }
}

void XCDriverDeviceTUJEK::decodeHarmonicGroup(int g, bool fundamental, const XCModBusTransaction& a) {
    // Groups 0 to 2 are the phase voltages, 3 to 14 the currents of channel
    // (g - 3) / 3 + 1, phase (g - 3) % 3 + 1.
    const bool voltage = g < 3;
    // The codes of one current channel span 45. Group 7 gives (7 - 3) / 3 = 1 and (7 - 3) % 3 = 1,
    // so channel 2, phase 2, and its registers start at 2600 + 16 * 7 = 2712.
    const uint32_t f = voltage ? TujekTable::kCodeARM1V1 + static_cast<uint32_t>(g)
                               : TujekTable::kCodeARMC11A1 + 45 * static_cast<uint32_t>((g - 3) / 3) +
                                     static_cast<uint32_t>((g - 3) % 3);
    const int first = 2600 + 16 * g;
    if (fundamental) {
        // The fundamental is a 32-bit value in tenths for a voltage and in ten-thousandths for a
        // current.
        assign(f, analyserU32(a, first) * (voltage ? 0.1 : 0.0001));
        return;
    }
    // The three phases of an order lie side by side, so successive orders of one phase are three
    // codes apart: order 3 is read from first + 3 and goes to f + 6.
    for (int n = 2; n <= 15; ++n)
        assign(f + 3 * static_cast<uint32_t>(n - 1), a.getRegister(first + n) * 0.1);
}

void XCDriverDeviceTUJEK::decodeOutputs(const XCModBusTransaction& a) {
    // Bit 0 is DO1: a value of 5 sets DO1 and DO3 to 1. Outputs that identify found not fitted are
    // disabled and keep their value.
    const int states = a.getRegister(20001);
    for (uint32_t n = 0; n < 4; ++n) {
        XCVSVariable* output = findVariableByCode(TujekTable::kCodeDO1 + n);
        if (output && output->getEnabled())
            output->assignInt((states >> n) & 1);
    }
}

void XCDriverDeviceTUJEK::decodeSubChannelEnergies(int c, const XCModBusTransaction& a, int q) {
    // Per sub-channel eight counters in the device's order AE, IE, CE, VAE,
    // NAE, NIE, NCE, NVAE; the table keeps them by k = AE, CE, IE, VAE,
    // NAE, NCE, NIE, NVAE, three sub-channels per k.
    static const uint32_t k[8] = {0, 2, 1, 3, 4, 6, 5, 7};
    // Sub-channel 2 with counter 1, IE, reads the pair at q + 18 and goes to kOffsetSubEnergy + 3
    // * 2 + 1.
    for (int s = 1; s <= 3; ++s)
        for (int e = 0; e < 8; ++e)
            assign(TujekTable::channelCode(c, TujekTable::kOffsetSubEnergy + 3 * k[e] +
                                                  static_cast<uint32_t>(s - 1)),
                   analyserU32(a, q + 16 * (s - 1) + 2 * e) * 0.001);
}

// The step numbers are those of the table built by tujekSteps; both have to change together.
// Numbers outside the table are ignored.
void XCDriverDeviceTUJEK::decodeStep(int step, const XCModBusTransaction& a) {
    const std::vector<AnalyserReadStep>& steps = tujekStepTable();
    if (step < 0 || step >= kTujekStepCount)
        return;
    if (step <= 2) {
        decodeVoltages(TujekTable::kCodeVI1 + 10 * static_cast<uint32_t>(step), a, steps[step].address);
        return;
    }
    if (step <= 22) {
        // Five steps to a channel: step 8 is part 0 of channel 2, step 22 is part 4 of channel 4.
        const int c = (step - 3) / 5 + 1;
        const int part = (step - 3) % 5;
        const int instant = 20 + 76 * (c - 1), maxima = 344 + 60 * (c - 1), minima = 604 + 48 * (c - 1);
        switch (part) {
        case 0:
            decodeChannelBlock(c, 0, a, instant);
            break;
        case 1:
            decodeChannelBlock(c, 1, a, maxima);
            break;
        case 2:
            decodeChannelBlock(c, 2, a, minima);
            // The maxima came one step earlier and the minima just now, so both halves of the
            // reactive extremes belong to this channel.
            decodeReactiveExtremes(c);
            break;
        case 3:
            // Gets the block start although this step was read from 48 registers further on; the
            // offsets in the decoder already count from there.
            decodeInstantDemands(c, a, instant);
            break;
        default:
            decodeMaximumDemands(c, a, maxima);
            break;
        }
        return;
    }
    if (step <= 52) {
        // Steps come in pairs: 23 is the fundamental of group 0, 24 its orders 2 to 15, and 52 the
        // orders of group 14.
        decodeHarmonicGroup((step - 23) / 2, (step - 23) % 2 == 0, a);
        return;
    }
    if (step == 53) {
        decodeOutputs(a);
        return;
    }
    // Steps 54 to 57 are channels 1 to 4.
    decodeSubChannelEnergies(step - 53, a, steps[step].address);
}

// ------------------------------------------------------------ periodic records

int XCDriverDeviceTUJEK::getVariableHistoryFlags(VariableHandle handle) {
    return hasVariableHandle(handle) ? 64 : 0;
}

bool XCDriverDeviceTUJEK::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to) {
    // The kind is picked by variant here and by class in recordFileKind, so both must name the
    // same one for records to be found again.
    return queryHistoryFiles(records, from, to, modelVariant == 1 ? kTvvKind : kTvfKind);
}

void XCDriverDeviceTUJEK::prepareStoreRecord() {
    collectStoreValues(false);
}

void XCDriverDeviceTUJEK::writeStdRecord(const XCDateTime& time) {
    storeRecord(time);
}

unsigned XCDriverDeviceTUJEK::recordFileKind() const {
    return kTvfKind;
}

void XCDriverDeviceTUJEK::storeRecord(const XCDateTime& time) {
    writeTvfRecord(time, deviceFileCode());
}

// Tells the channel energies from all other codes. The sub-channel energies above kOffsetSubEnergy
// are not counted in, and neither are codes from kCodeVI1 on, which lie behind the channels.
bool XCDriverDeviceTUJEK::isCounterCode(uint32_t code) {
    if (code >= TujekTable::kCodeVI1)
        return false;
    const uint32_t offset = code % TujekTable::kChannelSize;
    return offset >= TujekTable::kOffsetEnergy && offset < TujekTable::kOffsetSubEnergy;
}

int32_t XCDriverDeviceTUJEK::deviceFileCode() {
    const XCDriverTypeTable* table = XCDriverTypeTable::getInstance();
    if (table == nullptr)
        return -1;
    // The entry is looked up by the name TUJEK for both models, as the REZI class uses this method
    // too. Without a type table the result is -1.
    return table->getDriverTableEntryField(XCDriverTypeTable::findDriverTypeIndex(XCWString(L"TUJEK")));
}

// ------------------------------------------------------------ device requests

int XCDriverDeviceTUJEK::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    // The base class is asked first. Only a type it does not support, and that is one of the four
    // handled here, goes on to the device.
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2 && type != 4 && type != 14))
        return base;
    // Confirms the identity before anything is read from or written to the device; a result other
    // than 0 is handed to the caller as the answer.
    const int identityCheck = verifyIdentity(line);
    if (identityCheck != 0)
        return identityCheck;
    if (type == 1)
        return readSetup(line, progress, document);
    if (type == 2)
        return writeSetup(line, progress, document);
    const XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_BAD_DOCUMENT;
    unsigned n = 0;
    if (type == 4) {
        // The lower limit matters: channel 0 would give coil 2104, the common reset of maxima and
        // minima. Channels 1 to 4 give 2105 to 2108.
        if (!parseSetupNumber(root, L"channel", AnalyserU16, 0, n) || n < 1 || n > 4)
            return REQUEST_BAD_DOCUMENT;
        return sendCommandCoil(line, 2104 + static_cast<int>(n));
    }
    if (!parseSetupNumber(root, L"subChannel", AnalyserU16, 0, n) || n < 1 || n > 12)
        return REQUEST_BAD_DOCUMENT;
    // The first sub-channel of a three-phase channel resets the whole
    // channel's counters.
    const bool mono = setupIsTrue(root, L"hasMonoPh");
    // Each sub-channel has its own coil, 2200 to 2211. Sub-channel 4 of a three-phase channel
    // gives 2100 + 3 / 3 = 2101 instead, the coil of channel 2, while sub-channel 5 stays at 2204.
    int coil = 2199 + static_cast<int>(n);
    if ((n - 1) % 3 == 0 && !mono)
        coil = 2100 + static_cast<int>((n - 1) / 3);
    return sendCommandCoil(line, coil);
}

int XCDriverDeviceTUJEK::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    XmlNode* root = document->createRoot(L"deviceCfg");
    // The sections are created before the first read, so their order does not depend on the
    // device, and the ones writeSetup insists on exist even when empty. After a failed read the
    // document stays partly filled.
    XmlNode* info = root->addChild(L"information");
    XmlNode* ratios = root->addChild(L"transformationsRelation");
    XmlNode* thd = root->addChild(L"thd");
    XmlNode* demands = root->addChild(L"maxDemands");
    XmlNode* channels = root->addChild(L"channels");
    tujekProgress(progress, 0);

    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 1500, 2, block))
        return REQUEST_NO_ANSWER;
    const wchar_t version[5] = {static_cast<wchar_t>(block[0] >> 8), static_cast<wchar_t>(block[0] & 0xFF),
                                static_cast<wchar_t>(block[1] >> 8), static_cast<wchar_t>(block[1] & 0xFF),
                                0};
    info->setChildText(L"version", version);
    tujekProgress(progress, 100.0 / 7);

    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 96, 1, 3))
        return REQUEST_NO_ANSWER;
    const unsigned model = bits.getBitsValue(10088, 8);
    info->setChildText(L"model", model == 1 ? L"TUJEK" : model == 2 ? L"TUJEK+" : L"UNKNOWN");
    const unsigned current = bits.getBitsValue(10013, 3);
    static const wchar_t* const currents[3] = {L"1A", L"5A", L"2A"};
    info->setChildText(L"currentInput", current < 3 ? currents[current] : current == 7 ? L"ITF" : L"UNKNOWN");
    const unsigned voltage = bits.getBitsValue(10009, 3);
    static const wchar_t* const voltages[3] = {L"300V", L"110V", L"500V"};
    info->setChildText(L"voltageInput", voltage < 3 ? voltages[voltage] : L"UNKNOWN");
    // One bit for each output, DO1 lowest: 5 means DO1 and DO3. The alarm section further down
    // goes by the same mask.
    unsigned fitted = 0;
    for (unsigned n = 0; n < 4; ++n)
        if (bits.isBitSetMsbFirst(kTujekOutputFittedBit[n]))
            fitted |= 1u << n;
    info->setChildUnsigned(L"hasAlarm", fitted);
    tujekProgress(progress, 200.0 / 7);

    bool mono[4] = {false, false, false, false};
    if (modelVariant == 1) {
        for (int c = 1; c <= 4; ++c) {
            const int second = (c - 1) % 2;
            unsigned modes = 0;
            // The register is shared by two channels, so it is read at channels 1 and 3 and kept
            // in block[0] for the channel that follows. block must not be used for anything else
            // inside this loop.
            if (second == 0 && !readChannelModes(line, (c - 1) / 2, modes))
                return REQUEST_NO_ANSWER;
            if (second == 0)
                block.assign(1, static_cast<uint16_t>(modes));
            modes = block[0];
            XmlNode* channel = channels->addChild(L"channel");
            channel->setChildInt(L"num", c);
            mono[c - 1] = (modes & (0x1000u << second)) != 0;
            channel->setChildText(L"isMonoPh", setupFlag(mono[c - 1]));
            static const wchar_t* const phases[3] = {L"L1", L"L2", L"L3"};
            for (int s = 0; s < 3; ++s) {
                const unsigned phase = (modes >> (6 * second + 2 * s)) & 3u;
                // Two bits can hold four values but there are three phases, so 3 would index past
                // the names.
                if (phase == 3)
                    return REQUEST_BAD_DEVICE_VALUE;
                channel->setChildText(kTujekSubPaths[s], phases[phase]);
            }
        }
    }

    if (!readSetupRegisters(line, 10000, 4, block))
        return REQUEST_NO_ANSWER;
    XmlNode* first = ratios->addChild(L"transRatio");
    first->setChildInt(L"num", 0);
    // The primary voltage fills two registers, high word first; the other two values take one
    // each.
    first->setChildUnsigned(L"primaryVoltage", (static_cast<unsigned>(block[0]) << 16) | block[1]);
    first->setChildUnsigned(L"secondaryVoltage", block[2]);
    // Left out for a single-phase channel 1, whose currents follow as l1 to l3. writeSetup takes
    // the absence as the sign to keep the device's own value.
    if (!mono[0])
        first->setChildUnsigned(L"primaryCurrent", block[3]);
    // Here num counts from 0, unlike the channels section, which counts from 1. The form follows
    // the mode: entry 2 is read from 11060 as three line currents or from 10020 as one primary
    // current. A three-phase entry 0 got its current above.
    for (int n = 0; n < 4; ++n) {
        XmlNode* ratio = first;
        if (n > 0) {
            ratio = ratios->addChild(L"transRatio");
            ratio->setChildInt(L"num", n);
        }
        if (mono[n]) {
            if (!readSetupRegisters(line, 11040 + 10 * n, 3, block))
                return REQUEST_NO_ANSWER;
            for (int s = 0; s < 3; ++s)
                ratio->setChildUnsigned(kTujekLinePaths[s], block[static_cast<size_t>(s)]);
        } else if (n > 0) {
            if (!readSetupRegisters(line, 10010 + 10 * (n - 1), 1, block))
                return REQUEST_NO_ANSWER;
            ratio->setChildUnsigned(L"primaryCurrent", block[0]);
        }
    }
    tujekProgress(progress, 300.0 / 7);

    for (int k = 0; k < 4; ++k) {
        if (!readSetupRegisters(line, 10100 + k, 1, block))
            return REQUEST_NO_ANSWER;
        XmlNode* distortion = thd->addChild(L"distortion");
        distortion->setChildInt(L"num", k);
        // The register is 0 for RMS; writeSetup applies the same inversion.
        distortion->setChildText(L"distortionIsRMS", setupFlag(block[0] == 0));
    }
    tujekProgress(progress, 400.0 / 7);

    if (fitted) {
        XmlNode* alarms = root->addChild(L"alarms");
        for (int k = 0; k < 4; ++k) {
            // An output that is not fitted has no entry, and the others keep their own number:
            // with DO1 and DO3 the entries are 0 and 2.
            if (!(fitted & (1u << k)))
                continue;
            if (!readSetupRegisters(line, 11000 + 10 * k, 6, block))
                return REQUEST_NO_ANSWER;
            XmlNode* alarm = alarms->addChild(L"alarm");
            alarm->setChildInt(L"num", k);
            alarm->setChildUnsigned(L"varCode", block[4]);
            // The words are joined as unsigned and then read as signed, so negative limits
            // survive: 0xFFFF and 0xFF06 give -250.
            alarm->setChildInt(L"max",
                               static_cast<int32_t>((static_cast<uint32_t>(block[0]) << 16) | block[1]));
            alarm->setChildInt(L"min",
                               static_cast<int32_t>((static_cast<uint32_t>(block[2]) << 16) | block[3]));
            alarm->setChildUnsigned(L"delay", block[5]);
        }
    }
    tujekProgress(progress, 500.0 / 7);

    for (int k = 0; k < 4; ++k) {
        if (!readSetupRegisters(line, 10060 + 10 * k, 2, block))
            return REQUEST_NO_ANSWER;
        XmlNode* demand = demands->addChild(L"maxDemand");
        demand->setChildInt(L"num", k);
        // Any register value other than 1 is reported as "Slicing".
        demand->setChildText(L"windowType", block[1] == 1 ? L"Fixed" : L"Slicing");
        demand->setChildUnsigned(L"period", block[0]);
    }
    tujekProgress(progress, 600.0 / 7);
    return REQUEST_DONE;
}

// Writes block by block in a fixed order and returns at the first failure; blocks already accepted
// by the device stay written, and markChanged is not reached.
int XCDriverDeviceTUJEK::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    XmlNode* root = document ? document->getRoot() : nullptr;
    // A missing section, a text that is not allowed or a number its
    // register cannot hold is refused before anything is written.
    if (!root || !tujekDocumentFits(root, modelVariant == 1))
        return REQUEST_BAD_DOCUMENT;
    tujekProgress(progress, 0);

    if (modelVariant == 1) {
        XmlNode* channels = root->findNode(L"channels");
        for (int pair = 0; pair < 2; ++pair) {
            uint16_t value = 0;
            bool marks[2] = {false, false};
            // The result can be ignored because tujekDocumentFits has run the same call with
            // success; the parsers further down rely on this too.
            tujekChannelPair(channels, pair, value, marks);
            if (!writeSetupRegisters(line, 3010 + pair, {value}))
                return REQUEST_NO_ANSWER;
            // Taken only after the device accepted the register and released at the end of each
            // round, so the next write does not hold it.
            CSyncLock values(&driverMutex);
            if (!lockOrReport(values, L"variable"))
                return REQUEST_NO_ANSWER;
            monoPhase[2 * pair] = marks[0];
            monoPhase[2 * pair + 1] = marks[1];
        }
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return REQUEST_NO_ANSWER;
        // Runs once both pairs are stored, so the variables are switched with all four marks up to
        // date.
        applyChannelModes();
    }
    tujekProgress(progress, 20);

    XmlNode* ratios = root->findNode(L"transformationsRelation");
    std::vector<uint16_t> block;
    for (int n = 0; n < 4; ++n) {
        const XmlNode* ratio = ratios->findNodeFormat(L"transRatio?num=%d?", n);
        if (!ratio)
            continue;
        unsigned value = 0;
        // The presence of "l1" marks an entry in the single-phase form, with three line currents.
        const bool lines = ratio->findNode(L"l1") != nullptr;
        if (n == 0) {
            block.assign(4, 0);
            parseSetupNumber(ratio, L"primaryVoltage", AnalyserU32, 1, value);
            // High word first, as in readSetup: 100000 is split into 1 and 34464.
            block[0] = static_cast<uint16_t>(value >> 16);
            block[1] = static_cast<uint16_t>(value & 0xFFFF);
            parseSetupNumber(ratio, L"secondaryVoltage", AnalyserU16, 1, value);
            block[2] = static_cast<uint16_t>(value);
            // A single-phase channel 1 has no three-phase primary current in
            // the document: the device keeps the one it holds.
            std::vector<uint16_t> held;
            // The four registers are written as one block, so the current must be filled with
            // something. It is read back from the device to leave it unchanged.
            if (lines && !ratio->findNode(L"primaryCurrent")) {
                if (!readSetupRegisters(line, 10003, 1, held))
                    return REQUEST_NO_ANSWER;
                value = held[0];
            } else {
                parseSetupNumber(ratio, L"primaryCurrent", AnalyserU16, 5, value);
            }
            block[3] = static_cast<uint16_t>(value);
            if (!writeSetupRegisters(line, 10000, block))
                return REQUEST_NO_ANSWER;
        }
        // A single-phase entry 0 is written twice, in the common block above and here with its
        // line currents. A three-phase entry 0 is complete after the common block, so the other
        // branch starts at entry 1.
        if (lines) {
            block.assign(3, 0);
            for (int s = 0; s < 3; ++s) {
                parseSetupNumber(ratio, kTujekLinePaths[s], AnalyserU16, 5, value);
                block[static_cast<size_t>(s)] = static_cast<uint16_t>(value);
            }
            if (!writeSetupRegisters(line, 11040 + 10 * n, block))
                return REQUEST_NO_ANSWER;
        } else if (n > 0) {
            parseSetupNumber(ratio, L"primaryCurrent", AnalyserU16, 5, value);
            if (!writeSetupRegisters(line, 10010 + 10 * (n - 1), {static_cast<uint16_t>(value)}))
                return REQUEST_NO_ANSWER;
        }
    }
    tujekProgress(progress, 40);

    XmlNode* demands = root->findNode(L"maxDemands");
    for (int k = 0; k < 4; ++k) {
        const XmlNode* demand = demands->findNodeFormat(L"maxDemand?num=%d?", k);
        if (!demand)
            continue;
        unsigned period = 0, window = 0;
        parseSetupNumber(demand, L"period", AnalyserU16, 0, period);
        tujekWindowType(demand, window);
        if (!writeSetupRegisters(line, 10060 + 10 * k,
                                 {static_cast<uint16_t>(period), static_cast<uint16_t>(window)}))
            return REQUEST_NO_ANSWER;
    }
    tujekProgress(progress, 60);

    XmlNode* thd = root->findNode(L"thd");
    for (int k = 0; k < 4; ++k) {
        const XmlNode* distortion = thd->findNodeFormat(L"distortion?num=%d?", k);
        if (!distortion)
            continue;
        const uint16_t value = setupIsTrue(distortion, L"distortionIsRMS") ? 0 : 1;
        if (!writeSetupRegisters(line, 10100 + k, {value}))
            return REQUEST_NO_ANSWER;
    }
    tujekProgress(progress, 80);

    // A device without outputs has no "alarms" in its own document.
    if (XmlNode* alarms = root->findNode(L"alarms"))
        for (int k = 0; k < 4; ++k) {
            const XmlNode* alarm = alarms->findNodeFormat(L"alarm?num=%d?", k);
            if (!alarm)
                continue;
            int32_t high = 0, low = 0;
            unsigned code = 0, delay = 0;
            tujekParseSigned(alarm, L"max", high);
            tujekParseSigned(alarm, L"min", low);
            parseSetupNumber(alarm, L"varCode", AnalyserU16, 0, code);
            parseSetupNumber(alarm, L"delay", AnalyserU16, 0, delay);
            // Taken as unsigned before splitting, which keeps the bit pattern of a negative limit:
            // -250 becomes 0xFFFF and 0xFF06, the form readSetup joins again.
            const uint32_t h = static_cast<uint32_t>(high), l = static_cast<uint32_t>(low);
            block = {static_cast<uint16_t>(h >> 16), static_cast<uint16_t>(h & 0xFFFF),
                     static_cast<uint16_t>(l >> 16), static_cast<uint16_t>(l & 0xFFFF),
                     static_cast<uint16_t>(code),    static_cast<uint16_t>(delay)};
            if (!writeSetupRegisters(line, 11000 + 10 * k, block))
                return REQUEST_NO_ANSWER;
        }
    tujekProgress(progress, 100);
    // Reached only when each block the document called for was written.
    markChanged();
    return REQUEST_DONE;
}

// ------------------------------------------------------------ REZI

XCDriverDeviceREZI::XCDriverDeviceREZI(int variant) : XCDriverDeviceTUJEK(variant) {}

XCDriverDeviceREZI::~XCDriverDeviceREZI() {}

int XCDriverDeviceREZI::getVariableHistoryFlags(VariableHandle handle) {
    // Known variables report 128 where the TUJEK reports 64; unknown handles give 0 on both.
    return hasVariableHandle(handle) ? 128 : 0;
}

unsigned XCDriverDeviceREZI::recordFileKind() const {
    // Must stay the kind that queryHistory picks for variant 1.
    return kTvvKind;
}

void XCDriverDeviceREZI::storeRecord(const XCDateTime& time) {
    // Writes the record form that belongs to recordFileKind, under the same device file code as
    // the TUJEK.
    writeTvvRecord(time, deviceFileCode());
}
