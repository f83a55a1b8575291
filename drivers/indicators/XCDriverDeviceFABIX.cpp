/*
 * Drives a family of indicators over Modbus, with the differences between models held in the
 * FabixModel table. The constructor turns the table's steps into a read plan; stepVisited filters
 * it and decodeStep turns each answer into samples. Set-up documents go through readSetup and
 * writeSetup, which walk the same sections in the same order, and all register traffic of theirs
 * ends in readHolding or writeHolding. A finished set-up write asks for a new identification, so
 * that identify can apply the measure again. Records are stored and searched in one of two file
 * formats, as the model says.
 */
#include "drivers/indicators/XCDriverDeviceFABIX.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "datafiles/XCTvfFile.h"
#include "datafiles/XCTvvFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Shared by readHolding and writeHolding, so register reads and set-up writes get the same number
// of tries.
const int kFabixTries = 3;
// One eighth of 100 percent. The information part takes the first share and each later section one
// more, so seven sections after it end exactly at 100.
const double kFabixSectionSpan = 12.5;
// The request result of a document the device cannot take.
const int kFabixBadDocument = 4608;

// The family does not identify by serial number; the identity float is
// checked by verifyIdentity.
const AnalyserIdentity kFabixIdentity = {7000, 0u, 0u, 0, 0};

// Joins two registers, high word first, and copies the bits instead of converting the number:
// 0x42C8 and 0x0000 give 0x42C80000, which is 100.0. writeFloat splits in the same order, and the
// two must stay in step.
float fabixFloat(uint16_t high, uint16_t low) {
    const uint32_t bits = (static_cast<uint32_t>(high) << 16) | low;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

XCWString fabixNumber(const wchar_t* format, double value) {
    // Room enough for %f of any finite float: the largest has 39 digits before the point, and
    // seven characters for the point and the six decimals follow, plus a sign.
    wchar_t text[64];
    std::swprintf(text, 64, format, value);
    return XCWString(text);
}

XCWString fabixInteger(const wchar_t* format, long value) {
    wchar_t text[32];
    std::swprintf(text, 32, format, value);
    return XCWString(text);
}

// A null node or a missing child both give an empty text, so callers need no check before using
// the result.
XCWString fabixChildText(const XmlNode* node, const wchar_t* path) {
    XCWString text;
    if (node)
        node->getChildText(text, path, L"");
    return text;
}

// The fallback covers only a null node or a missing child. A child that is present but holds no
// number gives 0, because wcstol returns 0 when it finds no digits.
long fabixChildInteger(const XmlNode* node, const wchar_t* path, long fallback) {
    const XmlNode* child = node ? node->findNode(path) : nullptr;
    return child ? std::wcstol(child->getText().data(), nullptr, 10) : fallback;
}

// Progress within a section: `shares` equal steps over its span.
struct FabixProgress {
    // May be null when nobody follows the progress; the steps are still counted then.
    XCHttpTaskProgress* progress;
    double start;
    double step;
    int done;
    void advance() {
        ++done;
        if (progress)
            progress->setPercentDone(start + step * done);
    }
};

// Section 0 starts at 12.5, after the information part. With section 1 and 4 shares the start is
// 25 and the step 3.125, so the fourth advance reaches 37.5. A share count of 0, as from an empty
// item list, is taken as 1 to avoid dividing by zero.
FabixProgress fabixSection(XCHttpTaskProgress* progress, int section, int shares) {
    return {progress, kFabixSectionSpan * (section + 1), kFabixSectionSpan / (shares > 0 ? shares : 1), 0};
}

void fabixSetPercent(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// Reuses an element that is already there, so asking twice for one name does not give two
// elements.
XmlNode* fabixFindOrAdd(XmlNode* parent, const wchar_t* name) {
    XmlNode* node = parent->findNode(name);
    return node ? node : parent->addChild(name);
}

} // namespace

XCDriverDeviceFABIX::XCDriverDeviceFABIX(XCDriverVars* variables, const FabixModel& table)
    : XCDriverDeviceAnalyser(variables), model(table) {
    // Adds one entry per model step in the same order, because decodeStep uses the step number as
    // an index into model.steps. An explicit count wins; without one, a float takes two registers
    // and any other kind takes one.
    for (const FabixPollStep& step : table.steps)
        readPlan.push_back({3, step.address,
                            step.count > 0                ? step.count
                            : step.kind == FabixFloatStep ? 2
                                                          : 1,
                            0, false});
}

XCDriverDeviceFABIX::~XCDriverDeviceFABIX() {}

int XCDriverDeviceFABIX::start() {
    XCDriverDeviceAnalyser::start();
    setSelectionFlagBits(2, 4, 5, 6, 3, -1);
    return 1;
}

// -------------------------------------------------------- identification

const AnalyserIdentity& XCDriverDeviceFABIX::identity() const {
    return kFabixIdentity;
}

// Tells three failures apart: a line that is not open, a device that does not answer, and one that
// answers with the identity value of another model. Only the last sets a status here.
int XCDriverDeviceFABIX::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    float value = 0.0f;
    if (!readFloat(line, kIdentityRegister, value))
        return REQUEST_NO_ANSWER;
    if (isModelIdentity(value))
        return REQUEST_DONE;
    setStatus(STATUS_OTHER_MODEL);
    return REQUEST_OTHER_DEVICE;
}

// With presenceOnly the identity check is enough, and the measure is neither read nor applied.
// Otherwise a failed measure read fails the whole identification, even though the model was
// recognised.
bool XCDriverDeviceFABIX::identify(XCDriverConnection* line, bool presenceOnly) {
    if (verifyIdentity(line) != REQUEST_DONE)
        return false;
    if (presenceOnly)
        return true;
    std::vector<uint16_t> measure;
    if (!readHolding(line, kMeasureRegister, 1, measure))
        return false;
    {
        // Taken only after the register read has finished, so the mutex is not held while waiting
        // for the line. The inner block releases it before the selection flags are set.
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        applyMeasureCode(measure[0]);
    }
    setSelectionFlagBits(2, 4, 5, 6, 3, -1);
    return true;
}

// Goes by way of the text: the unit and its factor are formatted together, and the code is then
// looked up for that text.
int32_t XCDriverDeviceFABIX::prefixedUserUnit(int32_t unitCode, int32_t unitsFactor) {
    XCWString text;
    formatUnitText(text, unitCode, unitsFactor);
    return getUserUnitCode(text);
}

// Codes without a variable are passed over, so a list may name variables this device does not
// have.
void XCDriverDeviceFABIX::setUnitOfCodes(const std::vector<uint32_t>& codes, int32_t unit) {
    for (uint32_t code : codes)
        if (XCVSVariable* v = findVariableByCode(code))
            v->setUnits(unit);
}

// ------------------------------------------------------------------ poll

const AnalyserReadStep* XCDriverDeviceFABIX::readSteps(int& count) const {
    count = static_cast<int>(readPlan.size());
    return readPlan.data();
}

// Steps that are not marked whenEnabled, and step numbers outside the model's table, are read
// every time. A marked step is read only while its variable exists and is enabled, which saves a
// request for a value nobody uses.
bool XCDriverDeviceFABIX::stepVisited(int step) const {
    if (step < 0 || step >= static_cast<int>(model.steps.size()) || !model.steps[step].whenEnabled)
        return true;
    // The cast is there because the lookup is not callable on a const object; the variable is only
    // queried here.
    XCVSVariable* v = const_cast<XCDriverDeviceFABIX*>(this)->findVariableByCode(model.steps[step].code);
    return v && v->getEnabled();
}

// Needs a step number within model.steps, as there is no range check here. Registers are fetched
// from the answer by their device address, not by their position in the answer.
void XCDriverDeviceFABIX::decodeStep(int step, const XCModBusTransaction& answer) {
    const FabixPollStep& plan = model.steps[step];
    switch (plan.kind) {
    case FabixFloatStep:
        sampleCode(plan.code, fabixFloat(static_cast<uint16_t>(answer.getRegister(plan.address)),
                                         static_cast<uint16_t>(answer.getRegister(plan.address + 1))));
        break;
    case FabixStatusStep: {
        // One register feeds several variables: each table entry picks one bit and is sampled as 0
        // or 1.
        const unsigned word = static_cast<unsigned>(answer.getRegister(plan.address));
        for (const FabixBit& b : model.statusBits)
            sampleCode(b.code, (word >> b.bit) & 1u);
        break;
    }
    case FabixAlarmStep: {
        // Bit k holds the state of alarm k and bit k + 4 its LED, a layout with room for four
        // alarms before the two groups overlap. With four alarms and the word 0x31, alarm 0 is
        // active with its LED lit, while alarm 1 is inactive with its LED still lit. The
        // switch-off value is therefore 0 for alarm 0 and 1 for alarm 1.
        const unsigned word = static_cast<unsigned>(answer.getRegister(plan.address));
        const uint32_t alarms = static_cast<uint32_t>(model.alarms);
        for (uint32_t k = 0; k < alarms; ++k) {
            const unsigned state = (word >> k) & 1u;
            const unsigned led = (word >> (k + 4)) & 1u;
            // Variable codes run in blocks of model.alarms from firstAlarm: first the states, then
            // the LEDs, then the alarm types that writePendingValues sends.
            sampleCode(model.firstAlarm + k, state);
            sampleCode(model.firstAlarm + alarms + k, led);
        }
        for (const FabixBit& b : model.alarmBits)
            sampleCode(b.code, (word >> b.bit) & 1u);
        // A latched LED whose alarm has gone can be switched off.
        for (uint32_t k = 0; k < alarms; ++k)
            sampleCode(model.firstLedOff + k,
                       ((word >> k) & 1u) == 0 && ((word >> (k + 4)) & 1u) ? 1.0 : 0.0);
        break;
    }
    case FabixModelStep:
        decodeModelStep(step, answer);
        break;
    }
}

// --------------------------------------------------------- forced values

bool XCDriverDeviceFABIX::acknowledgeLeds(XCDriverConnection* line, bool& failed) {
    // Handles all forced LEDs with one read and one write of the alarm word. The two failures
    // differ: a failed read returns false and ends the caller's pass, while a failed write sets
    // failed and returns true, so that the alarm types still get their turn.
    const uint32_t alarms = static_cast<uint32_t>(model.alarms);
    std::vector<XCVSVariable*> forced;
    unsigned clear = 0;
    for (uint32_t k = 0; k < alarms; ++k) {
        XCVSVariable* led = findVariableByCode(model.firstAlarm + alarms + k);
        if (led && led->hasForcedValue()) {
            forced.push_back(led);
            // Only forced LEDs lose their bit. With the word 0x0133 and LED 1 forced, clear is
            // 0x20 and 0x13 is written: the low byte keeps its other bits and the high byte
            // becomes 0.
            clear |= 1u << (k + 4);
        }
    }
    if (forced.empty())
        return true;
    std::vector<uint16_t> word;
    if (!readHolding(line, kAlarmRegister, 1, word))
        return false;
    // The device takes the LED bits of the low byte; its high byte is
    // written as 0.
    const uint16_t written = static_cast<uint16_t>(word[0] & 0xFFu & ~clear);
    if (!writeHolding(line, kAlarmRegister, {written})) {
        failed = true;
        return true;
    }
    // Forcing acknowledges: whatever value was forced is done with.
    for (XCVSVariable* led : forced)
        led->clearForcedValue();
    return true;
}

// Sends forced LEDs first, then the alarm types. A type that fails does not stop the ones after
// it, but any failure returns 0 and leaves the pending mark set, so it is cleared only when
// everything went through.
int XCDriverDeviceFABIX::writePendingValues(XCDriverConnection* line) {
    // The forced values guard themselves: the LEDs' read and write of the
    // alarm word hold no lock that readers of the values wait for. The
    // types go through the device base's forced writer, which sends each
    // once and keeps a value the device did not take for the next pass.
    bool failed = false;
    if (!acknowledgeLeds(line, failed))
        return 0;
    const uint32_t alarms = static_cast<uint32_t>(model.alarms);
    for (uint32_t k = 0; k < alarms; ++k) {
        // The third block of alarm codes holds the types. Their registers lie four apart, so alarm
        // 2, counted from 0, is written to 4022; this is the same register the set-up's type item
        // uses.
        XCVSVariable* type = findVariableByCode(model.firstAlarm + 2 * alarms + k);
        if (type && !writeModbusRegisterValue(line, type, 4014 + 4 * static_cast<int>(k), 1, 1.0))
            failed = true;
    }
    if (failed)
        return 0;
    setPendingWrites(false);
    return 1;
}

// ------------------------------------------------------- station and speed

bool XCDriverDeviceFABIX::isBaudRateSupported(int speedCode) const {
    return (speedCode >= 12 && speedCode <= 15) || speedCode == 4097 || speedCode == 4098;
}

// A speedCode of 0 keeps the device's present speed, and a newStation of 0 or less keeps the
// station. If that leaves nothing to change, the method returns 1 without writing.
int XCDriverDeviceFABIX::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    // Pairs of the caller's speed code and the device's own. A code must be found here and also
    // pass isBaudRateSupported, so a new speed has to be added in both places.
    static const int kCodes[][2] = {{12, 0}, {13, 1}, {14, 2}, {15, 3}, {4097, 4}, {4098, 5}};
    int deviceCode = -1;
    for (const auto& c : kCodes)
        if (c[0] == speedCode)
            deviceCode = c[1];
    if (speedCode != 0 && (deviceCode < 0 || !isBaudRateSupported(speedCode)))
        return 0;
    std::vector<uint16_t> current;
    if (!readHolding(line, kSpeedRegister, 1, current))
        return 0;
    if (speedCode == 0)
        deviceCode = current[0];
    if (newStation <= 0 && deviceCode == current[0])
        return 1;
    // Only a value read back from the device can exceed 5, since the table ends there. It is
    // replaced by 1 before being written.
    if (deviceCode > 5)
        deviceCode = 1;
    // The mask applies to stationNumber alone, since & binds tighter than the conditional; a new
    // station number is taken as given.
    const uint16_t station = static_cast<uint16_t>(newStation > 0 ? newStation : stationNumber & 0xFF);
    if (!writeHolding(line, kSpeedRegister, {static_cast<uint16_t>(deviceCode), 3, station}))
        return 0;
    // The device takes the change once 4034 is written; it may answer at
    // its new address or speed, or not at all.
    writeHolding(line, kSpeedRegister + 3, {1});
    return 1;
}

// ---------------------------------------------------------- transactions

bool XCDriverDeviceFABIX::readHolding(XCDriverConnection* line, int first, int count,
                                      std::vector<uint16_t>& out) {
    // On failure the output is left as it was. On success it has exactly count entries, which is
    // why callers may use element 0 without a check. getRegister takes the device address, hence
    // first + i.
    XCModBusTransaction t(40, 0);
    if (!readRegistersWithRetry(t, line, stationNumber, first, count, 3, kFabixTries))
        return false;
    out.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint16_t>(t.getRegister(first + i));
    return true;
}

float XCDriverDeviceFABIX::floatOfWords(uint16_t high, uint16_t low) {
    return fabixFloat(high, low);
}

// Changes out only when both registers were read, so a caller's starting value survives a failure.
bool XCDriverDeviceFABIX::readFloat(XCDriverConnection* line, int first, float& out) {
    std::vector<uint16_t> words;
    if (!readHolding(line, first, 2, words))
        return false;
    out = fabixFloat(words[0], words[1]);
    return true;
}

bool XCDriverDeviceFABIX::writeHolding(XCDriverConnection* line, int first,
                                       const std::vector<uint16_t>& words) {
    return writeSetupRegisters(line, first, words, kFabixTries);
}

// Sends both halves in one write, high word first, so that floatOfWords or readFloat gives back
// the same bits.
bool XCDriverDeviceFABIX::writeFloat(XCDriverConnection* line, int first, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return writeHolding(line, first,
                        {static_cast<uint16_t>(bits >> 16), static_cast<uint16_t>(bits & 0xFFFFu)});
}

// Type 53 is the only request handled here, and it restores the factory values; all others are
// answered as unsupported.
int XCDriverDeviceFABIX::sendRequestCommand(XCDriverConnection* line, int type) {
    return type == 53 ? restoreFactoryValues(line) : REQUEST_UNSUPPORTED;
}

int XCDriverDeviceFABIX::restoreFactoryValues(XCDriverConnection* line) {
    return writeHolding(line, kFactoryRegister, {1}) ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

// ---------------------------------------------------------- set-up items

bool XCDriverDeviceFABIX::readItem(XCDriverConnection* line, XmlNode* section, const FabixSetupItem& item,
                                   int offset) {
    // Floats take two registers and are read apart from the other kinds, which share a single-word
    // read. The offset moves an item to a later alarm's registers and is 0 for everything else.
    if (item.kind == FabixRealItem) {
        float value = 0.0f;
        if (!readFloat(line, item.address + offset, value))
            return false;
        section->setChildText(item.element, fabixNumber(L"%f", value));
        return true;
    }
    std::vector<uint16_t> word;
    if (!readHolding(line, item.address + offset, 1, word))
        return false;
    if (item.kind == FabixTenthsItem)
        section->setChildText(item.element, fabixNumber(L"%f", word[0] / 10.0));
    else if (item.kind == FabixTextItem)
        section->setChildText(item.element, item.codes.nameOf(word[0]));
    else
        section->setChildText(item.element, fabixInteger(L"%ld", static_cast<long>(word[0])));
    return true;
}

// The reverse of readItem, kind by kind. It writes whatever it is given: whether the element
// changed is for the caller to decide.
bool XCDriverDeviceFABIX::writeItem(XCDriverConnection* line, const XmlNode* element,
                                    const FabixSetupItem& item, int offset) {
    const XCWString text = element->getText();
    switch (item.kind) {
    case FabixTextItem:
        return writeHolding(line, item.address + offset, {item.codes.codeOf(text.data())});
    case FabixUnsignedItem:
        return writeHolding(line, item.address + offset,
                            {static_cast<uint16_t>(std::wcstol(text.data(), nullptr, 10))});
    case FabixRealItem:
        // The value as written, fraction included.
        return writeFloat(line, item.address + offset, static_cast<float>(std::wcstod(text.data(), nullptr)));
    case FabixTenthsItem:
        // Scales to tenths and then cuts off the rest: 12.5 is sent as 125, and so is 12.57.
        // readItem divides by 10 to get back to 12.5.
        return writeHolding(line, item.address + offset,
                            {static_cast<uint16_t>(std::wcstod(text.data(), nullptr) * 10.0)});
    }
    return false;
}

// ------------------------------------------------------- set-up document

namespace {

// The shared sections, by the model's code tables.
struct FabixSharedSections {
    // Items common to every model of the family; the model supplies only the code tables. The
    // lists are built anew for each read or write of a set-up. Both directions use the same
    // display and analog lists, so an element added there is read and written.
    std::vector<FabixSetupItem> display;
    std::vector<FabixSetupItem> alarmRead;
    std::vector<FabixSetupItem> alarmWritten;
    std::vector<FabixSetupItem> analog;

    explicit FabixSharedSections(const FabixModel& m) {
        const FabixCodes none = {nullptr, nullptr};
        display = {
            {L"decimal", 4009, FabixUnsignedItem, none},  {L"lowColor", 4010, FabixTextItem, m.color},
            {L"medColor", 4011, FabixTextItem, m.color},  {L"highColor", 4012, FabixTextItem, m.color},
            {L"lowThreshold", 7200, FabixRealItem, none}, {L"highThreshold", 7202, FabixRealItem, none},
            {L"lowOverflow", 7204, FabixRealItem, none},  {L"highOverflow", 7206, FabixRealItem, none}};
        // Addresses are those of the first alarm. Each alarm takes four single registers and two
        // floats, which are also four registers, so one offset of 4 per alarm suits both ranges.
        // Alarm 4, at offset 12, ends at 4028 and 7223, just below the analog section's 4029 and
        // 7224.
        const FabixSetupItem input = {L"input", 4013, FabixTextItem, m.input};
        const FabixSetupItem type = {L"type", 4014, FabixTextItem, m.alarmType};
        const FabixSetupItem delay = {L"delay", 4015, FabixUnsignedItem, none};
        const FabixSetupItem led = {L"led", 4016, FabixTextItem, m.onOff};
        const FabixSetupItem low = {L"lowThreshold", 7208, FabixRealItem, none};
        const FabixSetupItem high = {L"highThreshold", 7210, FabixRealItem, none};
        alarmRead = {input, type, delay, led, low, high};
        // Same items as alarmRead, but the LED goes out before the delay.
        alarmWritten = {input, type, led, delay, low, high};
        analog = {{L"input", 4029, FabixTextItem, m.input},
                  {L"type", 4030, FabixTextItem, m.analogType},
                  {L"lowThreshold", 7224, FabixRealItem, none},
                  {L"highThreshold", 7226, FabixRealItem, none}};
    }
};

} // namespace

// Rebuilds the document from nothing. It is cleared before the first request, so a failure midway
// leaves it partly filled, and the result must be checked before it is used. The identity is
// confirmed first, so no set-up is read from a device of another model.
int XCDriverDeviceFABIX::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    fabixSetPercent(progress, 0.0);
    XmlNode* information = fabixFindOrAdd(root, L"information");
    float identityValue = 0.0f;
    if (!readFloat(line, kIdentityRegister, identityValue) || !isModelIdentity(identityValue))
        return REQUEST_NO_ANSWER;
    information->setChildText(L"model", model.type);
    fabixSetPercent(progress, kFabixSectionSpan / 2);
    std::vector<uint16_t> password;
    if (!readHolding(line, kPasswordRegister, 1, password))
        return REQUEST_NO_ANSWER;
    // Whether the device asks for a password; the password itself never
    // leaves the device.
    information->setChildText(L"hasPassword", setupFlag(password[0] != 0));
    fabixSetPercent(progress, kFabixSectionSpan);
    return readSections(line, fabixFindOrAdd(root, L"setup"), progress) ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

// Reads the sections one after another and gives up at the first failed request. The section
// counter only places the progress, so a model with more input sections moves the later ones
// further along.
bool XCDriverDeviceFABIX::readSections(XCDriverConnection* line, XmlNode* setup,
                                       XCHttpTaskProgress* progress) {
    const FabixSharedSections shared(model);
    int section = 0;

    XmlNode* general = fabixFindOrAdd(setup, L"general");
    FabixProgress p = fabixSection(progress, section++, 2);
    std::vector<uint16_t> time;
    if (!readHolding(line, 4037, 1, time))
        return false;
    // Hour and minute share one register as hour * 100 + minute: 1435 gives hour 14 and minute 35.
    general->setChildText(L"hour", fabixInteger(L"%ld", time[0] / 100));
    general->setChildText(L"minute", fabixInteger(L"%ld", time[0] % 100));
    p.advance();
    if (!readItem(line, general, {L"highlighting", 4038, FabixTextItem, highlightingCodes()}, 0))
        return false;
    p.advance();

    // Shared by all sections that are plain item lists. The progress is passed by reference
    // because p is given a new section each time.
    auto readList = [&](XmlNode* element, const std::vector<FabixSetupItem>& items, FabixProgress& at,
                        int offset) {
        for (const FabixSetupItem& item : items) {
            if (!readItem(line, element, item, offset))
                return false;
            at.advance();
        }
        return true;
    };
    for (const FabixSetupSection& input : model.inputSections) {
        p = fabixSection(progress, section++, static_cast<int>(input.read.size()));
        if (!readList(fabixFindOrAdd(setup, input.name), input.read, p, 0))
            return false;
    }
    p = fabixSection(progress, section++, static_cast<int>(shared.display.size()));
    if (!readList(fabixFindOrAdd(setup, L"display"), shared.display, p, 0))
        return false;

    XmlNode* alarms = fabixFindOrAdd(setup, L"alarms");
    p = fabixSection(progress, section++, 6 * model.alarms);
    for (int k = 1; k <= model.alarms; ++k) {
        XmlNode* alarm = alarms->addChild(L"alarm");
        // Alarms are numbered from 1 here, and writeSections looks them up by this index.
        alarm->setChildInt(L"index", k);
        if (!readList(alarm, shared.alarmRead, p, 4 * (k - 1)))
            return false;
    }
    p = fabixSection(progress, section++, static_cast<int>(shared.analog.size()));
    if (!readList(fabixFindOrAdd(setup, L"analog"), shared.analog, p, 0))
        return false;
    if (!model.functionCurve) {
        fabixSetPercent(progress, kFabixSectionSpan * (section + 1));
        return true;
    }

    XmlNode* function = fabixFindOrAdd(setup, L"function");
    // One share for the count and one for each of up to 21 points. With fewer points, the last
    // call of the method moves the progress to the section's end.
    p = fabixSection(progress, section++, 22);
    std::vector<uint16_t> points;
    if (!readHolding(line, kPointsRegister, 1, points))
        return false;
    // The document gets the count just as the device gave it; only the number of points read is
    // limited.
    function->setChildInt(L"points", points[0]);
    p.advance();
    // The device holds at most 21 points, whatever its count says.
    const int count = points[0] > kMaxPoints ? kMaxPoints : points[0];
    // A count of 0 or 1 reads no points at all, as the condition asks for more than one.
    for (int i = 1; count > 1 && i <= count; ++i) {
        XmlNode* point = function->addChild(L"point");
        point->setChildInt(L"index", i);
        float x = 0.0f, y = 0.0f;
        // Each point takes four registers, x in the first two and y in the next two, so point 3
        // starts 8 registers after the first.
        const int reg = kFirstPointRegister + 4 * (i - 1);
        if (!readFloat(line, reg, x) || !readFloat(line, reg + 2, y))
            return false;
        point->setChildText(L"x", fabixNumber(L"%f", x));
        point->setChildText(L"y", fabixNumber(L"%f", y));
        p.advance();
    }
    fabixSetPercent(progress, kFabixSectionSpan * (section + 1));
    return true;
}

// Checks the point count and the password before the first write, so a document refused for either
// leaves the device unchanged. After that there is no undo: if a later write fails, the earlier
// ones stay in the device.
int XCDriverDeviceFABIX::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_NO_ANSWER;
    const XmlNode* setup = root->findNode(L"setup");
    // A point count the device cannot hold is refused before anything is
    // written.
    const XmlNode* points = setup && model.functionCurve ? setup->findNode(L"function/points") : nullptr;
    // A missing count is read as 1, which passes the check. An unchanged count beyond the limit
    // also passes, since it is not going to be written; writeSections cuts it down itself.
    const long count = fabixChildInteger(setup, L"function/points", 1);
    if (points && analyserSetupChanged(points) && (count < 1 || count > kMaxPoints))
        return REQUEST_NO_ANSWER;
    const XmlNode* information = root->findNode(L"information");
    const XmlNode* password = information ? information->findNode(L"password") : nullptr;
    // Stays 0 when the document says there is no password. That 0 is then written, and readSetup
    // reports a stored 0 as no password.
    unsigned newPassword = 0;
    // An unchanged password element is neither checked nor written, so a document can go back to
    // the device without one being entered.
    const bool writePassword = password && analyserSetupChanged(password);
    if (writePassword && setupIsTrue(information, L"hasPassword") &&
        (!restoreSetupPassword(information, newPassword) ||
         fabixChildText(information, L"password").isEmpty()))
        return kFabixBadDocument;

    fabixSetPercent(progress, 0.0);
    if (writePassword && !writeHolding(line, kPasswordRegister, {static_cast<uint16_t>(newPassword)}))
        return REQUEST_NO_ANSWER;
    fabixSetPercent(progress, kFabixSectionSpan);
    if (setup && !writeSections(line, setup, progress))
        return REQUEST_NO_ANSWER;
    // The next poll identifies the device again and takes its new measure.
    identifyFirst = true;
    return REQUEST_DONE;
}

// Writes only what is marked as changed, and sections or elements that are missing count as
// unchanged. The first failed write ends the method. Progress also advances for skipped items, so
// it moves evenly however little has changed.
bool XCDriverDeviceFABIX::writeSections(XCDriverConnection* line, const XmlNode* setup,
                                        XCHttpTaskProgress* progress) {
    const FabixSharedSections shared(model);
    int section = 0;
    auto writeChanged = [&](const XmlNode* element, const std::vector<FabixSetupItem>& items,
                            FabixProgress& at) {
        for (const FabixSetupItem& item : items) {
            const XmlNode* child = element ? element->findNode(item.element) : nullptr;
            if (child && analyserSetupChanged(child) && !writeItem(line, child, item, 0))
                return false;
            at.advance();
        }
        return true;
    };

    const XmlNode* general = setup->findNode(L"general");
    FabixProgress p = fabixSection(progress, section++, 2);
    const XmlNode* highlighting = general ? general->findNode(L"highlighting") : nullptr;
    if (highlighting && analyserSetupChanged(highlighting) &&
        !writeItem(line, highlighting, {L"highlighting", 4038, FabixTextItem, highlightingCodes()}, 0))
        return false;
    p.advance();
    const XmlNode* hour = general ? general->findNode(L"hour") : nullptr;
    const XmlNode* minute = general ? general->findNode(L"minute") : nullptr;
    // Both parts share one register, so a change to either sends both, and both must be present.
    // Hour 7 with an unchanged minute 5 goes out as 705.
    if (hour && minute && (analyserSetupChanged(hour) || analyserSetupChanged(minute))) {
        const long value =
            fabixChildInteger(general, L"hour", 0) * 100 + fabixChildInteger(general, L"minute", 0);
        if (!writeHolding(line, 4037, {static_cast<uint16_t>(value)}))
            return false;
    }
    p.advance();

    for (const FabixSetupSection& input : model.inputSections) {
        p = fabixSection(progress, section++, static_cast<int>(input.written.size()));
        if (!writeChanged(setup->findNode(input.name), input.written, p))
            return false;
    }
    p = fabixSection(progress, section++, static_cast<int>(shared.display.size()));
    if (!writeChanged(setup->findNode(L"display"), shared.display, p))
        return false;

    p = fabixSection(progress, section++, model.alarms);
    for (int k = 1; k <= model.alarms; ++k) {
        // Picks the alarm by its index child rather than by its place in the list, so the order of
        // the alarms in the document does not matter.
        wchar_t path[48];
        std::swprintf(path, 48, L"alarms/alarm?index=%d?", k);
        const XmlNode* alarm = setup->findNode(path);
        // An alarm is written whole when it changed; its items carry no mark
        // of their own.
        if (alarm && analyserSetupChanged(alarm))
            for (const FabixSetupItem& item : shared.alarmWritten) {
                const XmlNode* child = alarm->findNode(item.element);
                if (child && !writeItem(line, child, item, 4 * (k - 1)))
                    return false;
            }
        p.advance();
    }
    p = fabixSection(progress, section++, static_cast<int>(shared.analog.size()));
    if (!writeChanged(setup->findNode(L"analog"), shared.analog, p))
        return false;
    if (!model.functionCurve) {
        fabixSetPercent(progress, kFabixSectionSpan * (section + 1));
        return true;
    }

    const XmlNode* function = setup->findNode(L"function");
    p = fabixSection(progress, section++, 22);
    const XmlNode* points = function ? function->findNode(L"points") : nullptr;
    // A missing section or count gives 1, so the loop below does not run. That is also why
    // function can be used there without a check: a count above 1 proves that it exists.
    long count = fabixChildInteger(function, L"points", 1);
    if (points && analyserSetupChanged(points) &&
        !writeHolding(line, kPointsRegister, {static_cast<uint16_t>(count)}))
        return false;
    p.advance();
    // A count the device held beyond its 21 points was read as 21 points.
    if (count > kMaxPoints)
        count = kMaxPoints;
    for (long i = 1; count > 1 && i <= count; ++i) {
        wchar_t path[32];
        std::swprintf(path, 32, L"point?index=%ld?", i);
        const XmlNode* point = function->findNode(path);
        // Either coordinate may have changed, so both are written. An empty or missing one is sent
        // as 0, which is what wcstod returns for text without a number.
        if (point && analyserSetupChanged(point)) {
            const int reg = kFirstPointRegister + 4 * static_cast<int>(i - 1);
            const XCWString x = fabixChildText(point, L"x");
            const XCWString y = fabixChildText(point, L"y");
            if (!writeFloat(line, reg, static_cast<float>(std::wcstod(x.data(), nullptr))) ||
                !writeFloat(line, reg + 2, static_cast<float>(std::wcstod(y.data(), nullptr))))
                return false;
        }
        p.advance();
    }
    fabixSetPercent(progress, kFabixSectionSpan * (section + 1));
    return true;
}

// Models with a highlighting table of their own use it; the others fall back to the plain on and
// off texts. Reading and writing both ask here, so they agree on the codes.
const FabixCodes& XCDriverDeviceFABIX::highlightingCodes() const {
    return model.highlighting.nameOf ? model.highlighting : model.onOff;
}

// ----------------------------------------------------------------- units

const AnalyserUnitEntry* XCDriverDeviceFABIX::unitEntries(size_t& count) const {
    count = model.units.size();
    return model.units.data();
}

// Entries without a matching unit element keep their present format. The lock is taken anew for
// each entry, so other users of the values can get in between; if it cannot be had, the method
// stops with the earlier entries already applied.
void XCDriverDeviceFABIX::applyUnits(const XmlNode* units) {
    if (!units)
        return;
    for (const AnalyserUnitEntry& entry : model.units) {
        wchar_t path[64];
        std::swprintf(path, 64, L"unit?name=%ls?", entry.name);
        const XmlNode* node = units->findNode(path);
        if (!node)
            continue;
        // A decimals-only entry keeps the variable's own units factor.
        const int decimals = node->getChildInt(L"decimals", 500);
        const int factor = entry.decimalsOnly ? -500 : node->getChildInt(L"factor", 500);
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return;
        for (uint32_t code : entry.plainCodes)
            setUnitDisplayFormat(code, factor, decimals);
    }
}

// --------------------------------------------------------------- records

void XCDriverDeviceFABIX::onStoreTick(const XCDateTime& time) {
    // An invalid time is dropped here, before it can reach a stored record.
    if (storeEnabled && time.isValid())
        storeIfDue(time);
}

// The same model flag picks the format here, in writeStdRecord, queryHistory and readHistoryFile.
// All four must agree, or records would be written in one format and looked for in the other.
unsigned XCDriverDeviceFABIX::recordFileKind() const {
    return model.tvv ? kTvvKind : kTvfKind;
}

void XCDriverDeviceFABIX::writeStdRecord(const XCDateTime& time) {
    if (model.tvv)
        writeTvvRecord(time, typeModelNumber());
    else
        writeTvfRecord(time, typeModelNumber());
}

bool XCDriverDeviceFABIX::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                       const XCDateTime& to) {
    return queryHistoryFiles(records, from, to, model.tvv ? kTvvKind : kTvfKind);
}

// Collects the requested variables that have a place in the file, then fills their rows from it.
// The file mutex is held until the method returns, so it covers both the opening and the reading.
bool XCDriverDeviceFABIX::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                          const XCDateTime& to, const wchar_t* path) {
    CSyncLock history(&getFileMutex());
    if (!history.lock(0xFFFFFFFFu) || path == nullptr)
        return false;
    std::vector<TvfHistoryCell> cells;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        if (!familyHistoryCode(r.code))
            continue;
        XCVSVariable* variable = findVariableByCode(r.code);
        XCVSStoreInfo* store = variable ? variable->getStoreInfo() : nullptr;
        // Only variables with a positive store code can be found in the file; others are left out
        // and their cells are not filled here.
        if (store != nullptr && store->getStoreCode() > 0)
            cells.push_back({r.cell, store->getStoreCode(), store->getStoreType()});
    }
    // Nothing to look up counts as success, and the file is not opened at all.
    if (cells.empty())
        return true;
    if (model.tvv) {
        XCTvvFile file;
        return file.open(XCWString(path), true) && fillTvvHistoryRows(records, cells, file, from, to, 1);
    }
    XCTvfFile file;
    return file.open(XCWString(path), true) && fillTvfHistoryRows(records, cells, file, from, to, 1);
}
