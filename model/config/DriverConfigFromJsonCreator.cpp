/*
 * Turns a parsed JSON driver description into a DriverConfigRecord, walking the tree from the root
 * and filling the record as it goes. Names of enumerations become numeric codes through constant
 * tables, and the member readers throw when a required key is missing. Optional lists are logged
 * and skipped instead. Info and Modbus blocks are read first, in document order, then allowed
 * drivers, connections and channels. A description that yields a single block is finally regrouped
 * into several. The driver type table is shared by all instances and guarded by a mutex; the
 * record belongs to one instance.
 */
#include "model/config/DriverConfigFromJsonCreator.h"

#include "model/config/DriverChannelTypes.h"
#include "model/config/DriverConfigRecord.h"
#include "foundation/json/JsonDocument.h"
#include "foundation/json/JsonValue.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

using Domain::CoreExceptionNS::CoreException;
typedef DriverConfigFromJsonCreator::NamedCode NamedCode;

namespace {

// ---- the names of the description's enumerations ----

const NamedCode kTypes[] = {{L"INT16", 0},   {L"UINT16", 1}, {L"INT32", 2},  {L"UINT32", 3},
                            {L"FLOAT32", 4}, {L"INT64", 5},  {L"UINT64", 6}, {L"BOOL", 7}};
// In this and the following tables the lookup goes only from name to code, so two names may share
// a code, as "NONE" and "TOTAL" do for tariffs.
const NamedCode kValueTypes[] = {{L"NONE", 0}, {L"INST", 1}, {L"MAX", 2}, {L"MIN", 3}};
const NamedCode kPhases[] = {{L"NONE", 0}, {L"L1", 1}, {L"L2", 2}, {L"L3", 3}, {L"III", 4}, {L"NEUTRAL", 5}};
// The digits are names here, not numbers: the description must give "1" as a string. A JSON number
// 1 has no text, matches no row and makes readEnum throw.
const NamedCode kTariffs[] = {{L"NONE", 0}, {L"TOTAL", 0}, {L"1", 1}, {L"2", 2}, {L"3", 3}, {L"4", 4},
                              {L"5", 5},    {L"6", 6},     {L"7", 7}, {L"8", 8}, {L"9", 9}};
const NamedCode kBalances[] = {{L"NONE", 0}, {L"CONSUMED", 0}, {L"GENERATED", 1}};
const NamedCode kSamples[] = {{L"STANDARD", 0},    {L"BEGIN", 1},    {L"END", 2},
                              {L"INCREMENTAL", 3}, {L"ABSOLUTE", 4}, {L"ENERGY", 7}};
const NamedCode kSampleModes[] = {{L"NONE", 0},    {L"MAX", 1},  {L"MIN", 2},
                                  {L"AVERAGE", 3}, {L"LAST", 7}, {L"DIFFERENTIAL", 8}};
const NamedCode kYesNo[] = {{L"YES", 1}, {L"NO", 0}};
// Each code is a multiple of 4096, so its low 12 bits are zero; "INT" is 4 * 4096 = 16384.
const NamedCode kStdTypes[] = {{L"LONG", 0},       {L"ULONG", 4096}, {L"CHAR", 8192},     {L"BYTE", 12288},
                               {L"INT", 16384},    {L"UINT", 20480}, {L"FLOAT", 24576},   {L"DOUBLE", 28672},
                               {L"ENERGY", 32768}, {L"NONE", 49152}, {L"SAMPLES", 57344}, {L"STRING", 61440}};
const NamedCode kUnits[] = {{L"NONE", 0},   {L"V", 1},         {L"A", 2},         {L"VA", 3},
                            {L"W", 4},      {L"VARL", 5},      {L"VARC", 6},      {L"PF", 7},
                            {L"HZ", 8},     {L"PERCENT", 9},   {L"WH", 10},       {L"VARLH", 11},
                            {L"VARCH", 12}, {L"DATETIME", 13}, {L"MONETARY", 14}, {L"VAH", 15},
                            {L"s", 16},     {L"WA", 17},       {L"VAR", 18},      {L"VARH", 19},
                            {L"HOURS", 20}, {L"DEGREES", 21},  {L"AH", 22},       {L"FIRST_REGISTERED", 500}};
// The code is the power of ten of the factor, so "0.001" gives -3. The name is matched as text,
// not by value: "1000.0" gives 3, but "1000" matches no row.
const NamedCode kUnitFactors[] = {
    {L"0.000001", -6}, {L"0.001", -3}, {L"1.0", 0}, {L"1000.0", 3}, {L"1000000.0", 6}};
// The code is the hexadecimal number inside the name, so "WR(0x0F)" gives 15.
const NamedCode kFunctions[] = {{L"RD(0x01)", 1}, {L"RD(0x02)", 2}, {L"RD(0x03)", 3},  {L"RD(0x04)", 4},
                                {L"WR(0x05)", 5}, {L"WR(0x06)", 6}, {L"WR(0x0F)", 15}, {L"WR(0x10)", 16}};
const NamedCode kFamilies[] = {
    {L"NONE", 0},
    {L"VOLTAGE_PN", 1},
    {L"VOLTAGE_PP", 2},
    {L"DISTORSION_V", 3},
    {L"CURRENT", 4},
    {L"DISTORSION_A", 5},
    {L"FREQUENCY", 6},
    {L"ACTIVE_POWER", 7},
    {L"REACTIVE_POWER", 8},
    {L"REACTIVE_POWER_C", 9},
    {L"REACTIVE_POWER_G", 10},
    {L"INDUCTIVE_POWER", 11},
    {L"CAPACITIVE_POWER", 12},
    {L"APPARENT_POWER", 13},
    {L"POWER_FACTOR", 14},
    {L"COS_PHI", 15},
    {L"VOLTAGE_HARMONIC", 16},
    {L"CURRENT_HARMONIC", 17},
    {L"ACTIVE_ENERGY", 20},
    {L"INDUCTIVE_ENERGY", 21},
    {L"CAPACITIVE_ENERGY", 22},
    {L"REACTIVE_ENERGY", 23},
    {L"APPARENT_ENERGY", 24},
    {L"PARTIAL_ACTIVE_ENERGY", 25},
    {L"PARTIAL_REACTIVE_INDUCTIVE_ENERGY", 26},
    {L"PARTIAL_REACTIVE_CAPACITIVE_ENERGY", 27},
    {L"PARTIAL_REACTIVE_ENERGY", 28},
    {L"TIME", 29},
    {L"COST", 30},
    {L"KGCO2", 31},
    {L"RATIO_COST", 32},
    {L"RATIO_KGCO2", 33},
    {L"POWER_DEMAND_CURRENT", 34},
    {L"POWER_DEMAND_ACTIVE_POWER", 35},
    {L"POWER_DEMAND_APPARENT_POWER", 36},
    {L"POWER_DEMAND_INDUCTIVE_POWER", 37},
    {L"POWER_DEMAND_CAPACITIVE_POWER", 38},
    {L"POWER_DEMAND_REACTIVE_POWER", 39},
    {L"POWER_DEMAND", 40},
    {L"DIGITAL_INPUT", 41},
    {L"DIGITAL_OUTPUT", 42},
    {L"COUNTER", 43},
    {L"ANALOG_INPUT", 44},
    {L"ANALOG_INPUT_STATE", 45},
    {L"ANALOG_OUTPUT", 46},
    {L"DIRECT_COMPONENT_VOLTAGE", 49},
    {L"DIRECT_COMPONENT_CURRENT", 50},
    {L"ACTIVE_TARIFF", 51},
    {L"RESET", 52},
    {L"BITSTATUS", 53},
    {L"QUADRANT", 54},
    {L"DIGITAL_OUTPUT_ALARM_STATE", 80},
    {L"DIGITAL_OUTPUT_MODE", 81},
    {L"DIGITAL_INPUT_MODE", 82},
    {L"STATUS", 91},
    {L"SWELL_COUNTER", 95},
    {L"DIP_COUNTER", 96},
    {L"INTERRUPT_COUNTER", 97},
    {L"DISTURBANCES_COUNTER", 98},
    {L"DIGITAL_OUTPUT_PULSE", 99},
    {L"DIGITAL_INPUT_FILTER", 100},
    {L"DIGITAL_INPUT_WEIGHT", 101},
    {L"CAPACITY", 102},
    {L"CURRENT_LEAKAGE", 103},
    {L"TRIP_CURRENT_LEAK_TOTAL", 104},
    {L"TRIP_CURRENT_LEAK_AC", 105},
    {L"TRIP_CURRENT_LEAK_DC", 106},
};

// Takes the array by reference, so passing a pointer fails to compile instead of giving a wrong
// count.
template <size_t N> constexpr size_t countOf(const NamedCode (&)[N]) {
    return N;
}

// The largest value that a zero "Maximum" stands for: 2^52 - 1.
constexpr double kUnboundedMaximum = 4503599627370495.0;

// ---- the driver type table ----

std::mutex& typeTableMutex() {
    // A function-local static is built on first use, so the lock exists even if the table is set
    // while other static objects are still being initialised.
    static std::mutex mutex;
    return mutex;
}

// Callers must hold typeTableMutex while they use the returned reference.
std::map<std::wstring, int32_t>& typeTable() {
    static std::map<std::wstring, int32_t> table;
    return table;
}

// ---- texts ----

// The member name equals the key widened byte by byte.
bool nameIs(const JsonValue& value, const char* key) {
    const XCWString& name = value.getName();
    int32_t i = 0;
    // The length is checked before the character is read, so a name shorter than the key ends the
    // loop without reading past its end.
    for (; key[i]; ++i)
        if (i >= name.length() || name.data()[i] != static_cast<wchar_t>(static_cast<unsigned char>(key[i])))
            return false;
    // Rejects names that merely begin with the key: "names" passes the loop for "name", but i is 4
    // and the length 5.
    return i == name.length();
}

// Returns the first match in document order, so a later duplicate of a key is ignored. The pointer
// refers into the document and is null when the key is absent.
const JsonValue* findMember(const JsonValue& object, const char* key) {
    for (auto it = object.childrenBegin(); it != object.childrenEnd(); ++it)
        if (nameIs(**it, key))
            return *it;
    return nullptr;
}

// A string's text, each wide character narrowed to its low byte; empty for
// other kinds.
XCString textOf(const JsonValue& value) {
    if (value.getKind() != JsonValue::KindString)
        return XCString();
    return XCString(value.getString().data());
}

// Narrow texts of the description widened byte by byte for the log.
XCWString widened(const std::string& text) {
    XCWString out;
    // Iterating as unsigned char keeps bytes above 0x7F positive: 0xE9 becomes the wide character
    // 0xE9 and not a sign-extended value.
    for (unsigned char c : text)
        out.appendChar(static_cast<wchar_t>(c));
    return out;
}

// The text travels as an argument of "%ls" and never as the format, so a percent sign from the
// description is printed as it is.
void logText(int32_t level, const std::string& text) {
    logMessage(level, L"%ls", widened(text).data());
}

std::string str(const XCString& text) {
    return std::string(text.data(), static_cast<size_t>(text.length()));
}

std::string narrowed(const XCWString& text) {
    return str(XCString(text.data()));
}

// "integer": an integer number, or a string read like atoi (leading blanks,
// a sign, decimal digits; no digits give 0), kept within 32 bits.
int32_t integerOf(const JsonValue& value) {
    if (value.getKind() != JsonValue::KindString)
        return value.getInt();
    // strtoll saturates at the 64-bit limits, so the two checks below also catch longer digit
    // strings. "3000000000" gives 2147483647, and "12abc" gives 12.
    const long long parsed = std::strtoll(textOf(value).data(), nullptr, 10);
    if (parsed > INT32_MAX)
        return INT32_MAX;
    if (parsed < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(parsed);
}

// "number": the longest numeric prefix of a string (decimal or
// hexadecimal); when that gives 0, the number itself, with or without a
// decimal point.
double numberOf(const JsonValue& value) {
    // A value that is not a string has empty text, so strtod gives 0 and the number is taken from
    // the value's own getters below. A string "0x10" gives 16.
    double result = std::strtod(textOf(value).data(), nullptr);
    if (result == 0.0)
        result = value.getDouble();
    // Covers an integer for which getDouble gave 0; a true zero simply stays 0.
    if (result == 0.0 && value.getKind() == JsonValue::KindInt)
        result = value.getInt();
    return result;
}

// Writes code only on a match and otherwise leaves it untouched. The comparison is exact,
// including case.
bool codeOf(const NamedCode* table, size_t count, const XCString& name, int32_t& code) {
    const XCWString wide(name.data());
    for (size_t i = 0; i < count; ++i)
        if (wide == XCWString(table[i].name)) {
            code = table[i].code;
            return true;
        }
    return false;
}

// An optional name: its code, or the fallback when the key is absent or the
// name is not in the table.
int32_t optionalEnum(const JsonValue& object, const char* key, const NamedCode* table, size_t count,
                     int32_t fallback) {
    const JsonValue* member = findMember(object, key);
    int32_t code = fallback;
    // A member that is not a string has empty text, which no table holds, so it also ends in the
    // fallback.
    if (member && codeOf(table, count, textOf(*member), code))
        return code;
    return fallback;
}

// Matches a lower-case "0x" at the very start only. It serves the log messages in readVariable;
// the number itself is read by numberOf regardless.
bool startsWithHexPrefix(const JsonValue& value) {
    const XCString text = textOf(value);
    return text.length() >= 2 && text.data()[0] == '0' && text.data()[1] == 'x';
}

} // namespace

// Expands to two arguments, the table and its row count, for readEnum and optionalEnum. The count
// therefore follows the table when rows are added.
#define TABLE(t) t, countOf(t)

// Keeps a reference to the document, which must outlive the calls to readDocument. The record is
// created here, so getRecord has something to return even before reading.
DriverConfigFromJsonCreator::DriverConfigFromJsonCreator(const JsonDocument& document, bool mandatoryInfo)
    : m_document(document), m_mandatoryInfo(mandatoryInfo), m_record(new DriverConfigRecord()) {}

// Defined here because the header only forward-declares DriverConfigRecord, and the unique_ptr
// needs the complete type to delete it.
DriverConfigFromJsonCreator::~DriverConfigFromJsonCreator() = default;

// Replaces the whole table under the lock. A readAllowedDrivers already past its copy goes on with
// the old table.
void DriverConfigFromJsonCreator::setDriverTypeTable(const std::map<std::wstring, int32_t>& table) {
    std::lock_guard<std::mutex> lock(typeTableMutex());
    typeTable() = table;
}

// ---- member readers ----

void DriverConfigFromJsonCreator::throwFieldNotFound(const char* key) const {
    const std::string message =
        "In driver '" + str(m_record->driverName) + "', field named '" + key + "' was not found!";
    throw CoreException(3, message.c_str());
}

// Uses the value's own getInt and, unlike readInt, does not parse a string's text; anything but 0
// is true.
bool DriverConfigFromJsonCreator::readBool(const JsonValue& object, const char* key) const {
    const JsonValue* member = findMember(object, key);
    if (!member)
        throwFieldNotFound(key);
    return member->getInt() != 0;
}

int32_t DriverConfigFromJsonCreator::readInt(const JsonValue& object, const char* key) const {
    const JsonValue* member = findMember(object, key);
    if (!member)
        throwFieldNotFound(key);
    return integerOf(*member);
}

double DriverConfigFromJsonCreator::readDouble(const JsonValue& object, const char* key) const {
    const JsonValue* member = findMember(object, key);
    if (!member)
        throwFieldNotFound(key);
    return numberOf(*member);
}

XCString DriverConfigFromJsonCreator::readString(const JsonValue& object, const char* key) const {
    const JsonValue* member = findMember(object, key);
    if (!member)
        throwFieldNotFound(key);
    return textOf(*member);
}

// A missing key throws inside readString and an unknown name throws here, both with the same
// message, so the message alone does not tell the two cases apart.
int32_t DriverConfigFromJsonCreator::readEnum(const JsonValue& object, const char* key,
                                              const NamedCode* table, size_t count) const {
    int32_t code = 0;
    if (!codeOf(table, count, readString(object, key), code))
        throwFieldNotFound(key);
    return code;
}

// Checks only that the member exists, not that it is an array. The reference points into the
// document.
const JsonValue& DriverConfigFromJsonCreator::readStringArray(const JsonValue& object,
                                                              const char* key) const {
    const JsonValue* member = findMember(object, key);
    if (!member)
        throwFieldNotFound(key);
    return *member;
}

// ---- the document ----

void DriverConfigFromJsonCreator::readDocument() {
    *m_record = DriverConfigRecord();
    // Stands in messages until readInfo has set the real name, for example when "driverName" is
    // missing or "modbusBlocks" precedes "info" in the document. The reset above assigns into the
    // existing record, so references from getRecord stay valid when reading is repeated.
    m_record->driverName = "still_not_known";
    const JsonValue* root = m_document.getRoot();
    // A document without a root leaves the record empty apart from the placeholder name, and
    // nothing is thrown.
    if (!root)
        return;
    for (auto it = root->childrenBegin(); it != root->childrenEnd(); ++it) {
        if (nameIs(**it, "info"))
            readInfo(**it);
        else if (nameIs(**it, "modbusBlocks"))
            readModbusBlocks(**it);
    }
    // The inner scope releases the lock before readAllowedDrivers takes it again; std::mutex is
    // not recursive, so still holding it there would be an error.
    bool haveTypes;
    {
        std::lock_guard<std::mutex> lock(typeTableMutex());
        haveTypes = !typeTable().empty();
    }
    if (haveTypes)
        readAllowedDrivers(*root);
    // These run after the loop, so their messages carry the driver name wherever "info" stands in
    // the document.
    readConnections(*root);
    readCommunicationChannels(*root);
}

void DriverConfigFromJsonCreator::readInfo(const JsonValue& info) {
    DriverConfigRecord& r = *m_record;
    // Read outside the try, so a missing name throws even when mandatoryInfo is false. Coming
    // first, it also lets the messages for the later fields name the driver.
    r.driverName = readString(info, "driverName");
    // The first gap ends the block: with optional info, a missing "firstLevel" leaves it and the
    // fields after it at their defaults, while driverId and familyType keep what was read.
    try {
        r.driverId = static_cast<int16_t>(readInt(info, "driverId"));
        r.familyType = readString(info, "familyType");
        r.firstLevel = readBool(info, "firstLevel");
        r.allowAnalogView = readBool(info, "allowAnalogView");
        r.allowTextView = readBool(info, "allowTextView");
        // The "images" object may be absent, but once present it needs its three sizes; a missing
        // one counts as a gap in "info".
        if (const JsonValue* images = findMember(info, "images")) {
            r.little = readString(*images, "little");
            r.medium = readString(*images, "medium");
            r.large = readString(*images, "large");
        }
    } catch (const CoreException& e) {
        // The message may be null, as for an exception thrown with a code alone, and std::string
        // must not be built from null.
        const std::string message = e.getMessage() ? e.getMessage() : "";
        if (m_mandatoryInfo) {
            const std::string text = "Mandatory content not found in .json file (msg: '" + message + "')!";
            throw CoreException(3, text.c_str());
        }
        logText(LogEmerg, "Optional content not found in .json file (msg: '" + message + "')");
    }
}

void DriverConfigFromJsonCreator::readModbusBlocks(const JsonValue& blocks) {
    for (auto it = blocks.childrenBegin(); it != blocks.childrenEnd(); ++it) {
        DriverConfigModbusBlock block;
        // The header must come first, because readVariable takes the read function from
        // block.instructionId.
        readBlockHeader(**it, block);
        readBlockVariables(**it, block);
        // Without a "NumReg" of its own the block gets the sum of its variables: counts of 2, 2
        // and 1 give 5. A header value other than 0 is kept unchecked against that sum.
        if (block.registerCount == 0)
            for (const DriverConfigVariable& v : block.variables)
                block.registerCount += v.registerCount;
        // One refreshing variable is enough to clear the flag; a block without variables keeps it
        // set.
        block.withoutRefresh = true;
        for (const DriverConfigVariable& v : block.variables)
            if (v.refresh)
                block.withoutRefresh = false;
        m_record->modbusBlocks.push_back(block);
    }
    // Tests the number of blocks gathered in the record. With two or more, the blocks stay as
    // described and "Group" has no influence on them.
    if (m_record->modbusBlocks.size() == 1)
        formBlocksByGroup();
}

void DriverConfigFromJsonCreator::readBlockHeader(const JsonValue& element, DriverConfigModbusBlock& block) {
    // JSON integers only; absent keys give 0.
    if (const JsonValue* m = findMember(element, "firstRegister"))
        block.firstRegister = m->getInt();
    if (const JsonValue* m = findMember(element, "NumReg"))
        block.registerCount = m->getInt();
    if (const JsonValue* m = findMember(element, "modbusInstructionId"))
        block.instructionId = m->getInt();
}

void DriverConfigFromJsonCreator::readBlockVariables(const JsonValue& element,
                                                     DriverConfigModbusBlock& block) {
    for (auto it = element.childrenBegin(); it != element.childrenEnd(); ++it)
        if (nameIs(**it, "vars"))
            readVariables(**it, block);
}

void DriverConfigFromJsonCreator::readVariables(const JsonValue& vars, DriverConfigModbusBlock& block) {
    for (auto it = vars.childrenBegin(); it != vars.childrenEnd(); ++it)
        readVariable(**it, block);
}

void DriverConfigFromJsonCreator::readVariable(const JsonValue& e, DriverConfigModbusBlock& block) {
    // Tested before anything else, so a variable marked "NO" may lack the required keys. An absent
    // or unknown "used" counts as 1, meaning the variable is read.
    if (optionalEnum(e, "used", TABLE(kYesNo), 1) == 0)
        return;
    DriverConfigVariable v;
    v.codeFlag = 1;
    // Marks a variable without "Group". formBlocksByGroup throws on it, so an explicit -1 is
    // treated the same way.
    v.group = -1;
    v.balance = readEnum(e, "Balance", TABLE(kBalances));
    v.cardinal = readInt(e, "Cardinal");
    v.contract = readInt(e, "contractNumber");
    // The record holds the reciprocal: a "Factor" of 10 is stored as 0.1. Zero cannot be inverted,
    // so it is logged and v.factor keeps its default.
    const double factor = readDouble(e, "Factor");
    if (factor == 0.0)
        logMessage(LogErr, L"Factor was not read from JSON config file!");
    else
        v.factor = 1.0 / factor;
    v.family = readEnum(e, "Family", TABLE(kFamilies));
    v.address = readInt(e, "Address");
    v.name = readString(e, "Name");
    v.registerCount = readInt(e, "NumReg");
    v.dataType = readEnum(e, "Type", TABLE(kTypes));
    v.phase = readEnum(e, "Phase", TABLE(kPhases));
    v.sample = readEnum(e, "sample", TABLE(kSamples));
    v.tariff = readEnum(e, "Tariff", TABLE(kTariffs));
    v.valueType = readEnum(e, "ValueType", TABLE(kValueTypes));
    v.stdType = readEnum(e, "stdType", TABLE(kStdTypes));
    v.unit = readEnum(e, "pssUnits", TABLE(kUnits));
    // Only a variable with a unit needs "pssUnitsFactor"; with "NONE" the key may be absent and
    // unitFactor keeps its default.
    if (v.unit != 0)
        v.unitFactor = readEnum(e, "pssUnitsFactor", TABLE(kUnitFactors));
    v.sampleMode = readEnum(e, "sampleMode", TABLE(kSampleModes));
    v.stdCode = readInt(e, "stdCode");
    v.decimals = readInt(e, "decimals");
    v.titleIds = readInt(e, "titleIDS");
    v.forceable = static_cast<uint8_t>(readEnum(e, "forced", TABLE(kYesNo)));
    v.refresh = static_cast<uint8_t>(readEnum(e, "refresh", TABLE(kYesNo)));
    if (const JsonValue* m = findMember(e, "DefaultValue"))
        v.defaultValue = textOf(*m);

    const XCWString wideName = widened(str(v.name));
    // Both limits are optional and keep their defaults when absent. A hexadecimal text is logged
    // but still converted.
    if (const JsonValue* m = findMember(e, "Minimum")) {
        if (startsWithHexPrefix(*m))
            logMessage(LogErr, L"Hex value in json document for minimum of variable '%ls'!", wideName.data());
        v.minimum = numberOf(*m);
    }
    if (const JsonValue* m = findMember(e, "Maximum")) {
        if (startsWithHexPrefix(*m))
            logMessage(LogErr, L"Hex value in json document for maximun of variable '%ls'!", wideName.data());
        v.maximum = numberOf(*m);
        // Applies only to a "Maximum" that is present and reads as 0, so a real upper limit of 0
        // cannot be expressed.
        if (v.maximum == 0.0) {
            logMessage(LogErr, L"Maximum of variable '%ls' forced to (2^52)-1 !", wideName.data());
            v.maximum = kUnboundedMaximum;
        }
    }

    // A block's read function serves all its variables; each variable keeps
    // its own write function, so a forceable variable in such a block can
    // still be written.
    v.readFunction = block.instructionId != 0 ? block.instructionId
                                              : optionalEnum(e, "readFunction", TABLE(kFunctions), 0);
    // An absent or unknown name gives 0 here and does not throw, unlike the required enumerations
    // above.
    v.writeFunction = optionalEnum(e, "writeFunction", TABLE(kFunctions), 0);
    if (const JsonValue* m = findMember(e, "Group"))
        v.group = integerOf(*m);
    block.variables.push_back(v);
}

// A description of a single block is read in runs of consecutive variables
// of equal "Group", one block per run.
void DriverConfigFromJsonCreator::formBlocksByGroup() {
    // A copy, not a reference, because the next line destroys the block in the record while its
    // variables are still needed. If it has no variables, the record ends up with no blocks.
    const DriverConfigModbusBlock single = m_record->modbusBlocks.front();
    m_record->modbusBlocks.clear();
    for (const DriverConfigVariable& v : single.variables) {
        if (v.group == -1)
            throw CoreException(0);
        std::vector<DriverConfigModbusBlock>& blocks = m_record->modbusBlocks;
        // Compares only with the previous variable, so a group that returns later opens a new
        // block: groups 1, 1, 2, 1 give three blocks. Calling variables.back() is valid because
        // each new run receives its first variable right below.
        if (blocks.empty() || blocks.back().variables.back().group != v.group) {
            DriverConfigModbusBlock run;
            // The run starts at its first variable's address and the counts add up. Two variables
            // at 100 and 102 with 2 registers each give firstRegister 100 and registerCount 4;
            // gaps between addresses are not counted.
            run.firstRegister = v.address;
            // The header's instruction id is not carried over to the run; each variable still has
            // the readFunction it was given in readVariable.
            run.instructionId = -1;
            run.withoutRefresh = true;
            blocks.push_back(run);
        }
        DriverConfigModbusBlock& run = blocks.back();
        run.variables.push_back(v);
        run.registerCount += v.registerCount;
        if (v.refresh)
            run.withoutRefresh = false;
    }
}

// The list is optional, but an unknown connection type inside it throws out of readDocument,
// because nothing here catches it.
void DriverConfigFromJsonCreator::readConnections(const JsonValue& root) {
    const JsonValue* connections = findMember(root, "connections");
    if (!connections) {
        logText(LogEmerg,
                std::string("Optional tag '") + "connections" + "' content not found in .json file!");
        return;
    }
    for (auto it = connections->childrenBegin(); it != connections->childrenEnd(); ++it)
        readConnection(**it);
}

void DriverConfigFromJsonCreator::readConnection(const JsonValue& element) {
    DriverConfigConnection connection;
    // Walks the members instead of looking keys up, so unknown ones can be logged. Absent keys
    // keep the struct's defaults, and of duplicate keys the last one wins.
    for (auto it = element.childrenBegin(); it != element.childrenEnd(); ++it) {
        const JsonValue& member = **it;
        if (nameIs(member, "id"))
            connection.id = static_cast<int16_t>(member.getInt());
        else if (nameIs(member, "port"))
            connection.port = static_cast<int16_t>(member.getInt());
        else if (nameIs(member, "name"))
            connection.name = textOf(member);
        else if (nameIs(member, "type"))
            connection.type = connectionTypeCode(member.getString());
        else
            logText(LogEmerg, "Element '" + narrowed(member.getName()) + "' was not expected... Care!");
    }
    m_record->connections.push_back(connection);
}

const JsonValue* DriverConfigFromJsonCreator::findOptionalList(const JsonValue& root, const char* key) const {
    // Turns the exception of readStringArray into a log entry and a null result, so its message
    // with driver and key is reused.
    try {
        return &readStringArray(root, key);
    } catch (const CoreException& e) {
        logText(LogEmerg, std::string("Optional content not found in .json file ('") +
                              (e.getMessage() ? e.getMessage() : "") + "')");
        return nullptr;
    }
}

void DriverConfigFromJsonCreator::readCommunicationChannels(const JsonValue& root) {
    const JsonValue* channels = findOptionalList(root, "communicationChannels");
    if (!channels)
        return;
    for (auto it = channels->childrenBegin(); it != channels->childrenEnd(); ++it) {
        const XCString name = textOf(**it);
        // The try encloses a single element, so one unknown name does not lose the rest: "TCP",
        // "FOO", "RS" stores 1 and 3 and logs "FOO".
        try {
            m_record->communicationChannels.push_back(channelTypeCode(XCWString(name.data())));
        } catch (const CoreException&) {
            logText(LogEmerg, "In driver '" + str(m_record->driverName) + "', in field named '" +
                                  "communicationChannels" + "', communication channel name '" + str(name) +
                                  "' is not managed (but it's optional)...");
        }
    }
}

void DriverConfigFromJsonCreator::readAllowedDrivers(const JsonValue& root) {
    const JsonValue* drivers = findOptionalList(root, "allowedDrivers");
    if (!drivers)
        return;
    // Works on a copy taken under the lock, so the mutex is not held during the lookups and the
    // logging below.
    std::map<std::wstring, int32_t> table;
    {
        std::lock_guard<std::mutex> lock(typeTableMutex());
        table = typeTable();
    }
    for (auto it = drivers->childrenBegin(); it != drivers->childrenEnd(); ++it) {
        const XCString token = textOf(**it);
        const XCWString wide(token.data());
        // Tokens must match the table's keys exactly. The stored indexes keep the order of the
        // list, and duplicates are kept too.
        const auto found = table.find(std::wstring(wide.data(), static_cast<size_t>(wide.length())));
        if (found != table.end())
            m_record->allowedDrivers.push_back(found->second);
        else
            logText(LogEmerg, "In driver '" + str(m_record->driverName) + "', in field named '" +
                                  "allowedDrivers" + "', driver name '" + str(token) +
                                  "' is not managed (but it's optional)...");
    }
}
