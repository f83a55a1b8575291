// The TOLOS set-up document "deviceCfg": read from the device's set-up
// registers (function 4) and written back (function 16) section by section
// where the client marked a section changed.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "drivers/compact/XCDriverDeviceTOLOS.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const double kTolosReadStep = 100.0 / 23.0;
const double kTolosWriteStep = 100.0 / 19.0;

const wchar_t* const kTolosRelayModes[3] = {L"OFF", L"Alarma", L"Control Remoto"};
const wchar_t* const kTolosInstallations[4] = {L"4W-3Ph", L"3W-3Ph", L"S-Ph", L"3W-2Ph"};
// The language texts of the initial display codes 0 to 6.
const int32_t kTolosInitialDisplays[7] = {157, 160, 135, 24534, 133, 181, 398};

void tolosProgress(XCHttpTaskProgress* progress, double step, int steps) {
    if (progress)
        progress->setPercentDone(steps * step);
}

// The position of the text in the list, -1 for another.
int tolosIndexOf(const wchar_t* const* list, int count, const XCWString& text) {
    for (int i = 0; i < count; ++i)
        if (text.equals(list[i]))
            return i;
    return -1;
}

XCWString tolosText(const XmlNode* node, const wchar_t* path) {
    XCWString text;
    if (node)
        node->getChildText(text, path, L"");
    return text;
}

// A section the client marked changed: the attribute "changed" or a child
// "changed" with the text "T".
bool tolosChanged(const XmlNode* node) {
    if (!node)
        return false;
    XCWString mark;
    node->getAttribute(mark, L"changed", L"");
    return mark.equals(L"T") || tolosText(node, L"changed").equals(L"T");
}

// A real of the document (the C conversion of its text; 0 when there is
// none); false for a text that is no number.
bool tolosReal(const XmlNode* node, const wchar_t* path, float& out) {
    XCString text;
    node->getChildTextUtf8(text, path, "");
    char* end = nullptr;
    const double value = std::strtod(text.data(), &end);
    while (end && *end == ' ')
        ++end;
    if (text.length() > 0 && (!end || end == text.data() || *end))
        return false;
    out = static_cast<float>(value);
    return true;
}

void tolosFloatWords(float value, uint16_t* words) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    words[0] = static_cast<uint16_t>(bits >> 16);
    words[1] = static_cast<uint16_t>(bits & 0xFFFF);
}

float tolosWordsFloat(uint16_t high, uint16_t low) {
    const uint32_t bits = (static_cast<uint32_t>(high) << 16) | low;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void tolosSetReal(XmlNode* node, const wchar_t* name, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    node->setChildTextUtf8(name, text);
}

// The numbers of each section, checked before anything is written.
struct TolosNumber {
    const wchar_t* section;
    const wchar_t* path;
    AnalyserFieldWidth width;
};

const TolosNumber kTolosNumbers[] = {
    {L"maxDemand", L"slipTime", AnalyserU16},
    {L"maxDemand", L"periodicCoefficientDemand", AnalyserU16},
    {L"display", L"overLimitAlarm", AnalyserLow8},
    {L"display", L"backlightTime", AnalyserLow8},
    {L"transformationRelation", L"primarySideVoltageRating", AnalyserU32},
    {L"transformationRelation", L"secondarySideVoltageRating", AnalyserU16},
    {L"transformationRelation", L"primarySidCurrentRating", AnalyserU32},
    {L"transformationRelation", L"secondarySideCurrentRating", AnalyserU16},
};

const TolosNumber kTolosRelayNumbers[] = {
    {L"relay", L"pulse", AnalyserU16}, {L"relay", L"item", AnalyserU16}, {L"relay", L"delay", AnalyserU16}};

unsigned tolosNumber(const XmlNode* node, const wchar_t* path, AnalyserFieldWidth width) {
    unsigned value = 0;
    XCDriverDeviceAnalyser::parseSetupNumber(node, path, width, 0, value);
    return value;
}

// Whether every changed section holds only what the device can take:
// numbers its registers hold, a known relay mode, installation type and
// accumulation mode text.
bool tolosDocumentAcceptable(const XmlNode* setup) {
    unsigned ignored = 0;
    for (const TolosNumber& n : kTolosNumbers) {
        const XmlNode* section = setup->findNode(n.section);
        if (tolosChanged(section) &&
            !XCDriverDeviceAnalyser::parseSetupNumber(section, n.path, n.width, 0, ignored))
            return false;
    }
    if (const XmlNode* relays = setup->findNode(L"relays")) {
        for (auto it = relays->childrenBegin(); it != relays->childrenEnd(); ++it) {
            const XmlNode* relay = *it;
            if (!relay->getName().equals(L"relay") || !tolosChanged(relay))
                continue;
            if (tolosIndexOf(kTolosRelayModes, 3, tolosText(relay, L"mode")) < 0)
                return false;
            float real = 0.0f;
            if (!tolosReal(relay, L"value", real) || !tolosReal(relay, L"hysteresis", real))
                return false;
            for (const TolosNumber& n : kTolosRelayNumbers)
                if (!XCDriverDeviceAnalyser::parseSetupNumber(relay, n.path, n.width, 0, ignored))
                    return false;
        }
    }
    const XmlNode* mode = setup->findNode(L"communicationMode");
    if (tolosChanged(mode) && tolosIndexOf(kTolosInstallations, 4, tolosText(mode, L"installationType")) < 0)
        return false;
    return true;
}

} // namespace

// ------------------------------------------------------------------ read

int XCDriverDeviceTOLOS::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* setup = root->addChild(L"setup");
    tolosProgress(progress, 0.0, 0);
    XmlNode* info = root->addChild(L"information");
    std::vector<uint16_t> r;

    if (!readSetupRegisters(line, 2052, 2, r))
        return REQUEST_NO_ANSWER;
    info->setChildUnsigned(L"communicationAddress", r[0] >> 8);
    info->setChildUnsigned(L"baudRate", r[0] & 0xFF);
    info->setChildUnsigned(L"dataFormat", r[1]);
    info->setChildText(L"model", typeCode == 93 ? L"TOLOSEXTENDED" : L"TOLOS");
    info->setChildText(L"version", L"TOLOS");

    XmlNode* demand = setup->addChild(L"maxDemand");
    if (!readSetupRegisters(line, 2101, 3, r))
        return REQUEST_NO_ANSWER;
    demand->setChildText(L"window", r[0] != 0 ? L"Fixed" : L"Slicing");
    demand->setChildUnsigned(L"slipTime", r[1]);
    demand->setChildUnsigned(L"periodicCoefficientDemand", r[2]);
    tolosProgress(progress, kTolosReadStep, 1);

    XmlNode* relays = setup->addChild(L"relays");
    for (int index = 1; index <= 2; ++index) {
        if (!readSetupRegisters(line, 8 * index + 2066, 16, r))
            return REQUEST_NO_ANSWER;
        XmlNode* relay = relays->addChild(L"relay");
        relay->setChildInt(L"index", index);
        const unsigned mode = r[0] & 0xFF;
        relay->setChildText(L"mode", mode < 3 ? kTolosRelayModes[mode] : L"UNKNOWN");
        relay->setChildUnsigned(L"pulse", r[1]);
        relay->setChildUnsigned(L"item", r[2]);
        tolosSetReal(relay, L"value", tolosWordsFloat(r[3], r[4]));
        tolosSetReal(relay, L"hysteresis", tolosWordsFloat(r[5], r[6]));
        relay->setChildUnsigned(L"delay", r[7]);
    }
    tolosProgress(progress, kTolosReadStep, 2);

    XmlNode* mode = setup->addChild(L"communicationMode");
    if (!readSetupRegisters(line, 2056, 1, r))
        return REQUEST_NO_ANSWER;
    const unsigned installation = r[0] >> 8;
    mode->setChildText(L"installationType",
                       installation < 4 ? kTolosInstallations[installation] : L"UNKNOWN");
    mode->setChildText(L"gridFrequency", (r[0] & 0xFF) == 0 ? L"50 Hz" : L"60 Hz");
    tolosProgress(progress, kTolosReadStep, 3);

    XmlNode* ratios = setup->addChild(L"transformationRelation");
    if (!readSetupRegisters(line, 2058, 8, r))
        return REQUEST_NO_ANSWER;
    ratios->setChildUnsigned(L"primarySideVoltageRating", (static_cast<unsigned>(r[4]) << 16) | r[5]);
    ratios->setChildUnsigned(L"secondarySideVoltageRating", r[0]);
    ratios->setChildUnsigned(L"primarySidCurrentRating", (static_cast<unsigned>(r[6]) << 16) | r[7]);
    ratios->setChildUnsigned(L"secondarySideCurrentRating", r[1]);

    if (!readSetupRegisters(line, 2049, 3, r))
        return REQUEST_NO_ANSWER;
    setup->setChildText(L"energyAccumulationMode", r[0] == 1 ? L"2T" : L"4Q");
    XmlNode* display = setup->addChild(L"display");
    display->setChildText(L"circularDisplay",
                          (r[1] >> 8) != 0 ? L"Circular display" : L"Non circular display");
    display->setChildUnsigned(L"overLimitAlarm", r[1] & 0xFF);
    display->setChildUnsigned(L"backlightTime", r[2] & 0xFF);
    const unsigned initial = r[2] >> 8;
    if (initial < 7)
        display->setChildText(L"initialDisplay", getLanguageString(kTolosInitialDisplays[initial]));
    tolosProgress(progress, kTolosReadStep, 4);
    return REQUEST_DONE;
}

// ----------------------------------------------------------------- write

bool XCDriverDeviceTOLOS::writeWords(XCDriverConnection* line, int first,
                                     const std::vector<uint16_t>& words) {
    return writeSetupRegisters(line, first, words);
}

bool XCDriverDeviceTOLOS::writeRelay(XCDriverConnection* line, const XmlNode* relay, int mode) {
    const int r = 8 * relay->getChildInt(L"index", 0) + 2066;
    if (!writeWords(line, r, {static_cast<uint16_t>(mode)}))
        return false;
    if (mode == 0)
        return true;
    if (!writeWords(line, r + 1, {static_cast<uint16_t>(tolosNumber(relay, L"pulse", AnalyserU16))}))
        return false;
    if (mode != 1)
        return true;
    float value = 0.0f, hysteresis = 0.0f;
    tolosReal(relay, L"value", value);
    tolosReal(relay, L"hysteresis", hysteresis);
    std::vector<uint16_t> block(6, 0);
    block[0] = static_cast<uint16_t>(tolosNumber(relay, L"item", AnalyserU16));
    tolosFloatWords(value, &block[1]);
    tolosFloatWords(hysteresis, &block[3]);
    block[5] = static_cast<uint16_t>(tolosNumber(relay, L"delay", AnalyserU16));
    return writeWords(line, r + 2, block);
}

bool XCDriverDeviceTOLOS::writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                            const XmlNode* setup) {
    const XmlNode* demand = setup->findNode(L"maxDemand");
    if (tolosChanged(demand)) {
        if (!writeWords(line, 2101,
                        {static_cast<uint16_t>(tolosText(demand, L"window").equals(L"Fixed") ? 1 : 0)}) ||
            !writeWords(
                line, 2102,
                {static_cast<uint16_t>(tolosNumber(demand, L"slipTime", AnalyserU16)),
                 static_cast<uint16_t>(tolosNumber(demand, L"periodicCoefficientDemand", AnalyserU16))}))
            return false;
        tolosProgress(progress, kTolosWriteStep, 1);
    }

    int m = 2;
    if (const XmlNode* relays = setup->findNode(L"relays")) {
        for (auto it = relays->childrenBegin(); it != relays->childrenEnd(); ++it) {
            const XmlNode* relay = *it;
            const int index = relay->getChildInt(L"index", 0);
            // A relay write that fails ends that relay only; the next
            // attempt does not repeat it.
            if (relay->getName().equals(L"relay") && tolosChanged(relay) && (index == 1 || index == 2))
                writeRelay(line, relay, tolosIndexOf(kTolosRelayModes, 3, tolosText(relay, L"mode")));
            tolosProgress(progress, kTolosWriteStep, m++);
        }
    } else {
        tolosProgress(progress, kTolosWriteStep, 4);
        m = 5;
    }

    const XmlNode* display = setup->findNode(L"display");
    if (tolosChanged(display)) {
        const bool circular = tolosText(display, L"circularDisplay").equals(L"Circular display");
        const XCWString initial = tolosText(display, L"initialDisplay");
        unsigned code = 0;
        for (unsigned i = 0; i < 7; ++i)
            if (initial.equals(getLanguageString(kTolosInitialDisplays[i]).data())) {
                code = i;
                break;
            }
        if (!writeWords(
                line, 2050,
                {static_cast<uint16_t>((circular ? 256 : 0) +
                                       tolosNumber(display, L"overLimitAlarm", AnalyserLow8)),
                 static_cast<uint16_t>(code * 256 + tolosNumber(display, L"backlightTime", AnalyserLow8))}))
            return false;
    }
    tolosProgress(progress, kTolosWriteStep, m);

    const XmlNode* mode = setup->findNode(L"communicationMode");
    if (tolosChanged(mode)) {
        const int installation = tolosIndexOf(kTolosInstallations, 4, tolosText(mode, L"installationType"));
        const int frequency = tolosText(mode, L"gridFrequency").equals(L"50 Hz") ? 0 : 1;
        if (!writeWords(line, 2056, {static_cast<uint16_t>(installation * 256 + frequency)})) {
            const XCWString name = getName();
            logMessage(LogErr, L"In device '%ls', writing modbus addr 0x0808 failed!", name.data());
            return false;
        }
    }

    const XmlNode* ratios = setup->findNode(L"transformationRelation");
    if (tolosChanged(ratios)) {
        const unsigned primaryV = tolosNumber(ratios, L"primarySideVoltageRating", AnalyserU32);
        const unsigned primaryI = tolosNumber(ratios, L"primarySidCurrentRating", AnalyserU32);
        if (!writeWords(line, 2062,
                        {static_cast<uint16_t>(primaryV >> 16), static_cast<uint16_t>(primaryV)}) ||
            !writeWords(
                line, 2058,
                {static_cast<uint16_t>(tolosNumber(ratios, L"secondarySideVoltageRating", AnalyserU16))}) ||
            !writeWords(line, 2064,
                        {static_cast<uint16_t>(primaryI >> 16), static_cast<uint16_t>(primaryI)}) ||
            !writeWords(
                line, 2059,
                {static_cast<uint16_t>(tolosNumber(ratios, L"secondarySideCurrentRating", AnalyserU16))}))
            return false;
    }

    const XmlNode* accumulation = setup->findNode(L"energyAccumulationMode");
    if (tolosChanged(accumulation)) {
        // The element's own text, beside its "changed" child.
        const wchar_t* text = accumulation->getText().data();
        text += std::wcsspn(text, L" \t\r\n");
        const bool twoTariffs =
            std::wcsncmp(text, L"2T", 2) == 0 && text[2 + std::wcsspn(text + 2, L" \t\r\n")] == 0;
        if (!writeWords(line, 2049, {static_cast<uint16_t>(twoTariffs ? 1 : 0)}))
            return false;
    }
    return true;
}

int XCDriverDeviceTOLOS::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    const XmlNode* setup = root ? root->findNode(L"setup") : nullptr;
    if (setup && !tolosDocumentAcceptable(setup))
        return REQUEST_BAD_DOCUMENT;
    for (int attempt = 0;; ++attempt) {
        if (attempt >= maxErrors)
            return REQUEST_NO_ANSWER;
        tolosProgress(progress, 0.0, 0);
        if (!setup || writeSetupAttempt(line, progress, setup))
            break;
    }
    markChanged();
    identifyFirst = true;
    return REQUEST_DONE;
}
