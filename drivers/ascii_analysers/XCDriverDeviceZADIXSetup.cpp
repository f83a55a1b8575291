// The ZADIX set-up document "deviceCfg" with its expansion cards' contents,
// read from the analyser's registers and written back block by block where
// the client marked a block changed, and the analyser's one-shot commands.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/XCStdFile.h"
#include "drivers/ascii_analysers/XCDriverDeviceZADIX.h"
#include "drivers/ascii_analysers/XCDriverVarsDeviceZADIX.h"
#include "drivers/ascii_analysers/ZadixCardTexts.h"
#include "drivers/framework/XCDriverConnection.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/time/DateTimeTexts.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

// Translates between the analyser's Modbus set-up registers and an XML document rooted at
// "deviceCfg", and sends its one-shot commands. deviceRequest verifies the device and dispatches;
// readSetup fills the document from fixed register blocks and then from the three card slots, and
// writeSetup goes the other way for elements marked changed. Both directions share the field
// tables and register offsets in the anonymous namespace, so a layout change has to fit both.
// writeSetup checks the whole document before its first write and holds driverMutex just for short
// spans around variable access, not while it uses the line.
typedef XCDriverDeviceAnalyser ZadixKit;

// readSetup counts at most 21 steps, the last day profile ending at 21 * 100 / 22, about 95
// percent; 100 is then set separately.
const double kZadixReadStep = 100.0 / 22.0;
// With the tariff written writeSetup counts 17 steps, about 74 percent; changed cards then run the
// bar from 0 again on their own scale.
const double kZadixWriteStep = 100.0 / 23.0;

void zadixPercent(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// The progress description of a card: the language text, a blank and the
// card's number from 1.
void zadixCardDescription(XCHttpTaskProgress* progress, int textId, int position) {
    if (!progress)
        return;
    // Positions count from 0 and the user sees them from 1: text 35050 with position 1 names
    // IDS_35050 followed by a blank and 2.
    const std::wstring text = L"<textId>IDS_" + std::to_wstring(textId) + L"</textId><textStr> " +
                              std::to_wstring(position + 1) + L"</textStr>";
    progress->setDescription(text.c_str());
}

// A missing node or child gives an empty text, so the comparisons in writeSetup fall to their "not
// equal" side.
XCWString zadixChildText(const XmlNode* node, const wchar_t* path) {
    XCWString text;
    if (node)
        node->getChildText(text, path, L"");
    return text;
}

// The cast lets read-only code use a lookup that is not const; callers that start from a const
// document must not modify the node they get back. A null start node gives null, so lookups can be
// chained.
XmlNode* zadixFind(const XmlNode* node, const wchar_t* path) {
    return node ? const_cast<XmlNode*>(node)->findNode(path) : nullptr;
}

XmlNode* zadixFindNumbered(const XmlNode* node, const wchar_t* format, int n) {
    return node ? const_cast<XmlNode*>(node)->findNodeFormat(format, n) : nullptr;
}

// The high word comes first: the registers 0xFFFF, 0xFFFE give -2. The shift is done on an
// unsigned value because shifting into the sign bit of an int is not portable. at() throws if the
// block is shorter than the field.
int32_t zadixS32(const std::vector<uint16_t>& block, size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(block.at(at)) << 16 | block.at(at + 1));
}

// The inverse of zadixS32: -2 is stored as 0xFFFF, 0xFFFE.
void zadixPutS32(std::vector<uint16_t>& block, size_t at, int32_t value) {
    const uint32_t u = static_cast<uint32_t>(value);
    block.at(at) = static_cast<uint16_t>(u >> 16);
    block.at(at + 1) = static_cast<uint16_t>(u & 0xFFFF);
}

// ---- packed dates: year - 2000, month, day, hour, minute, second ----

struct ZadixDateField {
    const wchar_t* name;
    // Position of the field's lowest bit in the packed word.
    int shift;
    // Largest value of the field and at the same time its bit mask, so it must be a power of two
    // minus one.
    unsigned maximum;
};
// The widths 6, 4, 5, 5, 6 and 6 fill the 32 bits exactly, with the year on top. The six-element
// arrays of the packing functions follow this order, and the text function below picks its fields
// by these indices.
const ZadixDateField kZadixDateFields[] = {{L"year", 26, 63}, {L"month", 22, 15}, {L"day", 17, 31},
                                           {L"hour", 12, 31}, {L"minute", 6, 63}, {L"second", 0, 63}};

unsigned zadixDateFieldValue(uint32_t packed, const ZadixDateField& f) {
    return (packed >> f.shift) & f.maximum;
}

// The text form of the tariff dates: DDMMYYYYhhmmss, the year 2000 + field.
XCWString zadixTariffDateText(uint32_t packed) {
    wchar_t text[32];
    // Indices 2, 1, 0 put day and month before the year. A packed value of 0 gives
    // "00002000000000", since 2000 is added to an empty year field too.
    std::swprintf(text, 32, L"%02u%02u%04u%02u%02u%02u", zadixDateFieldValue(packed, kZadixDateFields[2]),
                  zadixDateFieldValue(packed, kZadixDateFields[1]),
                  2000 + zadixDateFieldValue(packed, kZadixDateFields[0]),
                  zadixDateFieldValue(packed, kZadixDateFields[3]),
                  zadixDateFieldValue(packed, kZadixDateFields[4]),
                  zadixDateFieldValue(packed, kZadixDateFields[5]));
    return XCWString(text);
}

// Packs the fields (year as a calendar year from 2000 on, or the field
// itself below); false when one does not fit its bits.
bool zadixPackDate(const unsigned values[6], uint32_t& packed) {
    packed = 0;
    for (int i = 0; i < 6; ++i) {
        // 2024 and 24 both give the field value 24; 2064 leaves 64, which exceeds 63 and is
        // refused, as is 1999. The limits are those of the bits, not of the calendar, so a month
        // of 15 passes.
        unsigned v = values[i];
        if (i == 0 && v >= 2000)
            v -= 2000;
        if (v > kZadixDateFields[i].maximum)
            return false;
        packed |= static_cast<uint32_t>(v) << kZadixDateFields[i].shift;
    }
    return true;
}

// The tariff change date of the document packed: 0 when the text is no
// date; false for a date whose year the field cannot hold.
bool zadixTariffDate(const XmlNode* tariff, uint32_t& packed) {
    packed = 0;
    XCDateTime date;
    if (!parseDateTimeCompact(zadixChildText(tariff, L"dateChange").data(), date) || !date.isValid())
        return true;
    // zadixPackDate takes a number below 2000 as the raw field, so a parsed calendar year that
    // early has to be turned away here.
    if (date.getYear() < 2000)
        return false;
    const unsigned values[6] = {
        static_cast<unsigned>(date.getYear()),   static_cast<unsigned>(date.getMonth()),
        static_cast<unsigned>(date.getDay()),    static_cast<unsigned>(date.getHour()),
        static_cast<unsigned>(date.getMinute()), static_cast<unsigned>(date.getSecond())};
    return zadixPackDate(values, packed);
}

// A trigger date element: its children packed; an absent element is 0.
bool zadixTriggerDate(const XmlNode* date, uint32_t& packed) {
    packed = 0;
    if (!date)
        return true;
    // Filled in the order of kZadixDateFields, as zadixPackDate expects; a child the parser
    // refuses makes the whole date invalid.
    unsigned values[6];
    for (int i = 0; i < 6; ++i)
        if (!ZadixKit::parseSetupNumber(date, kZadixDateFields[i].name, AnalyserU16, 0, values[i]))
            return false;
    return zadixPackDate(values, packed);
}

void zadixPutTriggerDate(XmlNode* parent, const wchar_t* name, uint32_t packed) {
    XmlNode* date = parent->addChild(name);
    // Runs backwards so that the elements appear from second to year.
    for (int i = 5; i >= 0; --i) {
        unsigned v = zadixDateFieldValue(packed, kZadixDateFields[i]);
        // A year field of 0 stays 0 instead of becoming 2000, so an unset date is shown as zeros;
        // zadixPackDate turns both forms back into 0.
        if (i == 0 && v != 0)
            v += 2000;
        date->setChildUnsigned(kZadixDateFields[i].name, v);
    }
}

// ---- digit strings: two digits to a register ----

XCWString zadixDigits(const std::vector<uint16_t>& block) {
    // Each register byte holds a digit's value, not its character: 0x0102 becomes "12". A byte
    // above 9 yields the character that many places after '0', which zadixDigitRegisters converts
    // back to the same byte.
    std::wstring text;
    for (uint16_t reg : block) {
        text.push_back(static_cast<wchar_t>('0' + (reg >> 8)));
        text.push_back(static_cast<wchar_t>('0' + (reg & 0xFF)));
    }
    return XCWString(text.c_str());
}

// The text padded with '0' (or cut) to `length` characters; false when a
// character is no digit a register byte can hold.
bool zadixDigitRegisters(const XCWString& text, size_t length, std::vector<uint16_t>& block) {
    // Rounded up for an odd length: 366 digits need 183 registers, 24 need 12.
    block.assign((length + 1) / 2, 0);
    for (size_t i = 0; i < length; ++i) {
        // A text that is too short is filled up with zeros, so an empty one gives a block of zeros
        // and is not an error.
        const wchar_t ch = static_cast<int32_t>(i) < text.length() ? text.data()[i] : L'0';
        if (ch < L'0' || ch - L'0' > 0xFF)
            return false;
        const uint16_t byte = static_cast<uint16_t>(ch - L'0');
        // An even position sets the high byte and clears the low one, the odd position after it
        // adds the low byte: "12" gives 0x0102.
        block[i / 2] = static_cast<uint16_t>(i % 2 == 0 ? byte << 8 : block[i / 2] | byte);
    }
    return true;
}

// ---- equations: eight pairs (operand, operator) ----

XCWString zadixEquationText(const std::vector<uint16_t>& block) {
    std::wstring text;
    // Sixteen registers become eight cells of three characters, 24 in all: operand 3 with operator
    // 1 is "03+", with operator 0 it is "03*". The cells stay three wide for operands below 100,
    // which is what the parser below relies on.
    for (size_t k = 0; k < 8; ++k) {
        wchar_t operand[16];
        std::swprintf(operand, 16, L"%02u", static_cast<unsigned>(block.at(2 * k)));
        text += operand;
        text.push_back(block.at(2 * k + 1) != 0 ? L'+' : L'*');
    }
    return XCWString(text.c_str());
}

void zadixEquationRegisters(const XCWString& equation, std::vector<uint16_t>& block) {
    std::wstring text(equation.data());
    // The loop reads 24 fixed positions, so a short text is padded first; a padded cell "000"
    // becomes operand 0 with operator 0. Characters after the 24th are ignored.
    if (text.size() < 24)
        text.append(24 - text.size(), L'0');
    block.assign(16, 0);
    for (size_t k = 0; k < 8; ++k) {
        // "12+" gives operand 12 and operator 1. A value outside 0 to 16, whether from "17*" or
        // from characters that are no digits, becomes 0, so an equation is not refused.
        const int value = 10 * (text[3 * k] - L'0') + (text[3 * k + 1] - L'0');
        block[2 * k] = static_cast<uint16_t>(value >= 0 && value <= 16 ? value : 0);
        block[2 * k + 1] = text[3 * k + 2] == L'+' ? 1 : 0;
    }
}

// ---- the card items: where each lives and how its block is made ----

const AnalyserSetupField kZadixAlarm8[] = {{L"varCode", 0, AnalyserU16, 0},
                                           {L"delayOn", 5, AnalyserU16, 0},
                                           {L"delayOff", 6, AnalyserU16, 0},
                                           {L"module", 7, AnalyserU16, 0}};
// The alarm of nine registers has logicState at offset 7, which pushes module to 8. Registers 1 to
// 4, absent from both alarm tables, hold the two signed limits of kZadixAlarmLimits. varCode must
// stay the first entry: the card reader emits it alone, then the limits, then the rest.
const AnalyserSetupField kZadixAlarm9[] = {{L"varCode", 0, AnalyserU16, 0},
                                           {L"delayOn", 5, AnalyserU16, 0},
                                           {L"delayOff", 6, AnalyserU16, 0},
                                           {L"logicState", 7, AnalyserU16, 0},
                                           {L"module", 8, AnalyserU16, 0}};
// Covers the first two of nine registers; the name follows at 2 and the unit at 6.
const AnalyserSetupField kZadixDigitalInput[] = {{L"factor", 0, AnalyserU16, 0},
                                                 {L"decimals", 1, AnalyserU16, 0}};
// Registers 2 to 5 between type and module are the signed pairs of kZadixOutputScale. The readers
// address the entries by index, module as number 2, so their order matters.
const AnalyserSetupField kZadixAnalogOutput[] = {
    {L"varCode", 0, AnalyserU16, 0}, {L"type", 1, AnalyserU16, 0}, {L"module", 6, AnalyserU16, 0}};
// Registers 1 to 4 between the two entries are the signed pairs of kZadixInputScale; name and unit
// follow at 6 and 10.
const AnalyserSetupField kZadixAnalogInput[] = {{L"type", 0, AnalyserU16, 0},
                                                {L"decimals", 5, AnalyserU16, 0}};

// The signed pairs of an item's block: (element, offset).
struct ZadixSignedField {
    const wchar_t* path;
    // Register of the high word within the item's block; the low word is in the next one.
    size_t offset;
};
const ZadixSignedField kZadixAlarmLimits[] = {{L"max", 1}, {L"min", 3}};
const ZadixSignedField kZadixOutputScale[] = {{L"zero", 2}, {L"fullScale", 4}};
const ZadixSignedField kZadixInputScale[] = {{L"zero", 1}, {L"fullScale", 3}};

enum ZadixItemKind {
    ZadixAlarm8,
    ZadixAlarm9,
    ZadixEquation,
    ZadixTrigger,
    ZadixDigitalInput,
    ZadixAnalogOutput,
    ZadixAnalogInput
};

// Indexed by ZadixItemKind, so the order of the enum and of these lengths must be kept the same.
const int kZadixItemRegisters[] = {8, 9, 16, 6, 9, 7, 13};

// Fills the 32-bit pairs of a block that must already have its full size, and stops at the first
// text that is no signed number.
bool zadixSignedFields(const XmlNode* item, const ZadixSignedField* fields, size_t count,
                       std::vector<uint16_t>& block) {
    for (size_t i = 0; i < count; ++i) {
        int32_t value = 0;
        if (!ZadixKit::parseSetupSigned(item, fields[i].path, value))
            return false;
        zadixPutS32(block, fields[i].offset, value);
    }
    return true;
}

bool zadixNumberFields(const XmlNode* item, const AnalyserSetupField* fields, size_t count,
                       std::vector<uint16_t>& block) {
    // takeSetupFields gives no result to test here, so the values are checked before any is
    // stored. Registers the table does not name keep what they held.
    if (!ZadixKit::checkSetupFields(item, fields, count))
        return false;
    ZadixKit::takeSetupFields(item, block, fields, count);
    return true;
}

// The item's registers from its element; false for a value they cannot
// hold.
bool zadixItemBlock(ZadixItemKind kind, const XmlNode* item, std::vector<uint16_t>& block) {
    // Starts from zeros at the kind's full length. The helpers below fill in their own offsets,
    // and registers that none of them names are sent as 0.
    block.assign(static_cast<size_t>(kZadixItemRegisters[kind]), 0);
    switch (kind) {
    case ZadixAlarm8:
    case ZadixAlarm9: {
        const bool nine = kind == ZadixAlarm9;
        // The last argument before the block is the table's entry count, 5 or 4; it has to match
        // the table chosen.
        return zadixNumberFields(item, nine ? kZadixAlarm9 : kZadixAlarm8, nine ? 5 : 4, block) &&
               zadixSignedFields(item, kZadixAlarmLimits, 2, block);
    }
    case ZadixEquation:
        zadixEquationRegisters(zadixChildText(item, L"equation"), block);
        return true;
    case ZadixTrigger: {
        uint32_t on = 0, off = 0;
        if (!zadixTriggerDate(zadixFind(item, L"onDate"), on) ||
            !zadixTriggerDate(zadixFind(item, L"offDate"), off))
            return false;
        // Six registers: the enabled flag, the on date in 1 and 2, the off date in 3 and 4, and
        // the daily flag. Both dates are parsed first, so a bad one returns before the block is
        // filled.
        block[0] = ZadixKit::setupIsTrue(item, L"enabled") ? 1 : 0;
        zadixPutS32(block, 1, static_cast<int32_t>(on));
        zadixPutS32(block, 3, static_cast<int32_t>(off));
        block[5] = ZadixKit::setupIsTrue(item, L"daily") ? 1 : 0;
        return true;
    }
    case ZadixDigitalInput:
        if (!zadixNumberFields(item, kZadixDigitalInput, 2, block))
            return false;
        // Two characters share a register: eight characters of name take registers 2 to 5 and five
        // of unit take 6 to 8, which fills the nine.
        zadixTextToRegisters(zadixChildText(item, L"name"), 8, block, 2);
        zadixTextToRegisters(zadixChildText(item, L"unit"), 5, block, 6);
        return true;
    case ZadixAnalogOutput:
        return zadixNumberFields(item, kZadixAnalogOutput, 3, block) &&
               zadixSignedFields(item, kZadixOutputScale, 2, block);
    case ZadixAnalogInput:
        if (!zadixNumberFields(item, kZadixAnalogInput, 2, block) ||
            !zadixSignedFields(item, kZadixInputScale, 2, block))
            return false;
        // The same texts as for a digital input, moved behind the scale: name in registers 6 to 9,
        // unit in 10 to 12, the last of the thirteen.
        zadixTextToRegisters(zadixChildText(item, L"name"), 8, block, 6);
        zadixTextToRegisters(zadixChildText(item, L"unit"), 5, block, 10);
        return true;
    }
    return false;
}

// One item of a card to be written: its element, first register and kind.
struct ZadixCardItem {
    // Points into the document and is not owned, so the list must not outlive the document.
    const XmlNode* element;
    int address;
    ZadixItemKind kind;
};

// The channel counts of a card kind from its options: inputs from bits
// 11-8 and outputs from bits 3-0, limited to the card's channels (an
// output card has at most four digital outputs).
void zadixCardCounts(int kind, unsigned options, int& inputs, int& outputs) {
    // Options 0x0804 on a digital card mean 8 inputs and 4 outputs. On an output card, kind 4, the
    // "inputs" number really counts its digital outputs, and 8 is limited to 4.
    inputs = zadixLimitCount(static_cast<int>((options >> 8) & 0xF), kind == 4 ? 4 : 8);
    outputs = zadixLimitCount(static_cast<int>(options & 0xF), 8);
}

// The reading and the writing side both take the channel counts from the slot's options element
// through here, so readSetup has to store that element before a card is read.
unsigned zadixOptions(const XmlNode* slot) {
    unsigned options = 0;
    ZadixKit::parseSetupNumber(slot, L"options", AnalyserU16, 0, options);
    return options;
}

// The items of a digital, analog or output card present in the slot
// element, in the order they are written.
void zadixCardItems(int kind, int position, const XmlNode* slot, std::vector<ZadixCardItem>& items) {
    items.clear();
    // Each slot's registers lie 5000 after those of the slot before: the alarms start at 20000,
    // 25000 and 30000.
    const int base = 5000 * position;
    int inputs = 0, outputs = 0;
    zadixCardCounts(kind, zadixOptions(slot), inputs, outputs);
    // An item missing from the document is left out of the list, so its registers in the analyser
    // stay as they are.
    auto add = [&items, slot](const wchar_t* format, int n, int address, ZadixItemKind k) {
        if (const XmlNode* e = zadixFindNumbered(slot, format, n))
            items.push_back({e, address, k});
    };
    if (kind == 2) {
        for (int i = 0; i < outputs; ++i)
            add(L"outputs/output?num=%d?", i, 20500 + base + 7 * i, ZadixAnalogOutput);
        for (int i = 0; i < inputs; ++i)
            add(L"inputs/input?num=%d?", i, 20600 + base + 13 * i, ZadixAnalogInput);
        return;
    }
    // These flags stand for the card's firmware layout as readSwitchCardXml recorded it. They
    // decide the distance between alarms: alarm 3 of slot 0 lies at 20027 with nine registers
    // each, but at 20024 with eight.
    const bool nine = ZadixKit::setupIsTrue(slot, L"hasLogicStateAlarm");
    const bool triggers = ZadixKit::setupIsTrue(slot, L"hasDigitalOutputTrigger");
    for (int i = 0; i < 16; ++i)
        add(L"alarms/alarm?num=%d?", i, 20000 + base + (nine ? 9 : 8) * i, nine ? ZadixAlarm9 : ZadixAlarm8);
    // On an output card the first count of the options is the number of digital outputs and the
    // second that of the analog ones.
    const int digitalOutputs = kind == 4 ? inputs : outputs;
    for (int i = 0; i < digitalOutputs; ++i)
        add(kind == 4 ? L"outputsDigital/output?num=%d?" : L"outputs/output?num=%d?", i,
            20200 + base + 16 * i, ZadixEquation);
    if (triggers)
        for (int i = 0; i < digitalOutputs; ++i)
            add(L"triggers/trigger?num=%d?", i, 20350 + base + 6 * i, ZadixTrigger);
    if (kind == 1)
        for (int i = 0; i < inputs; ++i)
            add(L"inputs/input?num=%d?", i, 20400 + base + 9 * i, ZadixDigitalInput);
    else
        for (int i = 0; i < outputs; ++i)
            add(L"outputsAnalog/output?num=%d?", i, 20500 + base + 7 * i, ZadixAnalogOutput);
}

// ---- the document's blocks ----

const AnalyserSetupField kZadixRatios[] = {{L"primaryVoltage", 0, AnalyserU32, 1},
                                           {L"secondaryVoltage", 2, AnalyserU16, 1},
                                           {L"primaryCurrent", 3, AnalyserU16, 5},
                                           {L"secondaryCurrent", 4, AnalyserU16, 5},
                                           {L"primaryCurrentNeutral", 5, AnalyserU16, 1}};
// Offset 0 of this three-register block is the synchronism flag, which the callers handle
// themselves.
const AnalyserSetupField kZadixTariffNumbers[] = {{L"input", 1, AnalyserU16, 1001},
                                                  {L"tariffNumber", 2, AnalyserU16, 9}};
const AnalyserSetupField kZadixDemandPeriod[] = {{L"period", 0, AnalyserU16, 0}};
const AnalyserSetupField kZadixRegisterPeriod[] = {{L"registerPeriod", 0, AnalyserU16, 10}};
// The order is that of the registers from 12100 on, so entry i belongs to register 12100 + i when
// reading and when writing.
const wchar_t* const kZadixThresholds[] = {L"sobreV",  L"huecoV",  L"corteV",
                                           L"hSobreV", L"hHuecoV", L"hCorteV"};

// A threshold of the document in tenths: the text times 10 rounded to the
// nearest integer, an exact half toward zero; an empty text is 0. False
// for a text that is no number or a value a register cannot hold.
bool zadixThreshold(const XmlNode* qa, const wchar_t* name, uint16_t& out) {
    XCString text;
    qa->getChildTextUtf8(text, name, "");
    // Points into `text`, which must stay alive and unchanged until the parsing is done.
    const char* begin = text.data();
    while (*begin == ' ')
        ++begin;
    if (!*begin) {
        out = 0;
        return true;
    }
    char* end = nullptr;
    // "0.25" gives 2.5 and is stored as 2, "0.26" gives 2.6 and is stored as 3.
    const double value = std::strtod(begin, &end) * 10.0;
    while (end && *end == ' ')
        ++end;
    // Anything but blanks after the number refuses it, and so does a text without a number, where
    // strtod stops at the start. The finite test is needed because strtod accepts "inf" and "nan".
    if (!end || *end || !std::isfinite(value))
        return false;
    double whole = std::floor(value);
    if (value - whole > 0.5)
        whole += 1.0;
    // Tested after rounding, before the cast: converting a double that does not fit a uint16_t is
    // undefined. The largest accepted result, 65535, is a threshold of 6553.5.
    if (whole < 0.0 || whole > 65535.0)
        return false;
    out = static_cast<uint16_t>(whole);
    return true;
}

// Used twice: zadixCheckDocument wants the result, writeSetup the registers. The block has six
// entries whatever it held before.
bool zadixThresholdRegisters(const XmlNode* qa, std::vector<uint16_t>& block) {
    block.assign(6, 0);
    for (size_t i = 0; i < 6; ++i)
        if (!zadixThreshold(qa, kZadixThresholds[i], block[i]))
            return false;
    return true;
}

// An element without this mark is passed over both by the check and by the write.
bool zadixChanged(const XmlNode* node) {
    return ZadixKit::setupIsTrue(node, L"changed");
}

// Whether every value the document asks to write fits its registers:
// 0, 4608 for one that does not, 4100 for a changed card of no known kind.
int zadixCheckDocument(const XmlNode* root) {
    // Runs the same parsers that writeSetup uses. writeSetup ignores most of their results because
    // of this check, so a field added to the writing side has to be checked here as well.
    const int bad = XCDriverDeviceZADIX::REQUEST_BAD_DOCUMENT;
    const XmlNode* info = zadixFind(root, L"information");
    if (zadixChanged(info)) {
        unsigned period = 0;
        // A period of 0 fits the register but is refused all the same.
        if (!ZadixKit::parseSetupNumber(info, L"registerPeriod", AnalyserU16, 10, period) || period == 0)
            return bad;
    }
    const XmlNode* ratios = zadixFind(root, L"transformationRelation");
    if (zadixChanged(ratios) && !ZadixKit::checkSetupFields(ratios, kZadixRatios, 5))
        return bad;
    const XmlNode* qa = zadixFind(root, L"qa");
    std::vector<uint16_t> block;
    if (zadixChanged(qa) && !zadixThresholdRegisters(qa, block))
        return bad;
    const XmlNode* demand = zadixFind(root, L"maxDemand");
    if (zadixChanged(demand) && !ZadixKit::checkSetupFields(demand, kZadixDemandPeriod, 1))
        return bad;
    const XmlNode* tariff = zadixFind(root, L"tariff");
    if (zadixChanged(tariff)) {
        uint32_t packed = 0;
        if (!ZadixKit::checkSetupFields(tariff, kZadixTariffNumbers, 2))
            return bad;
        // The change date is written just for CLOCK, so with another synchronism a bad date does
        // not matter.
        if (zadixChildText(tariff, L"synchronism").equals(L"CLOCK") && !zadixTariffDate(tariff, packed))
            return bad;
        if (!zadixDigitRegisters(zadixChildText(tariff, L"calendar"), 366, block))
            return bad;
        for (int d = 0; d < 10; ++d)
            if (const XmlNode* day = zadixFindNumbered(tariff, L"days/day?num=%d?", d))
                if (!zadixDigitRegisters(zadixChildText(day, L"profile"), 24, block))
                    return bad;
    }
    for (int s = 0; s < 3; ++s) {
        const XmlNode* slot = zadixFindNumbered(root, L"slots/slot?num=%d?", s);
        if (!zadixChanged(slot))
            continue;
        unsigned code = 0;
        // Kinds run from 0 to 4; a higher code ends the request before anything is written.
        if (!ZadixKit::parseSetupNumber(slot, L"code", AnalyserU16, 0, code) || code > 4)
            return XCDriver::REQUEST_NO_ANSWER; // no card of that kind to write to
        // An empty slot has nothing to write, and a memory card carries variable names, which
        // writeStoredVariablesXml resolves later.
        if (code == 0 || code == 3)
            continue;
        std::vector<ZadixCardItem> items;
        zadixCardItems(static_cast<int>(code), s, slot, items);
        // The blocks are built just to see whether they can be; writeCardItems builds them again
        // when it sends them.
        for (const ZadixCardItem& item : items)
            if (!zadixItemBlock(item.kind, item.element, block))
                return bad;
    }
    return 0;
}

} // namespace

// ------------------------------------------------------------- requests

int XCDriverDeviceZADIX::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    // The base class has the first say, and any answer from it other than "unsupported" is final.
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED)
        return base;
    if (type != 1 && type != 2 && type != 4 && type != 9 && type != 12 && type != 14)
        return REQUEST_UNSUPPORTED;
    // Done once for all the types below, ahead of the switch, so that a device that fails the
    // check is neither read nor changed.
    const int identity = verifyIdentity(line);
    if (identity != 0)
        return identity;
    switch (type) {
    case 1:
        return readSetup(line, progress, document);
    case 2:
        return writeSetup(line, progress, document);
    case 9:
        // The clock is taken anew for each try.
        for (int attempt = 0; attempt < getMaxErrors(); ++attempt) {
            XCDateTime now;
            now.setToNowUtc();
            // Sent in UTC in the order day, month, year, hour, minute, second.
            const std::vector<uint16_t> clock = {
                static_cast<uint16_t>(now.getDay()),    static_cast<uint16_t>(now.getMonth()),
                static_cast<uint16_t>(now.getYear()),   static_cast<uint16_t>(now.getHour()),
                static_cast<uint16_t>(now.getMinute()), static_cast<uint16_t>(now.getSecond())};
            if (writeSetupRegisters(line, 10060, clock, 1))
                return REQUEST_DONE;
        }
        return REQUEST_NO_ANSWER;
    default: {
        // The filter above leaves types 4, 12 and 14 for this branch: 4 sends coil 2110, 12 sends
        // 18002 and 14 sends 2100.
        const int coil = type == 4 ? 2110 : (type == 12 ? 18002 : 2100);
        return sendCommandCoilTries(line, coil, getMaxErrors()) ? REQUEST_DONE : REQUEST_NO_ANSWER;
    }
    }
}

// ------------------------------------------------------------- reading

int XCDriverDeviceZADIX::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    // Any register block that stays unread ends the whole request with "no answer"; what was put
    // into the document up to then stays there.
    if (!document)
        return REQUEST_NO_ANSWER;
    // The sections are created before the reading starts, which fixes their order in the document
    // whatever order the registers are read in.
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* info = root->addChild(L"information");
    XmlNode* ratios = root->addChild(L"transformationRelation");
    XmlNode* demand = root->addChild(L"maxDemand");
    XmlNode* tariff = root->addChild(L"tariff");
    XmlNode* slots = root->addChild(L"slots");
    const double step = kZadixReadStep;
    zadixPercent(progress, 0.0);

    XCString model, version;
    if (!readModelAndVersion(line, model, version))
        return REQUEST_NO_ANSWER;
    XCWString wide;
    utf8ToWide(wide, model);
    info->setChildText(L"model", wide);
    utf8ToWide(wide, version);
    info->setChildText(L"version", wide);
    // The thresholds exist in the document only for a version number above 1.0: "1.05" adds the
    // element, "1.0" does not. A version text that does not start with a number counts as 0.
    XmlNode* qa = std::fabs(std::strtod(version.data(), nullptr)) > 1.0 ? root->addChild(L"qa") : nullptr;
    zadixPercent(progress, step);

    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 11130, 5, block))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"moduleName", zadixRegisterText(block, 0, 10, false));
    zadixPercent(progress, 2 * step);
    if (!readSetupRegisters(line, 11120, 2, block))
        return REQUEST_NO_ANSWER;
    putSetupFields(info, block, kZadixRegisterPeriod, 1);
    info->setChildText(L"nominalFrequency", block[1] != 0 ? L"60" : L"50");
    zadixPercent(progress, 3 * step);
    if (!readSetupRegisters(line, 12160, 1, block))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"temperatureUnit", block[0] != 0 ? L"FAHRENHEIT" : L"CELSIUS");
    zadixPercent(progress, 4 * step);
    if (!readSetupRegisters(line, 10040, 1, block))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"thd", block[0] != 0 ? L"Fundamental" : L"RMS");
    zadixPercent(progress, 5 * step);
    if (!readSetupRegisters(line, 10000, 6, block))
        return REQUEST_NO_ANSWER;
    putSetupFields(ratios, block, kZadixRatios, 5);
    zadixPercent(progress, 6 * step);
    if (qa) {
        if (!readSetupRegisters(line, 12100, 7, block))
            return REQUEST_NO_ANSWER;
        // The registers hold tenths, so 2305 is shown as 230.5; zadixThreshold reverses this.
        // Seven registers are read and the first six are shown.
        for (size_t i = 0; i < 6; ++i)
            qa->setChildDouble(kZadixThresholds[i], block[i] / 10.0);
    }

    if (!readSetupRegisters(line, 10030, 2, block))
        return REQUEST_NO_ANSWER;
    putSetupFields(demand, block, kZadixDemandPeriod, 1);
    demand->setChildText(L"window", block[1] != 0 ? L"Fixed" : L"Slicing");
    zadixPercent(progress, 7 * step);
    if (!readSetupRegisters(line, 10070, 3, block))
        return REQUEST_NO_ANSWER;
    tariff->setChildText(L"changed", L"F");
    tariff->setChildText(L"synchronism", block[0] != 0 ? L"EXTERNAL" : L"CLOCK");
    putSetupFields(tariff, block, kZadixTariffNumbers, 2);
    zadixPercent(progress, 8 * step);
    if (!readSetupRegisters(line, 10073, 6, block))
        return REQUEST_NO_ANSWER;
    const wchar_t* const dates[3] = {L"dateChange", L"dateSummer", L"dateWinter"};
    // Three packed dates of two registers each, at offsets 0, 2 and 4.
    for (size_t i = 0; i < 3; ++i)
        tariff->setChildText(dates[i], zadixTariffDateText(static_cast<uint32_t>(zadixS32(block, 2 * i))));
    zadixPercent(progress, 9 * step);
    std::vector<uint16_t> second;
    // The calendar's 366 digits take 183 registers, more than the 125 a single Modbus read may ask
    // for. They are read as 92 from 10100 and 91 from 10192, joined, and then turned into one
    // text.
    if (!readSetupRegisters(line, 10100, 92, block))
        return REQUEST_NO_ANSWER;
    zadixPercent(progress, 10 * step);
    if (!readSetupRegisters(line, 10192, 91, second))
        return REQUEST_NO_ANSWER;
    block.insert(block.end(), second.begin(), second.end());
    tariff->setChildText(L"calendar", zadixDigits(block));
    zadixPercent(progress, 11 * step);
    XmlNode* days = tariff->addChild(L"days");
    for (int d = 0; d < 10; ++d) {
        // Twelve registers are the 24 digits of one profile, so day 3 starts at 10536.
        if (!readSetupRegisters(line, 10500 + 12 * d, 12, block))
            return REQUEST_NO_ANSWER;
        XmlNode* day = days->addChild(L"day");
        day->setChildInt(L"num", d);
        day->setChildText(L"profile", zadixDigits(block));
        zadixPercent(progress, (12 + d) * step);
    }
    zadixPercent(progress, 100.0);

    // Six registers per slot, with the card's code at offset 4 and its options at 5: slot 1 has
    // them at 10 and 11 of this block.
    if (!readSetupRegisters(line, 12000, 18, block))
        return REQUEST_NO_ANSWER;
    for (int s = 0; s < 3; ++s) {
        XmlNode* slot = slots->addChild(L"slot");
        slot->setChildInt(L"num", s);
        const int code = block[static_cast<size_t>(4 + 6 * s)];
        slot->setChildInt(L"code", code);
        // Must be in the element before readCardXml runs, because the card readers work out their
        // channel counts from it.
        slot->setChildUnsigned(L"options", block[static_cast<size_t>(5 + 6 * s)]);
        zadixCardDescription(progress, 35050, s);
        if (code == 0)
            continue;
        bool read = false;
        // A failed card is read again from its start. This leaves no doubled lists, since the
        // readers replace the lists of the attempt before.
        for (int attempt = 0; attempt < getMaxErrors() && !read; ++attempt) {
            zadixPercent(progress, 0.0);
            read = readCardXml(code, s, line, progress, slot);
        }
        if (!read)
            return REQUEST_NO_ANSWER;
    }
    return REQUEST_DONE;
}

bool XCDriverDeviceZADIX::readCardXml(int kind, int position, XCDriverConnection* line,
                                      XCHttpTaskProgress* progress, XmlNode* slot) {
    switch (kind) {
    case 1:
        return readDigitalCardXml(position, line, progress, slot);
    case 2:
        return readAnalogCardXml(position, line, progress, slot);
    case 3:
        return readMemoryCardXml(position, line, progress, slot);
    case 4:
        return readOutputCardXml(position, line, progress, slot);
    default:
        // Retrying does not help here, so an unknown card code makes readSetup end with "no
        // answer".
        return false; // no card of that kind
    }
}

// Returns -1 when the registers cannot be read, which is how the caller tells a failure from an
// old card. A version text that is no number gives 0 and so selects the older layout.
double XCDriverDeviceZADIX::readCardVersion(int position, XCDriverConnection* line, XmlNode* slot) {
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 11010 + 10 * position, 10, block))
        return -1.0;
    // The ten registers are split into seven for fourteen characters of description and three for
    // six of version.
    const XCWString description = zadixRegisterText(block, 0, 14, false);
    const XCWString version = zadixRegisterText(block, 7, 6, false);
    if (slot) {
        slot->setChildText(L"description", description);
        slot->setChildText(L"version", version);
    }
    XCString narrow;
    wideToUtf8(narrow, version);
    return std::strtod(narrow.data(), nullptr);
}

namespace {

// A new list element of the slot, any element of that name from an
// earlier attempt removed first.
XmlNode* zadixFreshList(XmlNode* slot, const wchar_t* name) {
    slot->removeChildren(name);
    return slot->addChild(name);
}

XmlNode* zadixNumberedItem(XmlNode* list, const wchar_t* name, int n) {
    XmlNode* item = list->addChild(name);
    // The num child is what zadixFindNumbered selects by when the document comes back to be
    // written.
    item->setChildInt(L"num", n);
    return item;
}

// The counterpart of zadixSignedFields, working from the same tables.
void zadixPutSigned(XmlNode* item, const ZadixSignedField* fields, size_t count,
                    const std::vector<uint16_t>& block) {
    for (size_t i = 0; i < count; ++i)
        item->setChildInt(fields[i].path, zadixS32(block, fields[i].offset));
}

} // namespace

bool XCDriverDeviceZADIX::readDigitalCardXml(int position, XCDriverConnection* line,
                                             XCHttpTaskProgress* progress, XmlNode* slot) {
    return readSwitchCardXml(position, line, progress, slot, false);
}

bool XCDriverDeviceZADIX::readOutputCardXml(int position, XCDriverConnection* line,
                                            XCHttpTaskProgress* progress, XmlNode* slot) {
    return readSwitchCardXml(position, line, progress, slot, true);
}

// Reads both card kinds that have alarms and equations. The order of the calls below fixes the
// order of the lists: a digital card gets outputs, inputs and triggers, an output card digital
// outputs, triggers and analog outputs.
bool XCDriverDeviceZADIX::readSwitchCardXml(int position, XCDriverConnection* line,
                                            XCHttpTaskProgress* progress, XmlNode* slot, bool outputCard) {
    const int kind = outputCard ? 4 : 1;
    int inputs = 0, outputs = 0;
    zadixCardCounts(kind, zadixOptions(slot), inputs, outputs);
    const double version = readCardVersion(position, line, slot);
    if (version < 0.0)
        return false;
    // From version 2.01 on, alarms have nine registers instead of eight and the digital outputs
    // have date triggers.
    const bool extended = version >= 2.01;
    // Kept in the document because zadixCardItems has no version to go by when writing: these two
    // flags tell it the alarm length and whether there are triggers.
    slot->setChildText(L"hasLogicStateAlarm", setupFlag(extended));
    slot->setChildText(L"hasDigitalOutputTrigger", setupFlag(extended));
    const int digitalOutputs = outputCard ? inputs : outputs;
    // Counts the blocks to be read, one per item. An extended output card with 4 digital and 2
    // analog outputs has 16 + 4 * 2 + 2 = 26. The 16 alarms keep the divisor above zero.
    const int total = outputCard ? 16 + digitalOutputs * (extended ? 2 : 1) + outputs
                                 : inputs + 16 + outputs * (extended ? 2 : 1);
    int done = 0;
    auto advance = [&]() { zadixPercent(progress, ++done * 100.0 / total); };
    const int base = 5000 * position;
    std::vector<uint16_t> block;

    const int length = extended ? 9 : 8;
    XmlNode* alarms = zadixFreshList(slot, L"alarms");
    for (int i = 0; i < 16; ++i) {
        if (!readSetupRegisters(line, 20000 + base + length * i, length, block))
            return false;
        XmlNode* alarm = zadixNumberedItem(alarms, L"alarm", i);
        // Taken in three steps so that the elements come out as varCode, max, min and then the
        // rest. Skipping the first table entry leaves 4 fields in the long layout and 3 in the
        // short one.
        putSetupFields(alarm, block, extended ? kZadixAlarm9 : kZadixAlarm8, 1);
        zadixPutSigned(alarm, kZadixAlarmLimits, 2, block);
        putSetupFields(alarm, block, (extended ? kZadixAlarm9 : kZadixAlarm8) + 1, extended ? 4 : 3);
        advance();
    }
    auto readEquations = [&](const wchar_t* name) {
        XmlNode* list = zadixFreshList(slot, name);
        for (int i = 0; i < digitalOutputs; ++i) {
            if (!readSetupRegisters(line, 20200 + base + 16 * i, 16, block))
                return false;
            zadixNumberedItem(list, L"output", i)->setChildText(L"equation", zadixEquationText(block));
            advance();
        }
        return true;
    };
    auto readTriggers = [&]() {
        // An older card has no such registers; leaving the list out is a success, not a failure.
        if (!extended)
            return true;
        XmlNode* list = zadixFreshList(slot, L"triggers");
        for (int i = 0; i < digitalOutputs; ++i) {
            if (!readSetupRegisters(line, 20350 + base + 6 * i, 6, block))
                return false;
            XmlNode* trigger = zadixNumberedItem(list, L"trigger", i);
            trigger->setChildText(L"enabled", setupFlag(block[0] != 0));
            zadixPutTriggerDate(trigger, L"onDate", static_cast<uint32_t>(zadixS32(block, 1)));
            zadixPutTriggerDate(trigger, L"offDate", static_cast<uint32_t>(zadixS32(block, 3)));
            trigger->setChildText(L"daily", setupFlag(block[5] != 0));
            advance();
        }
        return true;
    };
    if (!outputCard) {
        if (!readEquations(L"outputs"))
            return false;
        XmlNode* list = zadixFreshList(slot, L"inputs");
        for (int i = 0; i < inputs; ++i) {
            if (!readSetupRegisters(line, 20400 + base + 9 * i, 9, block))
                return false;
            XmlNode* input = zadixNumberedItem(list, L"input", i);
            putSetupFields(input, block, kZadixDigitalInput, 2);
            input->setChildText(L"name", zadixRegisterText(block, 2, 8, false));
            input->setChildText(L"unit", zadixRegisterText(block, 6, 5, false));
            advance();
        }
        return readTriggers();
    }
    if (!readEquations(L"outputsDigital") || !readTriggers())
        return false;
    XmlNode* list = zadixFreshList(slot, L"outputsAnalog");
    for (int i = 0; i < outputs; ++i) {
        if (!readSetupRegisters(line, 20500 + base + 7 * i, 7, block))
            return false;
        XmlNode* output = zadixNumberedItem(list, L"output", i);
        // One entry gives varCode alone. The type register is not passed on, which is why
        // writeCardItems reads it back from the analyser before it writes such an output.
        putSetupFields(output, block, kZadixAnalogOutput, 1);
        output->setChildInt(L"type", 0); // not shown for this kind
        zadixPutSigned(output, kZadixOutputScale, 2, block);
        putSetupFields(output, block, kZadixAnalogOutput + 2, 1);
        advance();
    }
    return true;
}

bool XCDriverDeviceZADIX::readAnalogCardXml(int position, XCDriverConnection* line,
                                            XCHttpTaskProgress* progress, XmlNode* slot) {
    int inputs = 0, outputs = 0;
    zadixCardCounts(2, zadixOptions(slot), inputs, outputs);
    // May be 0 for a card without channels; the divisions by it stand inside the loops, which then
    // do not run.
    const int total = inputs + outputs;
    int done = 0;
    const int base = 5000 * position;
    std::vector<uint16_t> block;
    XmlNode* list = zadixFreshList(slot, L"outputs");
    for (int i = 0; i < outputs; ++i) {
        if (!readSetupRegisters(line, 20500 + base + 7 * i, 7, block))
            return false;
        XmlNode* output = zadixNumberedItem(list, L"output", i);
        // Two entries here, so the type is shown, unlike on an output card; the entry at index 2
        // is the module, placed behind the scale.
        putSetupFields(output, block, kZadixAnalogOutput, 2);
        zadixPutSigned(output, kZadixOutputScale, 2, block);
        putSetupFields(output, block, kZadixAnalogOutput + 2, 1);
        zadixPercent(progress, ++done * 100.0 / total);
    }
    list = zadixFreshList(slot, L"inputs");
    for (int i = 0; i < inputs; ++i) {
        if (!readSetupRegisters(line, 20600 + base + 13 * i, 13, block))
            return false;
        XmlNode* input = zadixNumberedItem(list, L"input", i);
        // Entry 0 is the type and entry 1, taken after the scale, the decimals.
        putSetupFields(input, block, kZadixAnalogInput, 1);
        zadixPutSigned(input, kZadixInputScale, 2, block);
        putSetupFields(input, block, kZadixAnalogInput + 1, 1);
        input->setChildText(L"name", zadixRegisterText(block, 6, 8, false));
        input->setChildText(L"unit", zadixRegisterText(block, 10, 5, false));
        zadixPercent(progress, ++done * 100.0 / total);
    }
    return true;
}

// The slot position is unused because the memory card's registers have fixed addresses that do not
// depend on the slot.
bool XCDriverDeviceZADIX::readMemoryCardXml(int, XCDriverConnection* line, XCHttpTaskProgress* progress,
                                            XmlNode* slot) {
    XmlNode* card = zadixFreshList(slot, L"cardSD");
    XmlNode* variables = zadixFreshList(slot, L"variables");
    std::vector<uint16_t> block;
    if (!readMemoryBlock(line, 18524, 1, block, 3))
        return false;
    card->setChildUnsigned(L"status", block[0]);
    if (!readMemoryBlock(line, 18527, 4, block, 3))
        return false;
    card->setChildUnsigned(L"size", block[0]);
    card->setChildUnsigned(L"free", block[1]);
    card->setChildText(L"maxVariables", L"399");
    if (!readMemoryBlock(line, 18000, 1, block, 3))
        return false;
    // Limits the count to 400, which is the record date plus the 399 variables announced above.
    const int count = block[0] > 400 ? 400 : block[0];
    // Rounded up to blocks of ten: 23 codes take 3 blocks, and the inner loop stops after the
    // third code of the last one.
    const int blocks = (count + 9) / 10;
    for (int b = 0; b < blocks; ++b) {
        if (!readMemoryBlock(line, 18001 + 10 * b, 10, block, 3))
            return false;
        for (int i = 0; i < 10 && 10 * b + i < count; ++i) {
            const uint16_t code = block[static_cast<size_t>(i)];
            const int record = code & 0x0FFF;
            // 313 is the record date: the writer stores it as 4409, which is 0x1139, and the low
            // twelve bits, 0x139, are 313. The writer adds it by itself, so it is not listed as a
            // variable.
            if ((code >> 12) == 0xC || record == 313)
                continue;
            // A negative result means that no variable of this driver is stored under that number;
            // such a code is left out without a message.
            const int found = findVariableByStoreId(record);
            if (XCVSVariable* v = found < 0 ? nullptr : findVariableByCode(static_cast<uint32_t>(found)))
                variables->addChild(L"variable")->setText(v->getName());
        }
        // Divided by one more than the number of blocks, so that 100 is first reached after the
        // loop.
        zadixPercent(progress, (b + 1) * 100.0 / (blocks + 1));
    }
    zadixPercent(progress, 100.0);
    return true;
}

// ------------------------------------------------------------- writing

int XCDriverDeviceZADIX::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    if (!document || !document->getRoot())
        return REQUEST_BAD_DOCUMENT;
    const XmlNode* root = document->getRoot();
    // Every value is checked before the first write, so a refused document
    // leaves the analyser as it was.
    const int fits = zadixCheckDocument(root);
    if (fits != 0)
        return fits;
    const double step = kZadixWriteStep;
    int steps = 0;
    auto advance = [&]() { zadixPercent(progress, ++steps * step); };
    zadixPercent(progress, 0.0);

    // The temperature unit is noted before anything is written and compared at the end. The lock
    // covers just this look at the variables, so other threads are not held up during the line
    // traffic.
    int32_t unitBefore = 0;
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return REQUEST_NO_ANSWER;
        if (XCVSVariable* ti = findVariableByCode(XCDriverVarsDeviceZADIX::kCodeTI))
            unitBefore = ti->getUnits();
    }
    int32_t unitChosen = unitBefore;
    std::vector<uint16_t> block;

    const XmlNode* info = zadixFind(root, L"information");
    if (zadixChanged(info)) {
        block.clear();
        zadixTextToRegisters(zadixChildText(info, L"moduleName"), 10, block, 0);
        if (!writeSetupRegisters(line, 11130, block))
            return REQUEST_NO_ANSWER;
        block.assign(2, 0);
        takeSetupFields(info, block, kZadixRegisterPeriod, 1);
        // "60" sets the flag, and any other text, an empty one included, means 50.
        block[1] = zadixChildText(info, L"nominalFrequency").equals(L"60") ? 1 : 0;
        if (!writeSetupRegisters(line, 11120, block))
            return REQUEST_NO_ANSWER;
        // Here it is the other way round: "RMS" clears the flag and any other text sets it.
        block.assign(1, zadixChildText(info, L"thd").equals(L"RMS") ? 0 : 1);
        if (!writeSetupRegisters(line, 10040, block))
            return REQUEST_NO_ANSWER;
        const bool fahrenheit = zadixChildText(info, L"temperatureUnit").equals(L"FAHRENHEIT");
        block.assign(1, fahrenheit ? 1 : 0);
        if (!writeSetupRegisters(line, 12160, block))
            return REQUEST_NO_ANSWER;
        unitChosen = getUserUnitCode(XCWString(fahrenheit ? L"\u00B0F" : L"\u00B0C"));
    }
    // Outside the condition, so an unchanged section moves the bar as far as a written one.
    advance();
    const XmlNode* ratios = zadixFind(root, L"transformationRelation");
    if (zadixChanged(ratios)) {
        // Six registers for five fields, because primaryVoltage takes two.
        block.assign(6, 0);
        takeSetupFields(ratios, block, kZadixRatios, 5);
        if (!writeSetupRegisters(line, 10000, block))
            return REQUEST_NO_ANSWER;
    }
    advance();
    const XmlNode* qa = zadixFind(root, L"qa");
    if (zadixChanged(qa)) {
        // The result needs no test, since zadixCheckDocument has already accepted these texts.
        zadixThresholdRegisters(qa, block);
        if (!writeSetupRegisters(line, 12100, block))
            return REQUEST_NO_ANSWER;
    }
    advance();
    const XmlNode* demand = zadixFind(root, L"maxDemand");
    if (zadixChanged(demand)) {
        block.assign(2, 0);
        takeSetupFields(demand, block, kZadixDemandPeriod, 1);
        block[1] = zadixChildText(demand, L"window").equals(L"Slicing") ? 0 : 1;
        if (!writeSetupRegisters(line, 10030, block))
            return REQUEST_NO_ANSWER;
    }
    advance();
    const XmlNode* tariff = zadixFind(root, L"tariff");
    const bool tariffWritten = zadixChanged(tariff);
    unsigned tariffCount = 9;
    if (tariffWritten) {
        block.assign(3, 0);
        const bool clock = zadixChildText(tariff, L"synchronism").equals(L"CLOCK");
        block[0] = clock ? 0 : 1;
        takeSetupFields(tariff, block, kZadixTariffNumbers, 2);
        // Kept for applyTariffCount, which runs after the cards are written and under the lock.
        tariffCount = block[2];
        if (!writeSetupRegisters(line, 10070, block))
            return REQUEST_NO_ANSWER;
        if (clock) {
            // Only the change date comes from the document: the summer and
            // winter dates after it are left as the analyser holds them.
            uint32_t packed = 0;
            zadixTariffDate(tariff, packed);
            // Two registers, not the six that readSetup takes from here.
            block.assign(2, 0);
            zadixPutS32(block, 0, static_cast<int32_t>(packed));
            if (!writeSetupRegisters(line, 10073, block))
                return REQUEST_NO_ANSWER;
        }
        advance();
        std::vector<uint16_t> calendar;
        zadixDigitRegisters(zadixChildText(tariff, L"calendar"), 366, calendar);
        const XCWString name = getName();
        // The calendar is sent in the same 92 and 91 registers as it is read, as one Modbus write
        // holds at most 123. A failure of either half is logged and the writing goes on, whereas
        // most other blocks end the request.
        if (!writeSetupRegisters(line, 10100, std::vector<uint16_t>(calendar.begin(), calendar.begin() + 92)))
            logMessage(LogErr, L"Could not write 1st tariffs calendar for driver '%ls'!", name.data());
        advance();
        if (!writeSetupRegisters(line, 10192, std::vector<uint16_t>(calendar.begin() + 92, calendar.end())))
            logMessage(LogErr, L"Could not write 2nd tariffs calendar for driver '%ls'!", name.data());
        advance();
        for (int d = 0; d < 10; ++d) {
            // A day missing from the document keeps its profile in the analyser, but still counts
            // as a step.
            if (const XmlNode* day = zadixFindNumbered(tariff, L"days/day?num=%d?", d)) {
                zadixDigitRegisters(zadixChildText(day, L"profile"), 24, block);
                if (!writeSetupRegisters(line, 10500 + 12 * d, block))
                    return REQUEST_NO_ANSWER;
            }
            advance();
        }
    }

    // Remembered past the loop, because the cards are marked for a new set-up read after the end
    // of the change has been signalled.
    bool changedSlots[3] = {false, false, false};
    for (int s = 0; s < 3; ++s) {
        const XmlNode* slot = zadixFindNumbered(root, L"slots/slot?num=%d?", s);
        changedSlots[s] = zadixChanged(slot);
        unsigned code = 0;
        // A slot marked changed but with code 0 has no card to write to; it still counts as
        // changed for the poll.
        if (!changedSlots[s] || !ZadixKit::parseSetupNumber(slot, L"code", AnalyserU16, 0, code) || code == 0)
            continue;
        zadixCardDescription(progress, 35049, s);
        bool written = false;
        // The unit of retry is the whole card: a later attempt writes its items again from the
        // first.
        for (int attempt = 0; attempt < getMaxErrors() && !written; ++attempt) {
            zadixPercent(progress, 0.0);
            written = writeCardXml(static_cast<int>(code), s, line, progress, slot);
        }
        if (!written)
            return REQUEST_NO_ANSWER;
    }

    // Coil 2000 ends a set-up change; the poll reads the changed cards again.
    sendCommandCoilOnce(line, 2000);
    for (int s = 0; s < 3; ++s)
        if (changedSlots[s])
            cards[s].setupPending = true;
    sendCommandCoilOnce(line, 2000);
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return REQUEST_NO_ANSWER;
        // Values held for the maximum and minimum were measured in the old unit, so they are
        // invalidated and a reset is requested. The current temperature is given the new unit and
        // keeps its value.
        if (unitChosen != unitBefore) {
            for (uint32_t offset : {0u, 82u, 164u}) // TI, TMX, TMN
                if (XCVSVariable* v = findVariableByCode(XCDriverVarsDeviceZADIX::kCodeTI + offset)) {
                    v->setUnits(unitChosen);
                    if (offset != 0)
                        v->invalidateValue();
                }
            resetMaxMinPending = true;
        }
        if (tariffWritten)
            applyTariffCount(static_cast<int>(tariffCount));
    }
    if (ZadixKit::setupIsTrue(info, L"resetVariablesValue"))
        resetAllVariables();
    for (int s = 0; s < 3; ++s)
        if (changedSlots[s])
            cards[s].setupPending = true;
    if (ZadixKit::setupIsTrue(info, L"stdChanged"))
        restartStoredFile();
    maxDemandWindow = zadixChildText(demand, L"window").equals(L"Slicing") ? 0 : 1;
    zadixPercent(progress, 100.0);
    markChanged();
    return REQUEST_DONE;
}

// Starts the recording afresh after the set of stored variables has changed, both for the card's
// daily files and for the driver's own month file.
void XCDriverDeviceZADIX::restartStoredFile() {
    XCDateTime now;
    now.setToNowUtc();
    if (downloads[0].enabled) {
        // A running daily download is asked to end first (bounded wait).
        if (rotationIndex == 0)
            stop();
        // The next daily download then starts with today's file from its first word.
        downloads[0].secondDate = now;
        downloads[0].position = 0;
    }
    if (!storeEnabled)
        return;
    wchar_t path[1024];
    getDataFilePath(path, 1024, now, 0);
    // With the current month's file set aside, records of the new layout do not end up behind
    // those of the old one.
    XCStdFile::backupFile(XCWString(path));
}

// Sends the slot to the writer of its card kind. After a success it waits cardPauseMs before the
// next card is touched; a failure returns at once, and writeSetup decides about another attempt.
bool XCDriverDeviceZADIX::writeCardXml(int kind, int position, XCDriverConnection* line,
                                       XCHttpTaskProgress* progress, const XmlNode* slot) {
    bool written = false;
    switch (kind) {
    case 1:
        written = writeDigitalCardXml(position, line, progress, slot);
        break;
    case 2:
        written = writeAnalogCardXml(position, line, progress, slot);
        break;
    case 3:
        written = writeStoredVariablesXml(position, line, progress, slot);
        break;
    case 4:
        written = writeOutputCardXml(position, line, progress, slot);
        break;
    default:
        return false;
    }
    if (written)
        std::this_thread::sleep_for(std::chrono::milliseconds(cardPauseMs));
    return written;
}

bool XCDriverDeviceZADIX::writeDigitalCardXml(int position, XCDriverConnection* line,
                                              XCHttpTaskProgress* progress, const XmlNode* slot) {
    return writeCardItems(1, position, line, progress, slot);
}

bool XCDriverDeviceZADIX::writeOutputCardXml(int position, XCDriverConnection* line,
                                             XCHttpTaskProgress* progress, const XmlNode* slot) {
    return writeCardItems(4, position, line, progress, slot);
}

bool XCDriverDeviceZADIX::writeAnalogCardXml(int position, XCDriverConnection* line,
                                             XCHttpTaskProgress* progress, const XmlNode* slot) {
    return writeCardItems(2, position, line, progress, slot);
}

// Writes the listed items one by one and stops at the first that fails, so a false result can
// leave the card partly written; the caller then repeats it from the first item.
bool XCDriverDeviceZADIX::writeCardItems(int kind, int position, XCDriverConnection* line,
                                         XCHttpTaskProgress* progress, const XmlNode* slot) {
    const bool outputCard = kind == 4;
    std::vector<ZadixCardItem> items;
    zadixCardItems(kind, position, slot, items);
    std::vector<uint16_t> block, held;
    for (size_t i = 0; i < items.size(); ++i) {
        const ZadixCardItem& item = items[i];
        if (!zadixItemBlock(item.kind, item.element, block))
            return false;
        // The document does not show an output card's analog output type:
        // the analyser's own is kept.
        if (outputCard && item.kind == ZadixAnalogOutput) {
            // Reads the item's seven registers as they are now. Offset 1 is the type in
            // kZadixAnalogOutput, and without this step the value from the document, which the
            // reader sets to 0, would replace the analyser's own.
            if (!readSetupRegisters(line, item.address, 7, held))
                return false;
            block[1] = held[1];
        }
        if (!writeSetupRegisters(line, item.address, block))
            return false;
        zadixPercent(progress, (i + 1) * 100.0 / items.size());
    }
    return true;
}

// Turns the variable names into record codes and writes their count, followed by the codes in
// blocks of ten. Names that cannot be resolved are left out, while a missing list is a failure.
bool XCDriverDeviceZADIX::writeStoredVariablesXml(int, XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                  const XmlNode* slot) {
    const XmlNode* variables = zadixFind(slot, L"variables");
    if (!variables)
        return false;
    std::vector<uint16_t> codes = {4409}; // the record date first
    const XCWString driverName = getName();
    // The limit of 400 includes the date in first place, so at most 399 variables are taken and
    // the rest of the list is dropped.
    for (auto it = variables->childrenBegin(); it != variables->childrenEnd() && codes.size() < 400; ++it) {
        const XCWString& name = (*it)->getText();
        VariableHandle handle = 0;
        if (!getVariableHandle(name.data(), handle))
            continue; // no enabled variable of that name
        // The handle is needed just for its code and is released right after the lookup, ahead of
        // the checks, so that the early continue below does not leak it.
        const uint32_t code = handleCode(handle);
        XCVSVariable* v = findVariableByCode(code);
        const XCVSStoreInfo* store = v ? v->getStoreInfo() : nullptr;
        releaseVariableHandle(handle);
        if (!store || store->getStoreCode() < 0) {
            logMessage(LogAlert, L"Variable '%ls' with no store info in driver '%ls'", name.data(),
                       driverName.data());
            continue;
        }
        const bool analogInput =
            code >= XCDriverVarsDeviceZADIX::kCodeAII1 && code <= XCDriverVarsDeviceZADIX::kLastCode;
        // Analog inputs are stored by their plain code; for the others the store type is combined
        // into it, and readMemoryCardXml masks it off with 0x0FFF.
        codes.push_back(static_cast<uint16_t>(analogInput ? store->getStoreCode()
                                                          : (store->getStoreCode() | store->getStoreType())));
    }
    const size_t count = codes.size();
    // Padded with zeros to whole blocks: 23 codes become 30 entries in 3 blocks. The count written
    // below stays 23, so the padding is not taken for codes.
    codes.resize((count + 9) / 10 * 10, 0);
    const size_t blocks = codes.size() / 10;
    if (!writeMemoryBlock(line, 18000, std::vector<uint16_t>(1, static_cast<uint16_t>(count))))
        return false;
    for (size_t b = 0; b < blocks; ++b) {
        if (!writeMemoryBlock(line, 18001 + 10 * static_cast<int>(b),
                              std::vector<uint16_t>(codes.begin() + 10 * b, codes.begin() + 10 * (b + 1))))
            return false;
        zadixPercent(progress, (b + 1) * 100.0 / (blocks + 1));
    }
    return true;
}

bool XCDriverDeviceZADIX::writeMemoryBlock(XCDriverConnection* line, int first,
                                           const std::vector<uint16_t>& block) {
    // The pause comes before each write, the first one included, and applies to retried cards too.
    std::this_thread::sleep_for(std::chrono::milliseconds(memoryCardPauseMs));
    return writeSetupRegisters(line, first, block);
}
