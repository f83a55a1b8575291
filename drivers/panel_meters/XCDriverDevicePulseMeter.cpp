#include "drivers/panel_meters/XCDriverDevicePulseMeter.h"

#include <cstdio>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int kPulseMeterTries = 3;
const int kPulseMeterEnableCoil = 11000;
const int kPulseMeterApplyCoil = 12003;
const int kPulseMeterFirmware = 1400;
const int kPulseMeterDescription = 10000;
const int kPulseMeterDescriptionBits = 96;

// Codes less the first code of a block: AE 0, CE 1, IE 2, NAE 3, NCE 4,
// NIE 5.
enum : uint32_t { PulseAE = 0, PulseCE = 1, PulseIE = 2, PulseNAE = 3, PulseNCE = 4, PulseNIE = 5 };

void pulseMeterProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// The firmware text: every ASCII digit of the six bytes extends a decimal
// number, the other bytes are passed over; the number / 100 with two
// decimals ("000105" gives "1.05").
XCWString pulseMeterVersion(const XCModBusTransaction& t) {
    long number = 0;
    for (int r = kPulseMeterFirmware; r < kPulseMeterFirmware + 3; ++r) {
        const int word = t.getRegister(r);
        for (int byte : {(word >> 8) & 0xFF, word & 0xFF})
            if (byte >= '0' && byte <= '9')
                number = number * 10 + (byte - '0');
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(number) / 100.0);
    XCWString out;
    for (const char* c = text; *c; ++c)
        out.appendChar(static_cast<wchar_t>(*c));
    return out;
}

const PulseMeterCodeText kPulseQuadrants[] = {{0, L"2"}};
const PulseMeterCodeText kPulseHidden[] = {{0, L"T"}};
const PulseMeterCodeText kPulseActiveVariable[] = {{0, L"ACTIVE+"}};
const PulseMeterCodeText kPulseReactiveVariable[] = {
    {0, L"INDUCTIVE+"}, {1, L"CAPACITIVE+"}, {2, L"INDUCTIVE-"}, {3, L"CAPACITIVE-"}};

} // namespace

const std::vector<PulseMeterSetupItem>& XCDriverDevicePulseMeter::sharedSetupItems() {
    static const std::vector<PulseMeterSetupItem> items = {
        {1106, 1, L"information", L"quadrants", kPulseQuadrants, 1, L"4", 1, false},
        {1107, 1, L"information", L"backlightTime", nullptr, 0, nullptr, 0, false},
        {1108, 1, L"information", L"hideReactive", kPulseHidden, 1, L"F", 1, false},
        {1109, 1, L"information", L"hidePartial", kPulseHidden, 1, L"F", 1, false},
        {1110, 2, L"activeOutput", L"pulses", nullptr, 0, nullptr, 0, false},
        {1112, 2, L"reactiveOutput", L"pulses", nullptr, 0, nullptr, 0, false},
        {1114, 1, L"activeOutput", L"variable", kPulseActiveVariable, 1, L"ACTIVE-", 1, false},
        // Another code leaves the element out.
        {1115, 1, L"reactiveOutput", L"variable", kPulseReactiveVariable, 4, nullptr, 3, false},
    };
    return items;
}

const uint32_t XCDriverDevicePulseMeter::kTotalsOrder[6] = {PulseAE,  PulseNAE, PulseIE,
                                                            PulseNCE, PulseNIE, PulseCE};

XCDriverDevicePulseMeter::XCDriverDevicePulseMeter(XCDriverVars* variables, uint32_t firstPartial,
                                                   uint32_t firstOutput)
    : XCDriverDeviceAnalyser(variables), firstPartialCode(firstPartial), firstOutputCode(firstOutput),
      outputCount(0) {
    // DO1 is switched by coil 0 and DO2 by coil 1, not the coils they are
    // read from.
    outputRows[0] = {firstOutput, 0};
    outputRows[1] = {firstOutput + 1, 1};
}

XCDriverDevicePulseMeter::~XCDriverDevicePulseMeter() {}

int XCDriverDevicePulseMeter::start() {
    XCDriverDeviceAnalyser::start();
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return 1;
}

// ------------------------------------------------------------ identification

bool XCDriverDevicePulseMeter::codeEnabled(uint32_t code) const {
    XCVSVariable* v = const_cast<XCDriverDevicePulseMeter*>(this)->findVariableByCode(code);
    return v && v->getEnabled();
}

bool XCDriverDevicePulseMeter::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction t(40, 0);
    const SerialIdentification found = identifyBySerial(line, presenceOnly, t);
    if (found != SerialIdentificationGoOn)
        return found == SerialIdentificationPresent;
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, kPulseMeterDescription, kPulseMeterDescriptionBits, 1,
                           1))
        return false;
    // Output 1 (active) at coil 10003, output 2 (reactive) at 10002; an
    // output whose pulse constant is 0 is a switchable output.
    const bool fitted[2] = {bits.isBitSetMsbFirst(10003), bits.isBitSetMsbFirst(10002)};
    int outputs = 0;
    for (int n = 0; n < 2; ++n) {
        const int address = 1110 + 2 * n;
        if (!readRegistersWithRetry(t, line, stationNumber, address, 2, 4, 1))
            return false;
        const bool switchable = fitted[n] && analyserU32(t, address) == 0;
        if (switchable)
            ++outputs;
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        enableCode(firstOutputCode + static_cast<uint32_t>(n), switchable);
    }
    outputCount = outputs;
    if (!readRegistersWithRetry(t, line, stationNumber, 1109, 1, 4, 1))
        return false;
    const bool partialShown = t.getRegister(1109) != 0;
    if (!readRegistersWithRetry(t, line, stationNumber, 1106, 1, 4, 1))
        return false;
    const bool fourQuadrants = t.getRegister(1106) != 0;
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        // The partial counters follow the energy order of the totals.
        const uint32_t partial = firstPartialCode;
        for (uint32_t code : {PulseNAE, PulseNCE, PulseNIE}) {
            enableCode(code, fourQuadrants);
            enableCode(partial + code, fourQuadrants && partialShown);
        }
        for (uint32_t code : {PulseAE, PulseCE, PulseIE})
            enableCode(partial + code, partialShown);
    }
    if (!identifyModel(line))
        return false;
    if (outputs > 0)
        setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    else
        setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

// ------------------------------------------------------------------ poll

void XCDriverDevicePulseMeter::decodeEnergyBlock(const XCModBusTransaction& answer,
                                                 const PulseMeterEnergyBlock& block) {
    for (int k = 0; k < 6; ++k)
        sampleCode(block.firstCode + block.offsets[k], analyserU32(answer, block.address + 2 * k) * 0.01);
}

void XCDriverDevicePulseMeter::decodeOutputs(const XCModBusTransaction& answer) {
    sampleCode(firstOutputCode, answer.getBit(1) ? 0.0 : 1.0);
    sampleCode(firstOutputCode + 1, answer.getBit(0) ? 0.0 : 1.0);
}

const AnalyserOutputCoil* XCDriverDevicePulseMeter::outputCoils(size_t& count) const {
    count = 2;
    return outputRows;
}

void XCDriverDevicePulseMeter::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    analyserEnergyHeaderItems(items);
}

// ---------------------------------------------------------------- set-up

bool XCDriverDevicePulseMeter::readSetupValue(XCDriverConnection* line, int address, int registers,
                                              unsigned& value) {
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, address, registers, 4, kPulseMeterTries))
        return false;
    value = registers == 2 ? analyserU32(t, address) : static_cast<unsigned>(t.getRegister(address));
    return true;
}

XmlNode* XCDriverDevicePulseMeter::setupParent(XmlNode* root, const wchar_t* path) {
    XmlNode* node = root;
    XCWString part;
    for (const wchar_t* c = path;; ++c) {
        if (*c != L'/' && *c != 0) {
            part.appendChar(*c);
            continue;
        }
        XmlNode* child = node->findNode(part.data());
        node = child ? child : node->addChild(part.data());
        part.assign(L"");
        if (*c == 0)
            return node;
    }
}

int XCDriverDevicePulseMeter::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                        XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    root->addChild(setupSection());
    root->addChild(L"activeOutput");
    root->addChild(L"reactiveOutput");
    pulseMeterProgress(progress, 0.0);
    const std::vector<PulseMeterSetupItem>& items = setupItems();
    const size_t count = items.size();
    const int total = 1 + setupExtraReads() + static_cast<int>(count);
    int k = 0;
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, kPulseMeterFirmware, 3, 4, kPulseMeterTries))
        return REQUEST_NO_ANSWER;
    pulseMeterProgress(progress, ++k * 100.0 / total);
    information->setChildText(L"version", pulseMeterVersion(t));
    if (!readSetupExtras(line, root, progress, k, total))
        return REQUEST_NO_ANSWER;
    for (size_t i = 0; i < count; ++i) {
        const PulseMeterSetupItem& item = items[i];
        unsigned value = 0;
        if (!readSetupValue(line, item.address, item.registers, value))
            return REQUEST_NO_ANSWER;
        pulseMeterProgress(progress, ++k * 100.0 / total);
        XmlNode* parent = setupParent(root, item.parent);
        if (!item.codes) {
            if (item.signedText)
                parent->setChildInt(item.name, static_cast<int32_t>(value));
            else
                parent->setChildUnsigned(item.name, value);
            continue;
        }
        const wchar_t* text = item.readOther;
        for (size_t c = 0; c < item.codeCount; ++c)
            if (item.codes[c].code == value)
                text = item.codes[c].text;
        if (text)
            parent->setChildText(item.name, text);
    }
    return REQUEST_DONE;
}

int XCDriverDevicePulseMeter::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                         XmlDocument* document) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    std::vector<PulseMeterWrite> writes;
    fixedSetupWrites(writes);
    const std::vector<PulseMeterSetupItem>& items = setupItems();
    const size_t count = items.size();
    // Every value is worked out before anything is written: a number the
    // registers cannot hold refuses the whole document.
    for (size_t i = 0; root && i < count; ++i) {
        const PulseMeterSetupItem& item = items[i];
        XCWString path(item.parent);
        path.append(L"/");
        path.append(item.name);
        // A missing or empty item keeps what the meter holds.
        if (!root->findNode(path.data()) || isSetupTextEmpty(root, path.data()))
            continue;
        unsigned value = item.writeOther;
        if (item.codes) {
            XCWString text;
            root->getChildText(text, path.data(), L"");
            for (size_t c = 0; c < item.codeCount; ++c)
                if (text.equals(item.codes[c].text))
                    value = item.codes[c].code;
        } else if (item.signedText) {
            int32_t number = 0;
            if (!parseSetupSigned(root, path.data(), number))
                return REQUEST_BAD_DOCUMENT;
            value = static_cast<unsigned>(number);
        } else if (!parseSetupNumber(root, path.data(), item.registers == 2 ? AnalyserU32 : AnalyserU16, 0,
                                     value)) {
            return REQUEST_BAD_DOCUMENT;
        }
        writes.push_back({item.address, item.registers, value});
    }
    const int total = static_cast<int>(writes.size()) + 1;
    for (int attempt = 0; attempt < maxErrors; ++attempt) {
        pulseMeterProgress(progress, 0.0);
        int k = 0;
        bool failed = false;
        for (const PulseMeterWrite& w : writes) {
            std::vector<uint16_t> block;
            if (w.registers == 2)
                block = {static_cast<uint16_t>(w.value >> 16), static_cast<uint16_t>(w.value & 0xFFFF)};
            else
                block = {static_cast<uint16_t>(w.value & 0xFFFF)};
            if (!writeSetupRegisters(line, w.address, block, 1)) {
                failed = true;
                break;
            }
            pulseMeterProgress(progress, ++k * 100.0 / total);
        }
        if (failed || !sendCommandCoilOnce(line, kPulseMeterApplyCoil))
            continue;
        pulseMeterProgress(progress, 100.0);
        markChanged();
        return REQUEST_DONE;
    }
    XCWString name = getName();
    logMessage(LogErr, L"Driver '%ls': the set-up was not written", name.data());
    return REQUEST_NO_ANSWER;
}

// --------------------------------------------------------------- commands

int XCDriverDevicePulseMeter::sendRequestCommand(XCDriverConnection* line, int type) {
    return sendCommandCoil(line, type == 14 ? 2101 : 2103);
}

int XCDriverDevicePulseMeter::sendCommandCoil(XCDriverConnection* line, int coil) {
    if (!sendCommandCoilOnce(line, kPulseMeterEnableCoil))
        return REQUEST_NO_ANSWER;
    const bool taken = sendCommandCoilOnce(line, coil);
    // The commands are switched off again whatever the command's answer.
    XCModBusTransaction t(40, 0);
    if (t.buildWriteCoil(stationNumber, kPulseMeterEnableCoil, false, 5))
        for (int i = 0; i < 2; ++i) {
            line->execute(&t, true);
            if (t.getStatus() == XCDeviceTransaction::OK)
                break;
        }
    return taken ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

// ------------------------------------------------------- station and speed

bool XCDriverDevicePulseMeter::isBaudRateSupported(int speedCode) const {
    return speedCode == 9 || (speedCode >= 11 && speedCode <= 14);
}

int XCDriverDevicePulseMeter::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    int index = -1;
    if (speedCode != 0) {
        if (!isBaudRateSupported(speedCode))
            return 0;
        index = speedCode == 9 ? 0 : speedCode - 10;
    }
    // The meter keeps its station in one byte: a larger one would move it
    // to another station than the one asked for.
    if (newStation > 255)
        return 0;
    unsigned current = 0;
    if (!readSetupValue(line, 1001, 1, current))
        return 0;
    if (index < 0)
        index = static_cast<int>(current);
    if (newStation <= 0 && index == static_cast<int>(current))
        return 1;
    if (index > 4)
        index = 4;
    if (newStation > 0 && newStation != stationNumber &&
        !writeSetupRegisters(line, 1000, {static_cast<uint16_t>(newStation & 0xFF)}))
        return 0;
    const uint16_t words[4] = {static_cast<uint16_t>(index), 0, 1, 0};
    for (int r = 0; r < 4; ++r)
        if (!writeSetupRegisters(line, 1001 + r, {words[r]}))
            return 0;
    return sendCommandCoilTries(line, kPulseMeterApplyCoil, kPulseMeterTries) ? 1 : 0;
}
