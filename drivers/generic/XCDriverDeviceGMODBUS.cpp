/*
 * Drives a Modbus device whose variables are listed in its XML configuration. loadConfig() checks
 * and creates the variables, identify() probes the device for the read function of those that
 * leave it open and packs the readable ones into blocks, and pollTransaction() sends forced values
 * and then reads one block per call. Variables and blocks are shared state under driverMutex. The
 * blocks hold plain pointers to the variables, so they have to go before the variables do. Between
 * a load and the next full identify() there are no blocks, and polling has nothing to read.
 */
#include "drivers/generic/XCDriverDeviceGMODBUS.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "datafiles/VirtualFileLayout.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/generic/XCDriverVarsDeviceGMODBUS.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "model/values/XCVSValue.h"
#include "model/variables/XCVSStoreInfo.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariableModBusAnalog.h"
#include "model/variables/XCVSVariableModBusBinary.h"
#include "model/variables/XCVSVariableModBusNumeric.h"
#include "model/variables/XCVSVariableNames.h"

namespace {

const wchar_t* const kGmodbusType = L"GMODBUS";
const wchar_t* const kGmodbusFromToolType = L"GMODBUSfromVANTREL";
const int kGmodbusOriginTextId = 37611;
const int kGmodbusStoreType = -8;
const int32_t kGmodbusValueTypeByte = 0x1003;
const int32_t kGmodbusValueTypeDouble = 0x1008;
// Aggregation used when the configured sample mode is not recognised.
const int kGmodbusAverage = 3;
// Flag numbers that makeVariable() sets and the rest of the driver acts on. Scada makes a variable
// part of the polled blocks, Forced without Scada marks it write-only, and one variable with
// Report or Gstd is enough to make the whole device store.
const int kGmodbusFlagEvents = 2;
const int kGmodbusFlagForced = 3;
const int kGmodbusFlagScada = 4;
const int kGmodbusFlagReport = 5;
const int kGmodbusFlagGstd = 6;
// Modbus addresses are 16 bits wide, so this bounds the last register of a variable or group, not
// just its first.
const int kGmodbusHighestAddress = 65535;

// The isNumeric() test is what makes the static_cast valid. Null and bit variables both give null,
// so callers can test the result alone.
XCVSVariableModBusNumeric* asNumeric(XCVSVariableModBus* variable) {
    return variable && variable->isNumeric() ? static_cast<XCVSVariableModBusNumeric*>(variable) : nullptr;
}

// Null and bit variables count as not grouped.
bool isGrouped(XCVSVariableModBus* variable) {
    XCVSVariableModBusNumeric* numeric = asNumeric(variable);
    return numeric && numeric->hasFormat(XCVSVariableModBusNumeric::FORMAT_GROUPED);
}

bool isReadable(const XCVSVariableModBus* variable) {
    return variable->hasFlag(kGmodbusFlagScada);
}

// Not simply the opposite of isReadable(): a variable with neither flag is neither readable nor
// write-only.
bool isWriteOnly(const XCVSVariableModBus* variable) {
    return variable->hasFlag(kGmodbusFlagForced) && !variable->hasFlag(kGmodbusFlagScada);
}

// The registers (or bits) a variable takes on the bus.
int32_t spanOf(XCVSVariableModBus* variable) {
    // A bit variable takes one address whatever its register count says. Block building, probing
    // and overlap tests all measure variables with this, so bits and registers share the same
    // interval arithmetic.
    return variable->isNumeric() ? variable->getRegisterCount() : 1;
}

// Whether the good answer of a read carries exactly the data the request
// asked for: its byte count must match, so nothing is read beyond it.
bool answerCarries(const XCModBusTransaction& t, int dataBytes) {
    // A Modbus read answer starts with station, function and byte count, so three received bytes
    // are needed before frame()[2] means anything. The order of the tests matters: the frame is
    // looked at only after the status and the length.
    return t.getStatus() == XCDeviceTransaction::OK && t.getReceivedCount() >= 3 && t.frame()[2] == dataBytes;
}

// One read of registers (numeric) or bits with a transaction of 40 ms
// before sending; true when a whole, well-formed answer came. A bounded
// read waits no longer than the line's time-out and the answer timeout.
bool gmodbusRead(XCDriverConnection* line, XCModBusTransaction& t, int station, bool numeric, int first,
                 int count, int function, bool bounded = false) {
    // A missing line or a request that cannot be built returns false with nothing sent. Callers
    // that need to tell silence from a refusal look at the transaction's status afterwards, which
    // is why the transaction is theirs and not a local here.
    if (!line)
        return false;
    const bool built = numeric ? t.buildReadRegisters(station, first, count, function)
                               : t.buildReadBits(station, first, count, function);
    if (!built)
        return false;
    t.setBoundedWait(bounded);
    line->execute(&t, true);
    // Registers come as two bytes each, bits packed eight to a byte and rounded up: 10 registers
    // must bring 20 bytes, 10 bits must bring (10 + 7) / 8 = 2.
    return answerCarries(t, numeric ? 2 * count : (count + 7) / 8);
}

// The probe read of a variable (a group variable reads its whole group),
// with a bounded wait: the device has not answered yet.
bool gmodbusProbeRead(XCDriverConnection* line, XCModBusTransaction& t, int station,
                      XCVSVariableModBus* variable, int function) {
    XCVSVariableModBusNumeric* numeric = asNumeric(variable);
    if (numeric && isGrouped(variable))
        return gmodbusRead(line, t, station, true, numeric->getGroupAddress(),
                           numeric->getGroupRegisterCount(), function, true);
    return gmodbusRead(line, t, station, variable->isNumeric(), variable->getAddress(), spanOf(variable),
                       function, true);
}

// Whether anything came back for the transaction (an exception or a bad
// answer included): silence ends in a time-out or a line error.
bool gmodbusAnswered(const XCModBusTransaction& t) {
    // PENDING and NONE count as silence as well, so a transaction that never reached an answer is
    // not taken for a device that replied.
    const int status = t.getStatus();
    return status != XCDeviceTransaction::TIMEOUT && status != XCDeviceTransaction::ERROR &&
           status != XCDeviceTransaction::PENDING && status != XCDeviceTransaction::NONE;
}

void gmodbusToUtf8(XCString& out, const XCWString& in) {
    wideToUtf8(out, in);
}

// "<text><textStr>...</textStr></text>" with the user's text escaped, so
// that no text of the configuration can change the description's form.
XCString gmodbusTextElement(const XCWString& text) {
    XCString utf8;
    gmodbusToUtf8(utf8, text);
    XCString escaped;
    escapeXmlUtf8(escaped, utf8);
    XCString out("<text><textStr>");
    out.append(escaped);
    out.append("</textStr></text>");
    return out;
}

XCString gmodbusEscapedUtf8(const XCWString& text) {
    XCString utf8;
    gmodbusToUtf8(utf8, text);
    XCString escaped;
    escapeXmlUtf8(escaped, utf8);
    return escaped;
}

void logRefusedVariable(const XCWString& device, const XCWString& variable, const wchar_t* reason) {
    // The configured names are passed as arguments and not as the format, so a percent sign in
    // them is printed as it stands.
    logMessage(LogErr, L"Device '%ls': variable '%ls' refused: %ls", device.data(), variable.data(), reason);
}

} // namespace

// ================================================================ blocks

XCDriverDeviceGMODBUS::CModbusBlock::~CModbusBlock() = default;

// The first variable speaks for the whole block, because findInsertPosition() admits only
// variables with the same function code. A function still undecided (-1), or one that does not fit
// the block's kind, falls back to 1 for bits and 3 for registers, so a block built before the
// device has answered still has a valid request.
int XCDriverDeviceGMODBUS::CModbusBlock::readFunction() const {
    if (variables.empty())
        return numeric == 0 ? 1 : 3;
    const int function = variables.front()->getReadFunctionCode();
    if (numeric == 0)
        return function == 1 || function == 2 ? function : 1;
    return function == 3 || function == 4 ? function : 3;
}

// Returns the index at which the variable can join, or -1 when it must go elsewhere. An ungrouped
// block has to stay gapless, since it is read as one run from its first address; a grouped block
// may have gaps, since its range is that of the group. An empty block accepts any variable and
// takes its kind from it in insertVariable().
int XCDriverDeviceGMODBUS::CModbusBlock::findInsertPosition(XCVSVariableModBus* variable, int from) const {
    if (!variable)
        return -1;
    if (variables.empty())
        return 0;
    if (full)
        return -1;
    const int kind = variable->isNumeric() ? 1 : 0;
    if (kind != numeric || variable->getReadFunctionCode() != variables.front()->getReadFunctionCode())
        return -1;
    const bool grouped = isGrouped(variable);
    if (grouped != group)
        return -1;
    // Same group means same start and same length. Two groups that start together but differ in
    // length would need different requests, so they stay in separate blocks.
    if (group) {
        XCVSVariableModBusNumeric* mine = asNumeric(variables.front());
        XCVSVariableModBusNumeric* theirs = asNumeric(variable);
        if (mine->getGroupAddress() != theirs->getGroupAddress() ||
            mine->getGroupRegisterCount() != theirs->getGroupRegisterCount())
            return -1;
    }
    const int32_t start = variable->getAddress();
    const int32_t end = start + spanOf(variable); // one past the last register
    // Overlaps are looked for over the whole block before any neighbour is
    // taken, so two variables never share a register within one block.
    for (XCVSVariableModBus* other : variables) {
        // Half-open ranges: [100, 102) and [102, 103) touch but do not overlap, as 102 < 102 is
        // false. A variable with the same code is rejected too, so none enters a block twice.
        const int32_t otherStart = other->getAddress();
        const int32_t otherEnd = otherStart + spanOf(other);
        if (other->getCode() == variable->getCode() || (start < otherEnd && otherStart < end))
            return -1;
    }
    for (int i = std::max(from, 0), n = static_cast<int>(variables.size()); i < n; ++i) {
        const int32_t otherStart = variables[i]->getAddress();
        const int32_t otherEnd = otherStart + spanOf(variables[i]);
        // With one variable at 100 taking two registers, a new one at 102 matches its end and goes
        // to index 1, while a one-register variable at 99 ends at 100 and goes to index 0. Either
        // way the list stays in address order, which insertVariable() relies on when it takes the
        // first address from the front.
        if (start == otherEnd)
            return i + 1;
        if (end == otherStart)
            return i;
        if (group && otherStart >= end)
            return i;
    }
    // In a group, a variable that lies after all the others is appended even if it touches none of
    // them. Outside a group a variable without a neighbour would leave a gap, so it is refused.
    return group ? static_cast<int>(variables.size()) : -1;
}

// Expects a position that findInsertPosition() gave for this same variable, or 0 for an empty
// block. Nothing is checked again here apart from null and a negative position. The block does not
// own the variable.
void XCDriverDeviceGMODBUS::CModbusBlock::insertVariable(XCVSVariableModBus* variable, int position,
                                                         int maxRegisters) {
    if (!variable || position < 0)
        return;
    if (position >= static_cast<int>(variables.size()))
        variables.push_back(variable);
    else
        variables.insert(variables.begin() + position, variable);
    // A group fixes the block's range from the start, so its count is assigned and not summed:
    // variables at 203 and 207 of a ten-register group at 200 leave the range at 200 to 209.
    // Without a group the range grows with each variable, and the first address is taken again in
    // case the new one went to the front.
    if (XCVSVariableModBusNumeric* numericVariable = isGrouped(variable) ? asNumeric(variable) : nullptr) {
        firstRegister = numericVariable->getGroupAddress();
        registerCount = numericVariable->getGroupRegisterCount();
        group = true;
    } else {
        firstRegister = variables.front()->getAddress();
        registerCount += spanOf(variable);
    }
    numeric = variable->isNumeric() ? 1 : 0;
    // The count is compared after the variable is in, so maxRegisters is the point where a block
    // stops accepting variables. A group that is as long as the limit is full after its first
    // variable, and further variables of that group then get a block of their own.
    if (registerCount >= maxRegisters)
        full = true;
}

// Writes the forced values of a group by reading the whole group, replacing the bytes of the
// forced variables and writing all of it back in one request, so that registers without a forced
// value keep what the device holds. Returns true when there is nothing to write. On false the
// forced values are kept and the caller can try again.
bool XCDriverDeviceGMODBUS::CModbusBlock::writeGroup(XCDriverConnection* line, int station) {
    if (variables.empty() || registerCount <= 0)
        return true;
    bool forced = false;
    for (XCVSVariableModBus* variable : variables)
        forced = forced || variable->hasForcedValue();
    if (!forced)
        return true;
    XCModBusTransaction read(40, 0);
    // Without a fresh and complete image there is nothing correct to put in the registers around
    // the forced ones, so a failed read ends the write before anything is sent.
    if (!gmodbusRead(line, read, station, true, firstRegister, registerCount, readFunction()))
        return false;
    std::vector<uint8_t> image(static_cast<size_t>(2 * registerCount));
    for (int32_t i = 0; i < registerCount; ++i) {
        // The image is in bus order, high byte first: a register holding 0x1234 becomes 0x12,
        // 0x34.
        const int word = read.getRegister(firstRegister + i);
        image[2 * i] = static_cast<uint8_t>(word >> 8);
        image[2 * i + 1] = static_cast<uint8_t>(word & 0xFF);
    }
    for (XCVSVariableModBus* variable : variables) {
        XCVSVariableModBusNumeric* numericVariable = asNumeric(variable);
        if (!numericVariable || !variable->hasForcedValue())
            continue;
        // Eight bytes are enough because makeVariable() allows a numeric variable at most four
        // registers.
        uint8_t bytes[8];
        const int32_t length = numericVariable->encodeForcedValue(bytes);
        // Byte offset into the image, two per register: a variable at 203 in a group starting at
        // 200 goes to offset 6. The check below keeps the copy inside the image, and a single
        // value that does not fit stops the whole write.
        const int32_t offset = 2 * (variable->getAddress() - firstRegister);
        if (length <= 0 || offset < 0 || offset + length > 2 * registerCount)
            return false;
        std::memcpy(image.data() + offset, bytes, static_cast<size_t>(length));
    }
    XCModBusTransaction write(40, 0);
    if (!line || !write.buildWriteRegisters(station, firstRegister, registerCount, image.data(), 16))
        return false;
    line->execute(&write, true);
    if (write.getStatus() != XCDeviceTransaction::OK)
        return false;
    // Cleared only once the device has confirmed the write, so a value is not lost to a time-out.
    for (XCVSVariableModBus* variable : variables)
        variable->clearForcedValue();
    return true;
}

// ================================================================ driver

XCDriverDeviceGMODBUS::XCDriverDeviceGMODBUS(int variant)
    : XCDriverDevice(new XCDriverVarsDeviceGMODBUS()), fromTool(variant == 1), littleEndianData(false),
      swapRegisterBytes(false), maxRegisters(kMaxBlockRegisters), detectedReadFunction(4), probeStart(0) {
    // The same period is written into the virtual file's layout by createVirtualFile().
    setStorePeriod(XCTimeSpan(0, 0, 0, 900, 0, 0));
}

XCDriverDeviceGMODBUS::~XCDriverDeviceGMODBUS() = default;

const wchar_t* XCDriverDeviceGMODBUS::getType() const {
    return fromTool ? kGmodbusFromToolType : kGmodbusType;
}

XCWString XCDriverDeviceGMODBUS::getTypeWithOrigin() const {
    if (createdFrom.isEmpty())
        return XCWString();
    XCWString out(getType());
    out.append(L"_");
    out.append(createdFrom);
    return out;
}

// Uses the tool type whichever type the device itself has, so this key can differ from
// getTypeWithOrigin() for the same origin. Both are empty when no origin is known.
XCWString XCDriverDeviceGMODBUS::getModelImageKey() const {
    if (createdFrom.isEmpty())
        return XCWString();
    XCWString out(kGmodbusFromToolType);
    out.append(L"_");
    out.append(createdFrom);
    return out;
}

XCWString XCDriverDeviceGMODBUS::getOriginText() const {
    if (createdFrom.isEmpty())
        return XCWString();
    XCWString out(L"(");
    out.append(getLanguageString(kGmodbusOriginTextId));
    out.append(L" '");
    out.append(createdFrom);
    out.append(L"')");
    return out;
}

// --------------------------------------------------------- configuration

XCVSVariableModBus* XCDriverDeviceGMODBUS::makeVariable(const XmlNode* element, uint32_t code,
                                                        const XCWString& device) {
    // Reads all settings first, then checks them, and creates the object only when nothing can be
    // refused any more, so the early returns have nothing to free. The result belongs to the
    // caller; null means the variable was refused and logged.
    XCWString id, name, description, type, sampleMode, units, wr;
    element->getChildText(id, L"id", L"");
    element->getChildText(name, L"name", L"");
    element->getChildText(description, L"description", L"");
    element->getChildText(type, L"type", L"");
    const bool analog = element->getChildBool(L"analog", false);
    const int registers = element->getChildInt(L"registers", 0);
    const int address = element->getChildInt(L"initAddress", 0);
    const int readFunction = static_cast<int>(element->getChildHex(L"functionCode", 0));
    const int writeFunction = static_cast<int>(element->getChildHex(L"functionWriteCode", 0));
    const int storeCode = element->getChildInt(L"varCode", 0);
    element->getChildText(sampleMode, L"sampleMode", L"");
    element->getChildText(units, L"units", L"");
    const bool ieee754 = element->getChildBool(L"iee754", false);
    int precision = element->getChildInt(L"precision", 0);
    bool isSigned = element->getChildBool(L"sign", false);
    const bool save = element->getChildBool(L"save", false);
    const bool incremental = element->getChildBool(L"incremental", false);
    const bool counter = element->getChildBool(L"isCounter", false);
    const double counterMax = element->getChildDouble(L"counterMaxValue", 0.0);
    const bool mod10k = element->getChildBool(L"mod10K", false);
    const bool grouped = element->getChildBool(L"groupMB", false);
    const int groupAddress = element->getChildInt(L"groupMBAddress", 0);
    const int groupRegisters = element->getChildInt(L"groupMBRegisters", 0);
    int analogType = element->getChildInt(L"analogType", 0);
    const double analogZero = element->getChildDouble(L"analogZero", 0.0);
    const double analogFullScale = element->getChildDouble(L"analogFullScale", 0.0);
    const int analogPrecision = element->getChildInt(L"analogPrecision", 0);
    Domain::GenericModbus::VariableModBusMetaData metadata;
    XCWString text;
    element->getChildText(text, L"metadataFamily", L"");
    metadata.setFamily(text);
    element->getChildText(text, L"metadataPhase", L"");
    metadata.setPhase(text);
    element->getChildText(text, L"metadataType", L"");
    metadata.setType(text);
    metadata.setOrder(element->getChildInt(L"metadataOrder", 1));
    element->getChildText(wr, L"wr", L"");

    const bool binary = type.equals(L"BINARY");
    const bool writeOnly = wr.equals(L"WRITE");
    const bool forceable = writeOnly || wr.equals(L"READ_WRITE");
    // What the bus cannot carry, or what would have the driver read or
    // write outside the registers it names, is refused here once rather
    // than failing at every poll.
    if (id.isEmpty()) {
        logRefusedVariable(device, id, L"no \"id\"");
        return nullptr;
    }
    // Checked before the addresses because span enters those sums. A one-register variable may sit
    // at 65535, while one with two registers there would end at 65536 and is refused.
    const int span = binary ? 1 : registers;
    if (!binary && (registers < 1 || registers > 4)) {
        logRefusedVariable(device, id, L"\"registers\" must be 1 to 4");
        return nullptr;
    }
    if (address < 0 || address + span - 1 > kGmodbusHighestAddress) {
        logRefusedVariable(device, id, L"address outside 0 to 65535");
        return nullptr;
    }
    const bool inGroup = grouped && !binary;
    if (inGroup) {
        // A forceable variable is written by sending its whole group in one request. A Modbus
        // write request has to carry the data along with its header, so it holds fewer registers
        // than a read answer, and the lower limit applies even if only one variable of the group
        // can be forced.
        const int limit = forceable ? kMaxGroupWriteRegisters : kMaxGroupReadRegisters;
        if (groupRegisters < 1 || groupRegisters > limit) {
            logRefusedVariable(device, id,
                               forceable ? L"a group of forceable variables holds 1 to 123 registers"
                                         : L"a group holds 1 to 125 registers");
            return nullptr;
        }
        if (groupAddress < 0 || groupAddress + groupRegisters - 1 > kGmodbusHighestAddress) {
            logRefusedVariable(device, id, L"group address outside 0 to 65535");
            return nullptr;
        }
        // For a group of 10 registers at 100, a two-register variable fits at 108 (110 is not
        // above 110) but not at 109 (111 is). writeGroup() derives its byte offsets from this
        // containment.
        if (address < groupAddress || address + span > groupAddress + groupRegisters) {
            logRefusedVariable(device, id, L"the variable lies outside its group");
            return nullptr;
        }
    }

    int aggregation = aggregationFromName(sampleMode);
    if (aggregation == 0)
        aggregation = kGmodbusAverage;
    const int32_t unit = units.isEmpty() ? 0 : unitCodeFromToken(units);

    XCVSVariableModBus* variable = nullptr;
    if (binary) {
        variable = new XCVSVariableModBusBinary(id.data(), code, nullptr);
        // Read function -1 means undecided: identify() replaces it once the device has answered.
        // An unusable configured code is treated the same way and not refused. For writing, 5 sets
        // one coil and 15 several; anything but 15 becomes 5.
        variable->setAddressing(address, readFunction == 1 || readFunction == 2 ? readFunction : -1,
                                writeFunction == 15 ? 15 : 5);
        variable->createValueInfo(kGmodbusValueTypeByte, aggregation, unit, 0, precision, XCVSFlagSet());
    } else {
        XCVSVariableModBusNumeric* numeric = nullptr;
        if (analog) {
            XCVSVariableModBusAnalog* analogVariable = new XCVSVariableModBusAnalog(id.data(), code, nullptr);
            if (analogType < 0 || analogType > 2)
                analogType = 0;
            analogVariable->configure(analogType, analogZero, analogFullScale, analogPrecision);
            numeric = analogVariable;
        } else {
            numeric = new XCVSVariableModBusNumeric(id.data(), code, nullptr);
        }
        variable = numeric;
        // A floating-point value brings its own sign and scale of digits, so the configured
        // precision and sign are overridden. This has to come before configure() and
        // createValueInfo(), which receive them.
        if (ieee754) {
            precision = 6;
            isSigned = false;
        }
        // A variable outside a group gets -1 and 0 for the group, even if the configuration gives
        // other numbers. The byte-order settings come from the device, so loadConfig() must have
        // read them before it calls this.
        numeric->configure(registers, inGroup ? groupAddress : -1, inGroup ? groupRegisters : 0, isSigned,
                           ieee754, incremental, counter, littleEndianData, swapRegisterBytes, mod10k,
                           inGroup);
        // As for bits, -1 leaves the read function to identify(), here between 3 (holding
        // registers) and 4 (input registers). Any write function other than 6 becomes 16, which
        // can carry several registers.
        numeric->setAddressing(address, readFunction == 3 || readFunction == 4 ? readFunction : -1,
                               writeFunction == 6 ? 6 : 16);
        numeric->createValueInfo(kGmodbusValueTypeDouble, aggregation, unit, 0, precision, XCVSFlagSet());
        const double scale = numeric->getScale();
        // An incremental value may use its full register range: one register gives 65535, two give
        // 4294967295, both times the scale. With four registers a double cannot hold 2^64 - 1, so
        // the result is 2^64. A plain counter uses its configured maximum, or the 32-bit one if
        // that is zero or negative; incremental wins when both are set.
        if (incremental)
            numeric->setMaximum((std::ldexp(1.0, 16 * registers) - 1.0) * scale);
        else if (counter)
            numeric->setMaximum((counterMax > 0.0 ? counterMax : 4294967295.0) * scale);
    }
    variable->setDescription(description.data());
    variable->setUseInfo(gmodbusTextElement(name).data(), XCVSFlagSet(), -500, 500);
    if (save)
        variable->setStoreInfo(kGmodbusStoreType, storeCode);
    // The order of the cases matters: write-only comes first, so such a variable gets neither
    // Scada nor the report flags even when it is to be saved. Without Scada it is left out of the
    // blocks, and a grouped one is written through writeUnreadGroups(). Each list ends with -1.
    if (writeOnly)
        variable->setFlagBits(kGmodbusFlagForced, -1);
    else if (forceable && save)
        variable->setFlagBits(kGmodbusFlagScada, kGmodbusFlagEvents, kGmodbusFlagForced, kGmodbusFlagReport,
                              kGmodbusFlagGstd, -1);
    else if (forceable)
        variable->setFlagBits(kGmodbusFlagScada, kGmodbusFlagEvents, kGmodbusFlagForced, -1);
    else if (save)
        variable->setFlagBits(kGmodbusFlagScada, kGmodbusFlagEvents, kGmodbusFlagReport, kGmodbusFlagGstd,
                              -1);
    else
        variable->setFlagBits(kGmodbusFlagScada, kGmodbusFlagEvents, -1);
    variable->setDisplayFormat(0, ieee754 ? 6 : 3);
    variable->setMetadata(metadata);
    return variable;
}

int XCDriverDeviceGMODBUS::loadConfig(const XmlNode* element) {
    if (!element)
        return 0;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return 0;
        // Must be read before the loop below, since makeVariable() hands both settings to each
        // numeric variable it creates.
        littleEndianData = element->getChildBool(L"littleEndianData", false);
        swapRegisterBytes = element->getChildBool(L"swapRegisterBytes", false);
        if (const XmlNode* metadata = element->findNode(L"metadata")) {
            // Only entries that are present overwrite a member, so a configuration without them
            // leaves the earlier origin and icons in place.
            for (auto entry :
                 {std::make_pair(L"createdFrom", &createdFrom), std::make_pair(L"icon16", &icon16),
                  std::make_pair(L"icon50", &icon50), std::make_pair(L"icon100", &icon100)})
                if (metadata->findNode(entry.first))
                    metadata->getChildText(*entry.second, entry.first, L"");
        }
        // The blocks point at the variables that clearVariables() is about to remove, so they have
        // to go first. They stay empty until identify() builds them again.
        blocks.clear();
        pollStepIndex = 0;
        clearVariables();
        variables->createVariables();
        // The device's name as configured, for the refusal messages.
        XCWString deviceName;
        element->getChildText(deviceName, L"name", L"");
        uint32_t code = 0;
        if (const XmlNode* list = element->findNode(L"variables")) {
            for (auto child = list->childrenBegin(); child != list->childrenEnd(); ++child) {
                if (!(*child)->getName().equals(L"variable"))
                    continue;
                XCVSVariableModBus* variable = makeVariable(*child, code, deviceName);
                if (!variable)
                    continue;
                // The code advances only for an accepted variable, so refused entries leave no
                // gaps: if the second of three is refused, the others get 0 and 1. A variable that
                // the collection does not accept still belongs to this function and is deleted
                // here.
                if (variables->insertVariable(variable))
                    ++code;
                else
                    delete variable;
            }
        }
        // Kept between 1 and kMaxBlockRegisters; a configured 0 becomes 1, which puts each
        // ungrouped variable in a block of its own.
        maxRegisters = std::min(std::max(element->getChildInt(L"maxRegisters", kMaxBlockRegisters), 1),
                                kMaxBlockRegisters);
    }
    return XCDriverDevice::loadConfig(element);
}

int XCDriverDeviceGMODBUS::start() {
    XCDriverDevice::start();
    errorCount = 0;
    // The device's selection is the union of the flags of its variables. needsStoreTick() looks
    // only at this union, so flags changed after start() have no effect there.
    XCVSFlagSet flags;
    {
        CSyncLock lock(&driverMutex);
        if (lockOrReport(lock, L"variable")) {
            for (auto it = variablesByCodeBegin(); it != variablesByCodeEnd(); ++it) {
                uint64_t bits = 0;
                if (it->second && it->second->getFlags(bits))
                    flags |= XCVSFlagSet(bits);
            }
            detectedReadFunction = 4;
        }
    }
    setSelectionFlags(flags);
    storeEnabled = true;
    setStatus(STATUS_NOINIT);
    return 1;
}

// ------------------------------------------------------ blocks and probes

std::vector<XCVSVariableModBus*> XCDriverDeviceGMODBUS::modbusVariablesByAddress() const {
    // Takes no lock, because its callers here already hold driverMutex. The kind test guards the
    // cast. The list is a snapshot of plain pointers and is valid only while that lock is held.
    std::vector<XCVSVariableModBus*> list;
    for (auto it = variables->begin(); it != variables->end(); ++it)
        if (it->second && it->second->getKind() == 2)
            list.push_back(static_cast<XCVSVariableModBus*>(it->second));
    // Ascending order lets buildBlocks() grow a block by adding at its end. The stable sort keeps
    // variables with equal addresses in the collection's order, so the same configuration gives
    // the same blocks.
    std::stable_sort(list.begin(), list.end(), [](const XCVSVariableModBus* a, const XCVSVariableModBus* b) {
        return a->getAddress() < b->getAddress();
    });
    return list;
}

// Puts each readable variable in the first block that takes it, or in a new one. With the same
// function throughout, two registers at 10, one at 12 and one at 20 give a block of three
// registers from 10 and another for 20. A second variable at 10 would overlap and start its own
// block. Read functions should be settled before this runs, because they decide which variables
// may share a block.
void XCDriverDeviceGMODBUS::buildBlocks(int maxRegisterCount) {
    blocks.clear();
    for (XCVSVariableModBus* variable : modbusVariablesByAddress()) {
        if (!isReadable(variable))
            continue;
        bool placed = false;
        for (std::unique_ptr<CModbusBlock>& block : blocks) {
            const int position = block->findInsertPosition(variable, 0);
            if (position >= 0) {
                block->insertVariable(variable, position, maxRegisterCount);
                placed = true;
                break;
            }
        }
        if (!placed) {
            blocks.emplace_back(new CModbusBlock());
            blocks.back()->insertVariable(variable, 0, maxRegisterCount);
        }
    }
}

// Returns 1 and leaves the working function in detectedReadFunction, or returns 0 with that member
// back at 4. The variable itself is not changed; identify() does that.
int XCDriverDeviceGMODBUS::probeReadFunction(XCDriverConnection* line, XCVSVariableModBus* variable) {
    if (!variable)
        return 0;
    const int own = variable->getReadFunctionCode();
    const bool numeric = variable->isNumeric();
    // An undecided register variable is asked with 4 and then 3, an undecided bit variable with 1
    // and then 2. A configured function is tried in place of the first.
    const int first = own >= 1 ? own : (numeric ? 4 : 1);
    const int second = numeric ? 3 : 2;
    // A device that answered neither costs its line one bounded wait per
    // try, not two: the try ends at the first silence and the next try
    // starts with the other function, so both are still asked in turn.
    const int functions[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        // If function 4 meets silence, probeStart becomes 1 and the try ends, so the next one
        // begins with 3; silence there sets it back to 0. An exception answer is no silence: the
        // loop goes on to the other function within the same try.
        const int at = (k + probeStart) % 2;
        XCModBusTransaction t(40, 0);
        if (gmodbusProbeRead(line, t, stationNumber, variable, functions[at])) {
            detectedReadFunction = functions[at];
            probeStart = 0;
            return 1;
        }
        if (!gmodbusAnswered(t)) {
            probeStart = 1 - at;
            break;
        }
    }
    // Nobody answered: the device is not identified, whatever its kind.
    detectedReadFunction = 4;
    return 0;
}

// Prefers a variable whose function is not fixed to 1 or 2, and falls back to the first fixed bit
// variable. Write-only variables are passed over because reading them proves nothing.
int XCDriverDeviceGMODBUS::probeFirstReadable(XCDriverConnection* line,
                                              const std::vector<XCVSVariableModBus*>& list) {
    XCVSVariableModBus* bitCandidate = nullptr;
    for (XCVSVariableModBus* variable : list) {
        if (isWriteOnly(variable))
            continue;
        const int function = variable->getReadFunctionCode();
        if (function != 1 && function != 2)
            return probeReadFunction(line, variable);
        if (!bitCandidate)
            bitCandidate = variable;
    }
    if (bitCandidate)
        return probeReadFunction(line, bitCandidate);
    // With only write-only variables there is nothing to ask, so the device counts as present
    // without any traffic. With no variables at all it does not.
    return list.empty() ? 0 : 1;
}

// Holds driverMutex across the probe reads, so variables and blocks cannot change under it. With
// presenceOnly it just asks whether the device answers and leaves the variables' functions and the
// blocks alone.
bool XCDriverDeviceGMODBUS::identify(XCDriverConnection* line, bool presenceOnly) {
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return false;
    detectedReadFunction = 4;
    const std::vector<XCVSVariableModBus*> list = modbusVariablesByAddress();
    if (presenceOnly)
        return probeFirstReadable(line, list) == 1;
    // Undecided registers are probed before undecided bits, because one answer has to settle the
    // function for all of them. A bit variable is used only when no readable register variable is
    // open.
    XCVSVariableModBus* probe = nullptr;
    for (XCVSVariableModBus* variable : list)
        if (isReadable(variable) && variable->isNumeric() && variable->getReadFunctionCode() < 0) {
            probe = variable;
            break;
        }
    if (!probe)
        for (XCVSVariableModBus* variable : list)
            if (isReadable(variable) && !variable->isNumeric() && variable->getReadFunctionCode() < 0) {
                probe = variable;
                break;
            }
    int result = 0;
    if (!probe) {
        result = probeFirstReadable(line, list);
    } else {
        result = probeReadFunction(line, probe);
        // Only an answer fixes the open functions: a device that was off
        // is asked again at the next identification.
        if (result == 1)
            for (XCVSVariableModBus* variable : list) {
                if (!isReadable(variable) || variable->getReadFunctionCode() >= 0)
                    continue;
                // If the probe found 3, the open registers get 3, and the open bits get 1 since 3
                // cannot read bits. If a bit variable was probed and answered to 2, the open bits
                // get 2, and no open registers are left by then.
                int function = detectedReadFunction;
                if (!variable->isNumeric() && function != 1 && function != 2)
                    function = 1;
                variable->setAddressing(variable->getAddress(), function, variable->getWriteFunctionCode());
            }
    }
    // Built after the functions are set and also when the probe failed, so that polling has blocks
    // to work with. Polling starts again at the first block.
    buildBlocks(maxRegisters);
    pollStepIndex = 0;
    return result == 1;
}

// ---------------------------------------------------------------- polling

XCDriverDevice::PollTransactionResult XCDriverDeviceGMODBUS::pollTransaction(XCDriverConnection* line) {
    // Writing comes before reading, so a block read in the same call can already show the new
    // value. A failed write does not stop the read; the values stay pending for the next call.
    if (isWritePending())
        writePendingValues(line);
    XCModBusTransaction t(40, 0);
    CModbusBlock* block = nullptr;
    bool numeric = true;
    int first = 0, count = 0, function = 3;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return PollFailed;
        if (blocks.empty())
            return PollCycleDone;
        // An index outside the blocks costs one call without traffic; the next call reads the
        // first block.
        if (pollStepIndex < 0 || pollStepIndex >= static_cast<int32_t>(blocks.size())) {
            pollStepIndex = 0;
            return PollContinue;
        }
        // What the request needs is copied under the lock, which is then released for the bus
        // read, so other users of the variables do not wait for the device. The pointer is kept
        // only to be compared afterwards. On a failed read the index stays put, and the next call
        // asks for the same block again.
        block = blocks[pollStepIndex].get();
        numeric = block->numeric != 0;
        first = block->firstRegister;
        count = block->registerCount;
        function = block->readFunction();
    }
    // After a read that went unanswered the wait is bounded until the
    // device answers again, so that a device gone silent does not hold
    // its line for the long Modbus/TCP wait every turn.
    if (!gmodbusRead(line, t, stationNumber, numeric, first, count, function, errorCount > 0))
        return PollFailed;
    bool cycleDone = false;
    {
        CSyncLock lock(&driverMutex);
        if (!lockOrReport(lock, L"variable"))
            return PollFailed;
        // The blocks may have been rebuilt meanwhile: only the block read
        // takes the answer.
        if (pollStepIndex < static_cast<int32_t>(blocks.size()) && blocks[pollStepIndex].get() == block) {
            for (XCVSVariableModBus* variable : block->variables)
                variable->readFromTransaction(t);
            ++pollStepIndex;
        }
        if (pollStepIndex >= static_cast<int32_t>(blocks.size())) {
            pollStepIndex = 0;
            newData = true;
            cycleDone = true;
        }
    }
    if (!cycleDone)
        return PollContinue;
    // The status of an answered cycle is set by the caller (pollStep).
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return PollCycleDone;
}

// Writes forced group values whose variables are in no block, such as write-only ones, which
// buildBlocks() leaves out. Expects the caller to hold driverMutex.
bool XCDriverDeviceGMODBUS::writeUnreadGroups(XCDriverConnection* line) {
    std::vector<XCVSVariableModBus*> pending;
    for (XCVSVariableModBus* variable : modbusVariablesByAddress()) {
        if (!isGrouped(variable) || !variable->hasForcedValue())
            continue;
        bool held = false;
        for (const std::unique_ptr<CModbusBlock>& block : blocks)
            held = held || std::find(block->variables.begin(), block->variables.end(), variable) !=
                               block->variables.end();
        if (!held)
            pending.push_back(variable);
    }
    bool ok = true;
    // Each round takes the first variable, gathers those that can share its group write and leaves
    // the rest for the next round. With A and C in one group and B in another, the first round
    // writes A and C together and the second writes B. The first variable always leaves the list,
    // so the loop ends.
    while (!pending.empty()) {
        CModbusBlock block;
        // One more than the longest group allowed, so the temporary block never counts as full and
        // can take every fitting variable of its group into one write.
        block.insertVariable(pending.front(), 0, kMaxGroupReadRegisters + 1);
        std::vector<XCVSVariableModBus*> rest;
        for (size_t i = 1; i < pending.size(); ++i) {
            const int position = block.findInsertPosition(pending[i], 0);
            if (position >= 0)
                block.insertVariable(pending[i], position, kMaxGroupReadRegisters + 1);
            else
                rest.push_back(pending[i]);
        }
        // writeGroup() stands on the left of && so that it runs even after an earlier group has
        // failed.
        ok = block.writeGroup(line, stationNumber) && ok;
        pending.swap(rest);
    }
    return ok;
}

// Sends forced values in three steps: ungrouped variables one by one, then the grouped blocks,
// then groups outside the blocks. A failure in one does not hold back the others. Returns 1 only
// if nothing is left to retry. The lock is held during the bus traffic, so no forced value can
// change between being sent and being cleared.
int XCDriverDeviceGMODBUS::writePendingValues(XCDriverConnection* line) {
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return 0;
    bool ok = true;
    for (XCVSVariableModBus* variable : modbusVariablesByAddress()) {
        if (isGrouped(variable) || !variable->hasForcedValue())
            continue;
        // PENDING means the request was built and waits to be sent. Anything else would fail the
        // same way each time, so the value is dropped and does not count as a failure; otherwise
        // the pending mark would never go away.
        XCModBusTransaction t(40, 0);
        if (!variable->writeToTransaction(stationNumber, t) ||
            t.getStatus() != XCDeviceTransaction::PENDING) {
            // Nothing that can be sent: the value is dropped.
            XCWString device = getName();
            logMessage(LogErr, L"Device '%ls': forced value of '%ls' cannot be written (dropped)",
                       device.data(), variable->getName().data());
            variable->clearForcedValue();
            continue;
        }
        // Without a line the value is kept and the result is a failure, so it is sent once a line
        // is there.
        if (!line) {
            ok = false;
            continue;
        }
        line->execute(&t, true);
        if (t.getStatus() == XCDeviceTransaction::OK)
            variable->clearForcedValue();
        else
            ok = false;
    }
    for (const std::unique_ptr<CModbusBlock>& block : blocks)
        if (block->group && !block->writeGroup(line, stationNumber))
            ok = false;
    if (!writeUnreadGroups(line))
        ok = false;
    // The mark is shared by all forced values and goes only when every step succeeded. Otherwise
    // the next poll comes back here, where values already confirmed are skipped because they were
    // cleared one by one.
    if (ok)
        setPendingWrites(false);
    return ok ? 1 : 0;
}

// ----------------------------------------------------------------- store

void XCDriverDeviceGMODBUS::onStoreTick(const XCDateTime& time) {
    if (needsStoreTick())
        storeIfDue(time);
}

bool XCDriverDeviceGMODBUS::needsStoreTick() const {
    // Only a device that reports or keeps an STD file stores.
    const XCVSFlagSet flags = getSelectionFlags();
    return flags.test(kGmodbusFlagReport) || flags.test(kGmodbusFlagGstd);
}

void XCDriverDeviceGMODBUS::writeStdRecord(const XCDateTime& time) {
    // An empty snapshot means nothing has been stored yet, so no record is written.
    if (storeSnapshot.empty())
        return;
    writeVirtualRecord(time);
}

bool XCDriverDeviceGMODBUS::createVirtualFile(const XCWString& path) {
    VirtualFileLayout layout(XCWString(L"1.0"));
    // The layout takes the store period in whole seconds first, then the device's name; a device
    // without a name gets no name entry at all.
    layout.addVariable(static_cast<int32_t>(storePeriod().getTotalSeconds()));
    const XCWString name = getName();
    if (!name.isEmpty())
        layout.addNamedVariable(name);
    return writeVirtualFile(path, layout);
}

// ------------------------------------------------------------ descriptions

void XCDriverDeviceGMODBUS::applyUnits(const XmlNode* units) {
    // Sets how many decimals each variable shows: from its entry in the units list if there is
    // one, otherwise 6 for floating point and 3 for the rest. A null list is allowed and gives
    // every variable the default.
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"variable"))
        return;
    for (XCVSVariableModBus* variable : modbusVariablesByAddress()) {
        const XCWString& name = variable->getName();
        const XmlNode* entry = nullptr;
        // A name that would end the path's qualification cannot be looked up.
        if (units && !std::wcschr(name.data(), L'?') && !std::wcschr(name.data(), L'/')) {
            // The name is placed between "name=" and a closing question mark, so a name T1 is
            // looked up as unit?name=T1?.
            XCWString path(L"unit?name=");
            path.append(name);
            path.append(L"?");
            entry = units->findNode(path.data());
        }
        if (entry) {
            variable->setDisplayFormat(0, entry->getChildInt(L"decimals", 500));
            continue;
        }
        if (variable->isNumeric()) {
            XCVSVariableModBusNumeric* numeric = asNumeric(variable);
            variable->setDisplayFormat(500,
                                       numeric->hasFormat(XCVSVariableModBusNumeric::FORMAT_IEEE754) ? 6 : 3);
        } else {
            variable->setDisplayFormat(0, 3);
        }
    }
}

// Lets the base class write the description and then adds the origin to the finished text. For
// origin X1 the type of a tool device gains "_X1", and the type description ends with the label
// and 'X1' in brackets. Without an origin the base text is left as it is.
void XCDriverDeviceGMODBUS::writeDescriptionXml(XCString& out) {
    XCDriverDevice::writeDescriptionXml(out);
    if (createdFrom.isEmpty())
        return;
    // Escaped before it is inserted, because the text around it is already finished XML and gets
    // no further escaping.
    const XCString origin = gmodbusEscapedUtf8(createdFrom);
    const std::string text(out.data(), static_cast<size_t>(out.length()));
    std::string result = text;
    if (fromTool) {
        // The token stops before the closing tag, so the suffix lands inside the type element. If
        // the token is not found, the type stays as written.
        const std::string token = "<type>GMODBUSfromVANTREL";
        const size_t at = result.find(token);
        if (at != std::string::npos)
            result.insert(at + token.size(), std::string("_") + origin.data());
    }
    // Looked up only after the first insertion, which would have shifted a position found earlier.
    const size_t end = result.find("</typeDescription>");
    if (end != std::string::npos) {
        XCString label;
        gmodbusToUtf8(label, getLanguageString(kGmodbusOriginTextId));
        XCString escapedLabel;
        escapeXmlUtf8(escapedLabel, label);
        result.insert(end, std::string(" (") + escapedLabel.data() + " '" + origin.data() + "')");
    }
    out.assign(result.c_str());
}
