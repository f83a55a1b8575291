#include "drivers/framework/XCDriverDevice.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "drivers/framework/DeviceTypeProperties.h"
#include "drivers/framework/StationNumberChange.h"
#include "drivers/framework/XCDriverConnection.h"
#include "foundation/sys/SerialSpeeds.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/XCSafeFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "platform/XCClock.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/VariableNames.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

const int kDefaultSavePeriod = 900;
const int kMinSavePeriod = 10;
const int kMaxSavePeriod = 3600;

// Base-10 integer of a text; 0 for an empty or non-numeric text.
long readDecimal(const XCString& text) {
    return std::strtol(text.data(), nullptr, 10);
}

void putBigEndian(uint8_t* out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

// The registers' content for value / scale: rounded to the nearest integer
// and held to what `count` registers can carry, signed or unsigned. False
// for a scale of 0 and for a result that is not a number or out of range.
bool encodeScaledInteger(double value, double scale, int count, uint8_t* out, int& registers) {
    if (scale == 0.0)
        return false;
    const double scaled = std::round(value / scale);
    if (!std::isfinite(scaled))
        return false;
    registers = count == 4 ? 4 : count == 2 ? 2 : 1;
    const int bits = registers * 16;
    if (bits == 64) {
        // Every double below 2^63 fits a signed 64-bit register set; the
        // unsigned half above it is left out, as a double cannot tell it
        // from its neighbours.
        if (scaled < -9223372036854775808.0 || scaled >= 9223372036854775808.0)
            return false;
        putBigEndian(out, static_cast<uint64_t>(static_cast<int64_t>(scaled)), 8);
        return true;
    }
    const double lowest = -std::ldexp(1.0, bits - 1);
    const double highest = std::ldexp(1.0, bits) - 1.0;
    if (scaled < lowest || scaled > highest)
        return false;
    putBigEndian(out, static_cast<uint64_t>(static_cast<int64_t>(scaled)), registers * 2);
    return true;
}

// value / scale as a big-endian IEEE single; false for a scale of 0 and a
// result a single cannot hold.
bool encodeScaledFloat(double value, double scale, uint8_t* out) {
    if (scale == 0.0)
        return false;
    const double scaled = value / scale;
    if (!std::isfinite(scaled) || std::fabs(scaled) > FLT_MAX)
        return false;
    return XCModBusTransaction::encodeFloat(out, scaled) != 0;
}

void logRefused(const XCDriver* driver, const XCVSVariable* variable) {
    XCWString name = driver->getName();
    logMessage(LogErr, L"Driver '%ls': forced value of '%ls' does not fit its registers (not written)",
               name.data(), variable->getName().data());
}

} // namespace

XCDriverDevice::XCDriverDevice(XCDriverVars* variables)
    : XCDriver(variables, KIND_ORDINARY), stationNumber(0), errorCount(0), maxErrors(2), storeEnabled(false),
      identifyFirst(true), pollStepIndex(0), newData(false), modelState(0) {
    setStorePeriod(XCTimeSpan());
}

XCDriverDevice::~XCDriverDevice() {}

// ----------------------------------------------------------- configuration

int XCDriverDevice::loadConfig(const XmlNode* element) {
    if (!XCDriver::loadConfig(element))
        return 0;
    XCString text;
    element->getChildTextUtf8(text, L"stNum", "");
    stationNumber = static_cast<int32_t>(readDecimal(text));
    XCWString discriminator;
    element->getChildText(discriminator, L"discriminator", L"");
    setDiscriminator(discriminator.data());
    element->getChildTextUtf8(text, L"savePeriod", "900");
    long seconds = readDecimal(text);
    if (seconds < kMinSavePeriod)
        seconds = kMinSavePeriod;
    if (seconds > kMaxSavePeriod)
        seconds = kMaxSavePeriod;
    setStorePeriod(XCTimeSpan(0, 0, 0, static_cast<int32_t>(seconds), 0, 0));
    return getName().isEmpty() ? 0 : 1;
}

int XCDriverDevice::saveConfig(XmlNode* element) const {
    if (!XCDriver::saveConfig(element))
        return 0;
    element->setChildInt(L"stNum", stationNumber);
    element->setChildInt(L"savePeriod", storePeriod().getTotalSeconds());
    if (defaultDiscriminator.isEmpty())
        element->removeChildren(L"discriminator");
    else
        element->setChildText(L"discriminator", defaultDiscriminator);
    return 1;
}

bool XCDriverDevice::matchesConfig(const XmlNode* element, bool compareType) const {
    if (!XCDriver::matchesConfig(element, compareType) || !element)
        return false;
    XCString text;
    element->getChildTextUtf8(text, L"stNum", "");
    return readDecimal(text) == stationNumber;
}

void XCDriverDevice::setDiscriminator(const wchar_t* text) {
    defaultDiscriminator.assign(text);
}

void XCDriverDevice::setSavePeriod(const XCTimeSpan& period) {
    setStorePeriod(period);
}

// ----------------------------------------------------------- descriptions

void XCDriverDevice::writeDescriptionXml(XCString& out) {
    XCDriver::writeDescriptionXml(out);
    XCString utf8;
    wideToUtf8(utf8, defaultDiscriminator);
    XCString escaped;
    escapeXmlUtf8(escaped, utf8);
    out.append("<defaultDiscriminator>");
    out.append(escaped);
    out.append("</defaultDiscriminator>");
    if (getMaxErrors() != 2) {
        out.append("<maxErrors>");
        out.append(std::to_string(getMaxErrors()).c_str());
        out.append("</maxErrors>");
    }
}

void XCDriverDevice::writeClientDescription(XmlNode* node, void* context, const uint32_t* flags) {
    if (!node)
        return;
    XCDriver::writeClientDescription(node, context, flags);
    node->setChildText(L"discriminable", L"T");
    const wchar_t* discriminator = getDiscriminator();
    if (discriminator && *discriminator)
        node->setChildText(L"defaultDiscriminator", discriminator);
}

void XCDriverDevice::writeDirectEventVariable(XmlNode* node, const uint32_t* flags) {
    if (node == nullptr || flags == nullptr || (flags[0] & (1u << 12)) == 0 || !getSelectionFlags().test(12))
        return;
    XCWString name;
    joinDotted(getName(), XCWString(L"TEVE"), name);
    node->addChild(L"directVars")->setChildText(L"TEVE", name);
    node->addChild(L"directVarsFlags")->setChildText(L"TEVE", L"T");
}

// -------------------------------------------------------------- life cycle

int XCDriverDevice::start() {
    const XCTimeSpan period = storePeriod();
    storeEnabled = period.getTotalSeconds() > 0;
    errorCount = 0;
    resetAllVariables();
    pollStepIndex = 0;
    identifyFirst = true;
    newData = false;
    nextStoreTime.setToNowUtc();
    if (storeEnabled) {
        nextStoreTime.truncateToPeriod(period);
        nextStoreTime += period;
    }
    modelState = 0;
    setStatus(STATUS_NOINIT);
    return 1;
}

bool XCDriverDevice::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriver::getVariableInfoByHandle(handle, out))
        return false;
    // A device may set its store period at identification, under the
    // driver mutex.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    out.storePeriodSeconds = storePeriod().getTotalSeconds();
    return true;
}

int XCDriverDevice::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                  XmlDocument* document) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    if (type == 29)
        return searchBaudRate(line, progress, document);
    if (type == 30)
        return changeStationNumber(line, progress, document);
    return REQUEST_UNSUPPORTED;
}

namespace {

XCWString speedText(int textId, int speedCode) {
    XCWString format;
    getLanguageString(textId, format);
    XCWString text =
        XCSafeFormat::format(format, {XCSafeFormat::Param::ofInteger(baudCodeToRate(speedCode))});
    if (text.length() > 511)
        text = XCWString(text.data(), 511);
    return text;
}

} // namespace

int XCDriverDevice::searchBaudRate(XCDriverConnection* line, XCHttpTaskProgress* progress, XmlDocument*) {
    bool enabled[6];
    XCBaudSearchSpeedsScope::current(enabled);
    int order[8];
    buildBaudSearchOrder(enabled, line->getBaudRate(), order);
    if (progress)
        progress->setPercentDone(0);
    int result = REQUEST_NO_ANSWER;
    for (int i = 0; i < 8; ++i) {
        if (progress)
            progress->setPercentDone(i * 12.5);
        if (order[i] == 0 || !isBaudRateSupported(order[i]))
            continue;
        if (progress)
            progress->setDescription(speedText(35093, order[i]).data());
        line->setLineParameters(order[i], 8, 0, 0);
        const int answer = verifyIdentity(line);
        if (answer != REQUEST_NO_ANSWER) {
            result = answer;
            break;
        }
    }
    line->close();
    XCClock::sleepMs(100);
    line->open();
    return result;
}

int XCDriverDevice::changeStationNumber(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                        XmlDocument* document) {
    if (!supportsStationNumberChange(getType()))
        return REQUEST_NO_ANSWER;
    XCWString text;
    if (document && document->getRoot()) {
        const XmlNode* number = document->getRoot()->findNode(L"newStnum");
        if (number)
            text = number->getText();
    }
    // Only a whole decimal number is a station number.
    wchar_t* end = nullptr;
    const long newStation = text.length() > 0 ? std::wcstol(text.data(), &end, 10) : 0;
    if (text.length() == 0 || end == nullptr || *end != 0)
        return REQUEST_NO_ANSWER;
    const XCWString type(getType());
    if (newStation < getMinStationNumber(type) || newStation > getMaxStationNumber(type))
        return REQUEST_NO_ANSWER;
    if (progress)
        progress->setPercentDone(0);
    static const int kSpeeds[8] = {13, 14, 12, 11, 9, 15, 4097, 4098};
    int result = REQUEST_NO_ANSWER;
    for (int i = 0; i < 8 && result != REQUEST_DONE; ++i) {
        if (progress)
            progress->setPercentDone(i * 12.5);
        if (!isBaudRateSupported(kSpeeds[i]))
            continue;
        if (progress)
            progress->setDescription(speedText(35349, kSpeeds[i]).data());
        line->setLineParameters(kSpeeds[i], 8, 0, 0);
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (setDeviceBaudRate(line, static_cast<int>(newStation), 0) != 0) {
                result = REQUEST_DONE;
                break;
            }
        }
    }
    line->close();
    XCClock::sleepMs(100);
    line->open();
    return result;
}

int XCDriverDevice::assignStationFromSerial(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                            XmlDocument* document, const int* speeds, int speedCount,
                                            int highWordTag) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    XCWString text;
    if (root)
        root->getChildText(text, L"serial", L"");
    const unsigned long serial = text.length() > 0 ? std::wcstoul(text.data(), nullptr, 10) : 0;
    if (root)
        root->getChildText(text, L"newStnum", L"");
    const long newStation = text.length() > 0 ? std::wcstol(text.data(), nullptr, 10) : 0;
    const XCWString type(getType());
    if (line == nullptr || newStation < getMinStationNumber(type) || newStation > getMaxStationNumber(type))
        return REQUEST_NO_ANSWER;
    if (progress)
        progress->setPercentDone(0);
    const int32_t oldStation = stationNumber;
    stationNumber = static_cast<int32_t>(newStation);
    const uint16_t high = highWordTag >= 0
                              ? static_cast<uint16_t>((highWordTag << 8) | ((serial >> 16) & 0xFF))
                              : static_cast<uint16_t>((serial >> 16) & 0xFFFF);
    int result = REQUEST_NO_ANSWER;
    for (int i = 0; i < speedCount && result == REQUEST_NO_ANSWER; ++i) {
        line->setLineParameters(speeds[i], 8, 0, 0);
        const uint16_t last = static_cast<uint16_t>(((newStation & 0xFF) << 8) | (speeds[i] == 14 ? 1 : 0));
        const uint8_t bytes[6] = {static_cast<uint8_t>(high >> 8),   static_cast<uint8_t>(high),
                                  static_cast<uint8_t>(serial >> 8), static_cast<uint8_t>(serial),
                                  static_cast<uint8_t>(last >> 8),   static_cast<uint8_t>(last)};
        XCModBusTransaction broadcast(40, 0);
        if (broadcast.buildWriteRegisters(0, 3000, 3, bytes, 16))
            line->execute(&broadcast, false);
        XCClock::sleepMs(100);
        result = verifyIdentity(line);
        // Progress within 100 however many speeds there are.
        if (result == REQUEST_NO_ANSWER && progress)
            progress->setPercentDone(100.0 * (i + 1) / speedCount);
    }
    if (result == REQUEST_NO_ANSWER)
        stationNumber = oldStation;
    line->close();
    XCClock::sleepMs(100);
    line->open();
    return result;
}

// ------------------------------------------------------------ poll checks

int XCDriverDevice::pollStep(XCDriverConnection* line) {
    if (!checkLine(line) || checkMaxErrors())
        return 2;
    if (const int identified = identifyIfNeeded(line))
        return identified;
    // The status changes only on an answer: a device that stays silent
    // keeps its time-out status instead of entering it again every cycle.
    switch (pollTransaction(line)) {
    case PollFailed:
        ++errorCount;
        return 2;
    case PollRetry:
        ++errorCount;
        return 1;
    case PollContinue:
        errorCount = 0;
        setStatus(answeredStatus());
        return 1;
    case PollCycleDone:
        break;
    }
    errorCount = 0;
    setStatus(answeredStatus());
    return 2;
}

bool XCDriverDevice::checkLine(XCDriverConnection* line) {
    if (line && line->isOpen())
        return true;
    setStatus(STATUS_BADCONNECTION);
    return false;
}

bool XCDriverDevice::checkMaxErrors() {
    if (errorCount < maxErrors)
        return false;
    errorCount = maxErrors - 1;
    setStatus(STATUS_TIMEOUT);
    return true;
}

int XCDriverDevice::identifyIfNeeded(XCDriverConnection* line) {
    if (!identifyFirst)
        return 0;
    if (identify(line, false)) {
        identifyFirst = false;
        setStatus(STATUS_OK);
        markChanged();
        getModelName(line);
        return 0;
    }
    if (getStatus() == STATUS_OTHER_MODEL)
        return 2;
    ++errorCount;
    return 1;
}

// ------------------------------------------------------ Modbus variables

bool XCDriverDevice::encodeScaledRegisters(double value, double scale, int count, uint8_t* out,
                                           int& registers) {
    return encodeScaledInteger(value, scale, count, out, registers);
}

bool XCDriverDevice::writeRegisterWithRetry(XCDriverConnection* line, int slave, int reg, uint16_t value,
                                            int function, int tries) {
    XCModBusTransaction transaction(40, 0);
    uint8_t data[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
    return writeRegistersWithRetry(transaction, line, slave, reg, 1, data, function, tries);
}

// The frame of the forced writes. The forced value is taken and cleared in
// one step of the value information, so a value forced while this one is on
// the bus waits for the next pass instead of being cleared unsent; the
// current value is left as it was (the next poll reads what the device
// holds). build(value as a double, value as an integer, transaction) fills
// the request; false refuses the value.
template <typename Build>
bool XCDriverDevice::writeForced(XCDriverConnection* line, XCVSVariable* variable, Build build) {
    if (!variable || !variable->getEnabled())
        return true;
    XCValue taken;
    double number = 0.0;
    int32_t integer = 0;
    {
        // The value is taken under driverMutex; the lock is let go before
        // the exchange, so readers of this device's values never wait for
        // the bus.
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        if (!variable->hasForcedValue())
            return true;
        XCValue current;
        variable->getValueVariant(current);
        const bool hadCurrent = variable->getValueStatus() != 0;
        const bool tookValue = variable->applyForcedValue(true);
        if (tookValue) {
            variable->getValueVariant(taken);
            variable->getValueDouble(number);
            variable->getValueInt(integer);
        }
        if (hadCurrent)
            variable->setValueVariant(current);
        else
            variable->invalidateValue();
        if (!tookValue)
            return false;
    }

    XCModBusTransaction transaction;
    if (!build(number, integer, transaction)) {
        logRefused(this, variable);
        return false;
    }
    if (line)
        line->execute(&transaction, true);
    if (line && transaction.getStatus() == XCDeviceTransaction::OK)
        return true;
    // Not taken by the device: sent again at the next pass, unless a newer
    // value waits already.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    if (!variable->hasForcedValue())
        variable->setForcedVariant(taken);
    return false;
}

bool XCDriverDevice::writeModbusCoil(XCDriverConnection* line, XCVSVariable* variable, int address) {
    return writeForced(line, variable, [&](double, int32_t integer, XCModBusTransaction& transaction) {
        return transaction.buildWriteCoil(stationNumber, address, integer > 0, 5);
    });
}

bool XCDriverDevice::writeModbusRegisterValue(XCDriverConnection* line, XCVSVariable* variable, int address,
                                              int registerCount, double scale) {
    return writeForced(line, variable, [&](double number, int32_t, XCModBusTransaction& transaction) {
        uint8_t data[8];
        int registers = 0;
        return encodeScaledInteger(number, scale, registerCount, data, registers) &&
               transaction.buildWriteRegisters(stationNumber, address, registers, data, 16);
    });
}

bool XCDriverDevice::writeModbusFloat(XCDriverConnection* line, XCVSVariable* variable, int address,
                                      double scale) {
    return writeForced(line, variable, [&](double number, int32_t, XCModBusTransaction& transaction) {
        uint8_t data[4];
        return encodeScaledFloat(number, scale, data) &&
               transaction.buildWriteRegisters(stationNumber, address, 2, data, 16);
    });
}

bool XCDriverDevice::writeForcedModbusVariable(XCDriverConnection* line, const DriverConfigRecord& record,
                                               XCVSVariable* variable) {
    if (!variable || !variable->hasForcedValue())
        return true;
    const DriverConfigVariable description = DriverConfigRecord::findVariable(record, variable);
    switch (description.writeFunction) {
    case 5:
    case 15:
        return writeModbusCoil(line, variable, description.address);
    case 6:
    case 16:
        if (description.dataType == 4)
            return writeModbusFloat(line, variable, description.address, description.factor);
        return writeModbusRegisterValue(line, variable, description.address, description.registerCount,
                                        description.factor);
    default:
        return false;
    }
}

bool XCDriverDevice::writeModbusVariable(XCDriverConnection* line, const DriverConfigRecord& record,
                                         XCVSVariable* variable) {
    const DriverConfigVariable description = DriverConfigRecord::findVariable(record, variable);
    const int function = description.writeFunction;
    if (function != 5 && function != 15 && function != 6 && function != 16)
        return true;
    double value = 0.0;
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        value = variable->getDouble();
    }
    XCModBusTransaction transaction;
    if (function == 5 || function == 15) {
        if (!transaction.buildWriteCoil(stationNumber, description.address, value > 0, 5) || !line)
            return false;
        line->execute(&transaction, true);
        return transaction.getStatus() == XCDeviceTransaction::OK;
    }
    uint8_t data[8];
    const int count = description.registerCount;
    bool encoded = false;
    if (count == 2 && description.dataType == 4) {
        encoded = encodeScaledFloat(value, description.factor, data);
    } else if (count == 1 || count == 2 || count == 4) {
        int registers = 0;
        encoded = encodeScaledInteger(value, description.factor, count, data, registers);
    }
    if (!encoded)
        return false;
    return writeRegistersWithRetry(transaction, line, stationNumber, description.address, count, data,
                                   function, 3);
}

int XCDriverDevice::beginSetupRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                      XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2))
        return base;
    const int check = verifyIdentity(line);
    if (check != REQUEST_DONE)
        return check;
    if (identifyFirst) {
        bool identified = false;
        for (int attempt = 0; attempt < 3 && !identified; ++attempt)
            identified = identify(line, false);
        if (!identified)
            return REQUEST_NO_ANSWER;
        identifyFirst = false;
    }
    return -1;
}
