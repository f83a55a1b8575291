// The JANON set-up document: read from the device's registers into
// "deviceCfg" (or, for a module of an RS line, a "module" entry under
// "modules"), and written back where the client marked an element changed.

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "drivers/compact/XCDriverDeviceJANON.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

namespace {

// One progress step of the write pass, about 5.26 percent. writeSetupAttempt reports multiples of
// it, and readSetup reports fixed quarters instead.
const double kJanonWriteStep = 100.0 / 19.0;

// Registers of output, input and analog output n (1 based).
const int kJanonOutputModes[10] = {20000, 20020, 50000, 50020, 50040, 50060, 51000, 51020, 51040, 51060};
const int kJanonInputModes[8] = {50400, 50412, 50424, 50436, 51400, 51412, 51424, 51437};
// First register of each analog output's block of six: varCode at the base, zero at +1 and +2,
// fullScale at +3 and +4, mode at +5. Output 1 thus covers 54080 to 54085. Reader and writer both
// rely on this layout.
const int kJanonAnalogOutputs[8] = {54080, 54090, 54100, 54110, 55080, 55090, 55100, 55110};

// Used in both directions, code to text in readSetup and text to code in writeSetupAttempt. Both
// calls pass the entry count 6 as a literal, so a new entry needs both calls changed too.
const AnalyserCodeText kJanonInstallations[] = {{0, L"2W-1Ph"}, {1, L"2W-2Ph"}, {2, L"3W-2Ph"},
                                                {3, L"3W-3Ph"}, {4, L"4W-3Ph"}, {5, L"ARON"}};
// The same two-way use as the installations, with the count 3 written at both calls.
const AnalyserCodeText kJanonAgreements[] = {{0, L"IEC"}, {1, L"IEEE"}, {2, L"Brennik"}};

// The four floats of a section and where they are in its block.
const wchar_t* const kJanonRatioNames[4] = {L"primaryVoltage", L"secondaryVoltage", L"primaryCurrent",
                                            L"secondaryCurrent"};
// The order is the register order: tariff i (from 0) lies 2 * i registers after the start of its
// side's block.
const wchar_t* const kJanonTariffNames[4] = {L"tariff1", L"tariff2", L"tariff3", L"tariff4"};
// The quality parameters held as floats, and their registers.
const struct {
    // The element name as it stands in the document. Reader and writer share this table, so a
    // changed spelling would no longer match documents already saved.
    const wchar_t* name;
    // First register of the pair. The addresses are not contiguous (10944 is followed by 10948),
    // so each float is read and written by its own request.
    int address;
} kJanonQualityFloats[] = {{L"swell", 10940},         {L"dip", 10942},
                           {L"interruption", 10944},  {L"overvoltageHysteresis", 10948},
                           {L"dipHysteresis", 10950}, {L"interruptionHystersis", 10952}};

// A null progress is allowed, so callers report without testing it.
void janonProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, not 1065353216.
float janonFloatOf(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The inverse of janonFloatOf. The double is first narrowed to single precision, so about seven
// significant digits of the document's number reach the device.
uint32_t janonBitsOf(double value) {
    const float single = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    return bits;
}

// High word first, the order the registers hold: 230.0 is 0x43660000, so block[at] gets 0x4366 and
// block[at + 1] gets 0. The block must already have both places, as nothing is appended.
void janonPutFloat(std::vector<uint16_t>& block, size_t at, double value) {
    const uint32_t bits = janonBitsOf(value);
    block[at] = static_cast<uint16_t>(bits >> 16);
    block[at + 1] = static_cast<uint16_t>(bits & 0xFFFF);
}

// High word first as well: 70000 is 0x00011170, stored as 1 and then 4464.
void janonPutU32(std::vector<uint16_t>& block, size_t at, uint32_t value) {
    block[at] = static_cast<uint16_t>(value >> 16);
    block[at + 1] = static_cast<uint16_t>(value & 0xFFFF);
}

// Writes six decimals. The values passed here come from single floats, whose longest finite text
// has 39 digits before the point, so 64 characters are enough.
void janonSetDouble(XmlNode* node, const wchar_t* name, double value) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%f", value);
    node->setChildText(name, text);
}

// The four bytes of a register pair as text, stopping at the first zero.
XCWString janonBytesText(uint32_t pair) {
    // The highest byte is the first character, and the fifth byte ends the text when all four are
    // used. 0x45555200 gives "EUR".
    char bytes[5] = {static_cast<char>(pair >> 24), static_cast<char>(pair >> 16),
                     static_cast<char>(pair >> 8), static_cast<char>(pair), 0};
    XCWString text;
    utf8ToWide(text, XCString(bytes));
    return text;
}

// The texts must stay in step with janonCalcTimeCode, which turns them back into codes. Only the
// text of code 2 depends on the language.
const wchar_t* janonCalcTimeText(unsigned code, XCWString& language) {
    switch (code) {
    case 0:
        return L"200 ms";
    case 1:
        return L"3 s";
    case 2:
        return getLanguageString(37378, language).data();
    default:
        return L"UNKNOWN";
    }
}

// The inverse of janonCalcTimeText. A text that matches none of the three gives 0, the code of
// "200 ms".
uint16_t janonCalcTimeCode(const XCWString& text) {
    if (text.equals(L"3 s"))
        return 1;
    if (text.equals(L"200 ms"))
        return 0;
    return text.equals(getLanguageString(37378).data()) ? 2 : 0;
}

// A number of the element (leading digits as wcstol reads them; 0 for
// text that is no number).
long janonNumber(const XmlNode* node, const wchar_t* path) {
    // The text stays empty for a null node, so a missing parent reads as 0 just as text without a
    // number does.
    XCWString text;
    if (node)
        node->getChildText(text, path, L"");
    return std::wcstol(text.data(), nullptr, 10);
}

// The floating-point counterpart of janonNumber, with the same result of 0 for a null node or text
// that is no number. A float missing from a block written as a whole is therefore sent as 0.
double janonDouble(const XmlNode* node, const wchar_t* path) {
    XCWString text;
    if (node)
        node->getChildText(text, path, L"");
    return std::wcstod(text.data(), nullptr);
}

// 0 and 65535 pass, -1 and 65536 do not. A number too large for long is clamped by wcstol to the
// limit of long and so fails as well. Missing text counts as 0 and passes.
bool janonFits16(const XmlNode* node, const wchar_t* path) {
    const long value = janonNumber(node, path);
    return value >= 0 && value <= 0xFFFF;
}

// Document indexes start at 1, so callers subtract 1 for the register tables. A false result must
// stop the caller from using index, which has been set all the same.
bool janonEntryIndex(const XmlNode* entry, int count, int& index) {
    index = static_cast<int>(janonNumber(entry, L"index"));
    return index >= 1 && index <= count;
}

// Whether every 16-bit number of the changed elements fits its register.
bool janonDocumentFits(const XmlNode* setup) {
    // Runs before the first write, so a refused document leaves the device as it was. Elements not
    // marked changed are not checked, because they are not written. Every number that
    // writeSetupAttempt sends through its word helper needs its check here, since that helper cuts
    // to 16 bits without a test.
    const XmlNode* node = setup->findNode(L"maxDemand");
    if (analyserSetupChanged(node) && !janonFits16(node, L"period"))
        return false;
    node = setup->findNode(L"display");
    if (analyserSetupChanged(node) && !janonFits16(node, L"backlightTime"))
        return false;
    // The tariff is a direct child of setup, so the number is read by its path from setup, while
    // the changed mark is looked up on the element itself.
    if (analyserSetupChanged(setup->findNode(L"actualTariff")) && !janonFits16(setup, L"actualTariff"))
        return false;
    if (analyserSetupChanged(setup->findNode(L"agreegationPeriod")) &&
        !janonFits16(setup, L"agreegationPeriod"))
        return false;
    // Digital inputs are left out because their mode is a text that is mapped to a code, not a
    // number. The zero and fullScale of an analog output fill 32 bits and are not tested here.
    for (const wchar_t* list : {L"digitalOutputs", L"analogOutputs"}) {
        const XmlNode* entries = setup->findNode(list);
        if (!entries)
            continue;
        // varCode is required to fit in every changed entry. mode is tested only where the entry
        // has one, as the reader gives it to analog outputs but not to digital ones.
        for (auto it = entries->childrenBegin(); it != entries->childrenEnd(); ++it)
            if (analyserSetupChanged(*it) &&
                (!janonFits16(*it, L"varCode") || ((*it)->findNode(L"mode") && !janonFits16(*it, L"mode"))))
                return false;
    }
    return true;
}

} // namespace

// ------------------------------------------------------------------ read

int XCDriverDeviceJANON::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    // Without a document nothing is sent on the line.
    if (!document)
        return REQUEST_NO_ANSWER;
    janonProgress(progress, 0.0);
    XmlNode* root = nullptr;
    // Alone on its line, the device owns the whole document and starts it afresh. As a module it
    // must keep what is there, because the other modules of the line put their entries into the
    // same document.
    if (getModuleCode() == 0) {
        document->clear();
        root = document->createRoot(L"deviceCfg");
    } else {
        XmlNode* top = document->getRoot() ? document->getRoot() : document->createRoot(L"deviceCfg");
        XmlNode* modules = top->findNode(L"modules");
        if (!modules)
            modules = top->addChild(L"modules");
        // Each reading appends a new entry and leaves older ones in place, which is why writeSetup
        // takes the last one that matches.
        root = modules->addChild(L"module");
    }
    // stNum and model are the two values by which writeSetup finds a module's entry again, so they
    // must be written in the same form there and here.
    root->setChildInt(L"stNum", getStationNumber());
    root->setChildInt(L"model", getModuleCode());
    root->setChildText(L"name", getName());
    root->setChildText(L"id", getId());
    XmlNode* info = root->addChild(L"information");

    // One transaction serves all the reads below, so the values of an answer are put into the
    // document before the next read is made.
    XCModBusTransaction t(40, 0);
    // The arguments are first register, count, Modbus function and tries. A read that fails ends
    // readSetup at once and leaves in the document whatever was filled in before it.
    auto read = [&](int first, int count, int function, int tries) {
        return readRegistersWithRetry(t, line, stationNumber, first, count, function, tries);
    };
    // The modules in the slots: their codes and firmware versions.
    XmlNode* modules = nullptr;
    for (int slot = 1; slot <= 2; ++slot) {
        const int first = slot == 1 ? 13802 : 13804;
        if (!read(first, 2, 4, 3))
            return REQUEST_NO_ANSWER;
        // Zero means an empty slot: its version is not read and no element is made for it.
        const uint32_t code = analyserU32(t, first);
        if (code == 0)
            continue;
        const int versionRegister = slot == 1 ? 49810 : 49820;
        if (!read(versionRegister, 1, 4, 3))
            return REQUEST_NO_ANSWER;
        // Made with the first module found, so a unit with both slots empty has no "modules"
        // element under "information".
        if (!modules)
            modules = info->addChild(L"modules");
        XmlNode* module = modules->addChild(L"module");
        module->setChildInt(L"slot", slot);
        module->setChildUnsigned(L"serialID", code);
        module->setChildUnsigned(L"version", static_cast<unsigned>(t.getRegister(versionRegister)));
    }
    // Whether a password is set; the password itself never leaves the
    // device.
    if (!read(10903, 2, 3, 3))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"hasPassword", setupFlag(analyserU32(t, 10903) != 0));
    if (!read(10042, 2, 3, 3))
        return REQUEST_NO_ANSWER;
    // The speed itself as a 32-bit number, high word in 10042: 115200 is 0x0001C200, held as 1 and
    // 0xC200.
    info->setChildUnsigned(L"baudRate", analyserU32(t, 10042));
    if (!read(49804, 2, 4, 3))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"model", janonBytesText(analyserU32(t, 49804)));
    // The version comes from a helper that does its own reading; an empty result is treated as a
    // read not answered.
    const XCWString version = readModuleFirmwareVersion(line);
    if (version.isEmpty())
        return REQUEST_NO_ANSWER;
    info->setChildText(L"version", version);

    XmlNode* setup = root->addChild(L"setup");
    if (!read(10000, 8, 3, 3))
        return REQUEST_NO_ANSWER;
    XmlNode* ratios = setup->addChild(L"transformationRelation");
    // All four floats come from the one read of eight registers: i = 2, the primary current, is
    // taken from 10004 and 10005.
    for (int i = 0; i < 4; ++i)
        janonSetDouble(ratios, kJanonRatioNames[i], janonFloatOf(analyserU32(t, 10000 + 2 * i)));
    XmlNode* demand = setup->addChild(L"maxDemand");
    if (!read(10060, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    demand->setChildUnsigned(L"period", static_cast<unsigned>(t.getRegister(10060)));
    if (!read(10061, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    // The writer looks only for "Fixed" and takes any other text as the sliding window, so
    // "Slicing" is written back as 0.
    demand->setChildText(L"window", t.getRegister(10061) != 0 ? L"Fixed" : L"Slicing");
    for (const wchar_t* section : {L"ratioKgCO2", L"ratioCost"}) {
        XmlNode* node = setup->addChild(section);
        // The sixth character tells the two sections apart: K in "ratioKgCO2" selects 10100, C in
        // "ratioCost" selects 10200. The generated side lies 18 registers further, so its third
        // cost tariff is at 10200 + 18 + 4 = 10222. A further section name would need its own case
        // here and in the writer.
        const int base = section[5] == L'K' ? 10100 : 10200;
        for (int side = 0; side <= 1; ++side) {
            const int first = base + 18 * side;
            if (!read(first, 8, 3, 3))
                return REQUEST_NO_ANSWER;
            XmlNode* part = node->addChild(side == 0 ? L"consumed" : L"generated");
            for (int i = 0; i < 4; ++i)
                janonSetDouble(part, kJanonTariffNames[i], janonFloatOf(analyserU32(t, first + 2 * i)));
        }
    }
    janonProgress(progress, 25.0);

    XmlNode* display = setup->addChild(L"display");
    if (!read(10253, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    display->setChildUnsigned(L"backlightTime", static_cast<unsigned>(t.getRegister(10253)));
    // This setting is a coil, not a register, so it is read as a bit here and written with a coil
    // command in writeSetupAttempt.
    if (!readBitsWithRetry(t, line, stationNumber, 6018, 1, 1, 1))
        return REQUEST_NO_ANSWER;
    display->setChildText(L"showHarmonics", t.getBit(6018) ? L"Yes" : L"No");
    if (!read(10018, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    // Any value other than 2 is shown as "4Q"; the writer sends 2 or 4.
    setup->setChildText(L"quadrants", t.getRegister(10018) == 2 ? L"2Q" : L"4Q");
    janonProgress(progress, 50.0);

    if (!read(10909, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    setup->setChildText(L"installationType",
                        analyserTextOf(kJanonInstallations, 6, static_cast<unsigned>(t.getRegister(10909))));
    if (!read(10236, 2, 3, 3))
        return REQUEST_NO_ANSWER;
    setup->setChildText(L"currency", janonBytesText(analyserU32(t, 10236)));
    if (!read(23004, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    setup->setChildUnsigned(L"actualTariff", static_cast<unsigned>(t.getRegister(23004)));
    janonProgress(progress, 75.0);

    if (!read(5000, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    setup->setChildText(L"measurementAgreement",
                        analyserTextOf(kJanonAgreements, 3, static_cast<unsigned>(t.getRegister(5000))));
    if (!read(10955, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    setup->setChildUnsigned(L"agreegationPeriod", static_cast<unsigned>(t.getRegister(10955)));
    XCWString language;
    for (int reg : {5001, 5002}) {
        if (!read(reg, 1, 3, 3))
            return REQUEST_NO_ANSWER;
        setup->setChildText(reg == 5001 ? L"measurementParamCalcTime" : L"maxMinParamCalcTime",
                            janonCalcTimeText(static_cast<unsigned>(t.getRegister(reg)), language));
    }

    XmlNode* quality = setup->addChild(L"qualityParameters");
    if (!read(10012, 2, 3, 3))
        return REQUEST_NO_ANSWER;
    janonSetDouble(quality, L"nominalVoltage", janonFloatOf(analyserU32(t, 10012)));
    if (!read(10016, 1, 3, 3))
        return REQUEST_NO_ANSWER;
    // Any value other than 50 is shown as 60, and the writer makes the same choice the other way
    // round.
    quality->setChildText(L"nominalFrequency", t.getRegister(10016) == 50 ? L"50" : L"60");
    for (const auto& q : kJanonQualityFloats) {
        if (!read(q.address, 2, 3, 3))
            return REQUEST_NO_ANSWER;
        janonSetDouble(quality, q.name, janonFloatOf(analyserU32(t, q.address)));
    }

    // The outputs and inputs the table has enabled (the slots' modules).
    auto enabled = [this](int family, int index) {
        // The lists below follow the variables enabled in the table, not the slot codes read
        // above, so they show the modules known from the identification. Family 42 is used for
        // digital outputs, 41 for digital inputs and 46 for analog outputs. A variable that is not
        // in the table counts as not enabled.
        XCVSVariable* v = findVariableByCode(packStructuredCode(0, 0, 0, 0, 0, 0, index, family));
        return v && v->getEnabled();
    };
    XmlNode* outputs = setup->addChild(L"digitalOutputs");
    for (int n = 1; n <= 10; ++n) {
        if (!enabled(42, n))
            continue;
        if (!read(kJanonOutputModes[n - 1], 1, 3, 1))
            return REQUEST_NO_ANSWER;
        // One register gives both elements: mode 0 yields manualState 1 and varCode 0, while mode
        // 25 yields manualState 0 and varCode 25.
        const unsigned mode = static_cast<unsigned>(t.getRegister(kJanonOutputModes[n - 1]));
        XmlNode* entry = outputs->addChild(L"digitalOutput");
        entry->setChildInt(L"index", n);
        entry->setChildInt(L"manualState", mode == 0 ? 1 : 0);
        entry->setChildUnsigned(L"varCode", mode);
    }
    XmlNode* inputs = setup->addChild(L"digitalInputs");
    for (int n = 1; n <= 8; ++n) {
        if (!enabled(41, n))
            continue;
        if (!read(kJanonInputModes[n - 1], 1, 3, 1))
            return REQUEST_NO_ANSWER;
        const int mode = t.getRegister(kJanonInputModes[n - 1]);
        XmlNode* entry = inputs->addChild(L"digitalInput");
        entry->setChildInt(L"index", n);
        // The mode is stored as a text of the current language, and the writer compares with the
        // same three string numbers. For another code the entry gets no "mode" element.
        const int text = mode == 0 ? 24557 : mode == 1 ? 34541 : mode == 255 ? 37408 : 0;
        if (text != 0)
            entry->setChildText(L"mode", getLanguageString(text));
    }
    XmlNode* analog = setup->addChild(L"analogOutputs");
    for (int n = 1; n <= 8; ++n) {
        if (!enabled(46, n))
            continue;
        const int base = kJanonAnalogOutputs[n - 1];
        if (!read(base, 6, 3, 1))
            return REQUEST_NO_ANSWER;
        XmlNode* entry = analog->addChild(L"analogOutput");
        entry->setChildInt(L"index", n);
        entry->setChildUnsigned(L"varCode", static_cast<unsigned>(t.getRegister(base)));
        entry->setChildUnsigned(L"zero", analyserU32(t, base + 1));
        entry->setChildUnsigned(L"fullScale", analyserU32(t, base + 3));
        entry->setChildUnsigned(L"mode", static_cast<unsigned>(t.getRegister(base + 5)));
    }
    janonProgress(progress, 100.0);
    return REQUEST_DONE;
}

// ------------------------------------------------------------------ write

int XCDriverDeviceJANON::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    // A null document or one without a root is answered before anything is sent.
    const XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_NO_ANSWER;
    const XmlNode* element = root;
    if (getModuleCode() != 0) {
        // The last entry of this station and module code.
        element = nullptr;
        // The loop runs to the end without a break, so a later match replaces an earlier one. An
        // element missing from an entry reads as -1, which keeps incomplete entries from matching.
        if (const XmlNode* modules = root->findNode(L"modules"))
            for (auto it = modules->childrenBegin(); it != modules->childrenEnd(); ++it)
                if ((*it)->getName().equals(L"module") &&
                    (*it)->getChildInt(L"stNum", -1) == getStationNumber() &&
                    (*it)->getChildInt(L"model", -1) == getModuleCode())
                    element = *it;
        if (!element)
            return REQUEST_NO_ANSWER;
    }
    // Stands in for a missing "setup", so that the lookups below need no null test and a document
    // with only a changed password can still be written. It must live as long as the attempts,
    // because setup then points into it.
    XmlDocument empty;
    const XmlNode* setup = element->findNode(L"setup");
    if (!setup)
        setup = empty.createRoot(L"setup");
    const XmlNode* info = element->findNode(L"information");
    // The number is restored here only to refuse a bad one before any traffic; writeSetupAttempt
    // restores it again for the write itself.
    unsigned password = 0;
    if (analyserSetupChanged(info ? info->findNode(L"password") : nullptr) &&
        !restoreSetupPassword(info, password, AnalyserU32))
        return REQUEST_BAD_DOCUMENT;
    if (!janonDocumentFits(setup))
        return REQUEST_BAD_DOCUMENT;

    // A limit of zero or less still gives one attempt.
    const int attempts = getMaxErrors() > 0 ? getMaxErrors() : 1;
    // Each attempt starts again from the first element, so elements already taken are sent once
    // more with the same values. When all attempts fail, the device may hold part of the changes
    // although the result is REQUEST_NO_ANSWER.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!writeSetupAttempt(line, progress, info, setup))
            continue;
        // Reached only after a complete pass. The pass may have changed the demand window, which
        // the driver reads when it identifies the device.
        markChanged();
        identifyFirst = true;
        return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}

bool XCDriverDeviceJANON::writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                            const XmlNode* info, const XmlNode* setup) {
    XCModBusTransaction t(40, 0);
    // Turns the words into bytes, high byte first as Modbus sends them, and writes them with
    // function 16 even for a single register.
    auto write = [&](int first, const std::vector<uint16_t>& block, int tries) {
        std::vector<uint8_t> data;
        for (uint16_t word : block) {
            data.push_back(static_cast<uint8_t>(word >> 8));
            data.push_back(static_cast<uint8_t>(word & 0xFF));
        }
        // The count passed is in registers, half the number of bytes in data.
        return writeRegistersWithRetry(t, line, stationNumber, first, static_cast<int>(block.size()),
                                       data.data(), 16, tries);
    };
    // Builds the whole block of four floats in the order of names. The changed mark belongs to the
    // section, so one edited value rewrites all four, and a missing element or a null node puts
    // zeros in its place.
    auto floats = [](const XmlNode* node, const wchar_t* const* names) {
        std::vector<uint16_t> block(8, 0);
        for (int i = 0; i < 4; ++i)
            janonPutFloat(block, static_cast<size_t>(2 * i), janonDouble(node, names[i]));
        return block;
    };
    // Cuts the number to 16 bits without a test and relies on janonDocumentFits having checked the
    // same path.
    auto word = [](const XmlNode* node, const wchar_t* path) {
        return static_cast<uint16_t>(janonNumber(node, path));
    };
    janonProgress(progress, 0.0);
    // The progress count starts one step later when there is an "information" element: step(0)
    // reports about 10.5 percent with it and about 5.3 without.
    int k = 1;
    if (info) {
        janonProgress(progress, kJanonWriteStep);
        k = 2;
    }
    auto step = [&](int offset) { janonProgress(progress, (k + offset) * kJanonWriteStep); };

    // The password is written only when the client changed it: without a
    // password asked for, 0; an empty one keeps the device's.
    const XmlNode* password = info ? info->findNode(L"password") : nullptr;
    if (analyserSetupChanged(password)) {
        unsigned number = 0;
        const bool wanted = setupIsTrue(info, L"hasPassword");
        const bool keep = wanted && analyserSetupText(info, L"password").isEmpty();
        // The result needs no test here, because writeSetup has already refused a changed password
        // that cannot be restored.
        if (wanted)
            restoreSetupPassword(info, number, AnalyserU32);
        std::vector<uint16_t> block(2, 0);
        janonPutU32(block, 0, number);
        if (!keep && !write(10903, block, 1))
            return false;
    }
    step(0);
    const XmlNode* node = setup->findNode(L"transformationRelation");
    if (analyserSetupChanged(node) && !write(10000, floats(node, kJanonRatioNames), 1))
        return false;
    step(1);
    node = setup->findNode(L"maxDemand");
    // The window type is sent before its period, and the period is not sent if the window was not
    // taken.
    if (analyserSetupChanged(node) &&
        (!write(10061, {static_cast<uint16_t>(analyserSetupText(node, L"window").equals(L"Fixed") ? 1 : 0)},
                1) ||
         !write(10060, {word(node, L"period")}, 1)))
        return false;
    step(2);
    for (const wchar_t* section : {L"ratioKgCO2", L"ratioCost"}) {
        node = setup->findNode(section);
        if (!analyserSetupChanged(node))
            continue;
        // The same bases and the same offset of 18 as in readSetup. Both sides are written even if
        // only one was edited, and a side missing from the document is written as zeros.
        const int base = section[5] == L'K' ? 10100 : 10200;
        if (!write(base, floats(node->findNode(L"consumed"), kJanonTariffNames), 1) ||
            !write(base + 18, floats(node->findNode(L"generated"), kJanonTariffNames), 1))
            return false;
    }
    step(3);
    node = setup->findNode(L"display");
    if (analyserSetupChanged(node)) {
        if (!write(10253, {word(node, L"backlightTime")}, 1))
            return false;
        // Only the exact text "No" switches the harmonics off; any other text, or none, switches
        // them on.
        const bool on = !analyserSetupText(node, L"showHarmonics").equals(L"No");
        // The coil command is built and executed directly, once and without the retry helper. Its
        // outcome is therefore read from the transaction's status, and a failure ends the attempt.
        if (!t.buildWriteCoil(stationNumber, 6018, on, 5))
            return false;
        line->execute(&t, true);
        if (t.getStatus() != XCDeviceTransaction::OK)
            return false;
    }
    node = setup->findNode(L"quadrants");
    if (analyserSetupChanged(node) &&
        !write(10018, {static_cast<uint16_t>(node->getText().equals(L"2Q") ? 2 : 4)}, 1))
        return false;
    step(4);
    node = setup->findNode(L"installationType");
    if (analyserSetupChanged(node) &&
        !write(10909, {analyserCodeOf(kJanonInstallations, 6, node->getText())}, 1))
        return false;
    node = setup->findNode(L"currency");
    if (analyserSetupChanged(node)) {
        // Its first three bytes (UTF-8) and a zero.
        XCString bytes;
        // The limit of three counts UTF-8 bytes, not characters. The fourth byte stays zero, which
        // ends the text when janonBytesText reads it back: "EUR" is sent as 0x4555 and 0x5200, and
        // a shorter text is filled up with zeros.
        wideToUtf8(bytes, node->getText());
        uint8_t data[4] = {0, 0, 0, 0};
        for (int i = 0; i < 3 && i < static_cast<int>(bytes.length()); ++i)
            data[i] = static_cast<uint8_t>(bytes.data()[i]);
        // The bytes are already in sending order, so the write helper for words is bypassed.
        if (!writeRegistersWithRetry(t, line, stationNumber, 10236, 2, data, 16, 3))
            return false;
    }
    step(5);
    node = setup->findNode(L"actualTariff");
    if (analyserSetupChanged(node) && !write(23004, {word(setup, L"actualTariff")}, 1))
        return false;
    step(6);
    node = setup->findNode(L"measurementAgreement");
    if (analyserSetupChanged(node) && !write(5000, {analyserCodeOf(kJanonAgreements, 3, node->getText())}, 1))
        return false;
    node = setup->findNode(L"agreegationPeriod");
    if (analyserSetupChanged(node) && !write(10955, {word(setup, L"agreegationPeriod")}, 1))
        return false;
    step(7);
    // Both registers use the same codes, so one loop serves them; each element has its own changed
    // mark.
    for (int reg : {5001, 5002}) {
        node = setup->findNode(reg == 5001 ? L"measurementParamCalcTime" : L"maxMinParamCalcTime");
        if (analyserSetupChanged(node) && !write(reg, {janonCalcTimeCode(node->getText())}, 1))
            return false;
    }
    step(8);
    node = setup->findNode(L"qualityParameters");
    if (analyserSetupChanged(node)) {
        // Reused for every float of the section, as janonPutFloat replaces both words each time.
        // Unlike the block sections, a quality parameter missing from the document is skipped and
        // keeps its value in the device.
        std::vector<uint16_t> pair(2, 0);
        if (node->findNode(L"nominalVoltage")) {
            janonPutFloat(pair, 0, janonDouble(node, L"nominalVoltage"));
            if (!write(10012, pair, 1))
                return false;
        }
        if (node->findNode(L"nominalFrequency") &&
            !write(
                10016,
                {static_cast<uint16_t>(analyserSetupText(node, L"nominalFrequency").equals(L"50") ? 50 : 60)},
                1))
            return false;
        for (const auto& q : kJanonQualityFloats) {
            if (!node->findNode(q.name))
                continue;
            janonPutFloat(pair, 0, janonDouble(node, q.name));
            if (!write(q.address, pair, 1))
                return false;
        }
    }
    step(9);
    const XCWString manualOff = getLanguageString(32180);
    if (const XmlNode* list = setup->findNode(L"digitalOutputs"))
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
            int n = 0;
            // An entry that is unchanged or has an index outside 1 to 10 is passed over without
            // failing the attempt.
            if (!analyserSetupChanged(*it) || !janonEntryIndex(*it, 10, n))
                continue;
            // The reader writes 1 or 0; the language text of "off" is taken
            // as 0 too, so a document read back writes what it showed.
            const XCWString state = analyserSetupText(*it, L"manualState");
            const uint16_t value = state.equals(manualOff.data()) || state.equals(L"0") ? 0 : 1;
            // The state goes out before the mode: for index 3 the value is written to 50809 and
            // then varCode to 50000. If the first is not taken, the second is not sent.
            if (!write(XCDriverDeviceJANON::kOutputCoils[n - 1], {value}, 1) ||
                !write(kJanonOutputModes[n - 1], {word(*it, L"varCode")}, 1))
                return false;
        }
    if (const XmlNode* list = setup->findNode(L"digitalInputs"))
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
            int n = 0;
            if (!analyserSetupChanged(*it) || !janonEntryIndex(*it, 8, n))
                continue;
            const XCWString mode = analyserSetupText(*it, L"mode");
            int value = -1;
            // Maps the three language texts back to the codes 0, 1 and 255 that the reader
            // translated. The comparison uses the current language.
            for (int text : {24557, 34541, 37408})
                if (mode.equals(getLanguageString(text).data()))
                    value = text == 24557 ? 0 : text == 34541 ? 1 : 255;
            if (value < 0) {
                // No mode of the device: the input keeps the one it has.
                const XCWString name = getName();
                logMessage(LogWarning, L"Driver '%ls': digital input %d mode not known, not written",
                           name.data(), n);
                // Goes on to the next input instead of failing, because repeating the pass would
                // not make the text match.
                continue;
            }
            if (!write(kJanonInputModes[n - 1], {static_cast<uint16_t>(value)}, 1))
                return false;
        }
    if (const XmlNode* list = setup->findNode(L"analogOutputs"))
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
            int n = 0;
            if (!analyserSetupChanged(*it) || !janonEntryIndex(*it, 8, n))
                continue;
            // The six registers go out in one write, so one request carries the whole scaling. A
            // fullScale of 70000 fills block[3] with 1 and block[4] with 4464.
            std::vector<uint16_t> block(6, 0);
            block[0] = word(*it, L"varCode");
            janonPutU32(block, 1, static_cast<uint32_t>(janonNumber(*it, L"zero")));
            janonPutU32(block, 3, static_cast<uint32_t>(janonNumber(*it, L"fullScale")));
            block[5] = word(*it, L"mode");
            if (!write(kJanonAnalogOutputs[n - 1], block, 1))
                return false;
        }
    step(10);
    // Also reached when no element was marked changed; nothing was sent then, and writeSetup
    // answers REQUEST_DONE.
    return true;
}
