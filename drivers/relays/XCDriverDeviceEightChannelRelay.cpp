/*
 * Drives eight-channel leakage relays over Modbus; the Model given to the constructor decides
 * whether the relay-mode registers and the firmware check apply. identify reads the channel set-up
 * into m_channels, which later checks and conversions use, and pollTransaction then cycles through
 * values, flags and stored events. Set-up writes are bracketed by a begin word and a save or
 * cancel word. Trip events pass from the relay's ring through pendingEvents into monthly ".hst"
 * files, from which queryHistory reads them back. driverMutex guards the variables and fileMutex
 * the files, and bus exchanges run without the variables' lock.
 */
#include "drivers/relays/XCDriverDeviceEightChannelRelay.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "datafiles/StdFileLayout.h"
#include "datafiles/XCStdFile.h"
#include "drivers/framework/DataFileKinds.h"
#include "drivers/framework/DataFileNames.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/relays/XCDriverVarsDeviceTITO.h"
#include "drivers/relays/applyChannelDescriptions.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/time/PackedTimestamp.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceTITO EightVars;
typedef XCDriverDeviceEightChannelRelay Eight;

// Used for requests that get one chance to succeed. The cyclic poll reads with a single try,
// because a failed step is simply repeated.
const int kEightTries = 3;
// Values for a channel of type 1. For the other types acceptsChannelWrite multiplies them by 10,
// so the list then runs from 300 to 60000, which still fits a 16-bit register.
const int kEightThresholds[] = {30,   50,   100,  200,  300,  400,  500,  600,  700,  800,  900,
                                1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000};
// The last entry only for a channel in relay mode.
const int kEightDelays[] = {1, 2, 100, 400, 800, 1000, 3000, 5000, 10000, 60000};
// Checked only for a channel in relay mode.
const int kEightOffDelays[] = {100, 400, 800, 1000, 3000, 5000, 10000, 60000};
// The ".hst" file's record variables: the channel and the trip current.
const int kEventChannelCode = 4000;
const int kEventCurrentCode = 1782;
const unsigned kHstKind = 7;

// Looks at the first used entries only, which lets a caller leave out the tail of a list, and
// compares each after multiplying it by factor: 30 with factor 10 matches the value 300.
template <size_t N> bool eightListed(const int (&list)[N], size_t used, int value, int factor) {
    for (size_t i = 0; i < used && i < N; ++i)
        if (list[i] * factor == value)
            return true;
    return false;
}

// Text without a leading number gives 0, and anything after the digits is ignored.
int eightNumber(const XCWString& text) {
    return static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

XCWString eightFormat(const wchar_t* format, unsigned value) {
    wchar_t text[32];
    std::swprintf(text, 32, format, value);
    return XCWString(text);
}

XCWString eightUnsigned(unsigned value) {
    return eightFormat(L"%u", value);
}

bool eightIs(const XCWString& text, const wchar_t* word) {
    return text == XCWString(word);
}

// A document number (base 10) of a child; the default when missing.
int eightChild(const XmlNode* node, const wchar_t* path, const wchar_t* defaultValue) {
    // A null node counts like a missing child, so callers can pass the result of a failed search
    // straight in.
    XCWString text;
    if (node)
        node->getChildText(text, path, defaultValue);
    else
        text = defaultValue;
    return eightNumber(text);
}

XCWString eightChildText(const XmlNode* node, const wchar_t* path, const wchar_t* defaultValue) {
    // Accepts a null node in the same way as eightChild, returning the default text.
    XCWString text;
    if (node)
        node->getChildText(text, path, defaultValue);
    else
        text = defaultValue;
    return text;
}

// The relay-detection element: the words the set-up read gives, or a
// number as the relay keeps it.
int eightDetection(const XCWString& text) {
    // LOW is 1 and HIGH is 0 in the relay's register. Any other text is read as a number, so "1"
    // also means LOW and an unknown word ends as 0.
    if (eightIs(text, L"LOW"))
        return 1;
    if (eightIs(text, L"HIGH"))
        return 0;
    return eightNumber(text);
}

// The record variables of a ".hst" file: the date, the channel and the
// trip current; found is false when the file lacks one.
struct EightEventColumns {
    // The positions belong to the file they were looked up in, so they must be looked up again
    // whenever another file is opened.
    explicit EightEventColumns(const XCStdFile& file)
        : date(file.findRecordVariable(kDateVariable)), channel(file.findRecordVariable(kEventChannelCode)),
          current(file.findRecordVariable(kEventCurrentCode)) {}
    bool found() const { return date >= 0 && channel >= 0 && current >= 0; }
    int date;
    int channel;
    int current;
};

// Joins four bytes, highest first, in the order in which the relay sends its registers.
uint32_t eightDateWordOf(const uint8_t* b) {
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | b[3];
}

} // namespace

// The -1 in userCurrent and userDelay means not known yet. It keeps acceptsChannelWrite from
// accepting the relay's own values before identify has read them.
XCDriverDeviceEightChannelRelay::XCDriverDeviceEightChannelRelay(XCDriverVars* variables, const Model& model)
    : XCDriverDeviceRelay(variables), m_model(model), userCurrent(-1), userDelay(-1) {
    maxErrors = kMaxErrors;
}

// Events gathered forwards are complete up to the last one and can still be stored. A backward run
// that was cut short is dropped: storing its newer events would make the next backward read stop
// at them and leave the older ones out for good.
XCDriverDeviceEightChannelRelay::~XCDriverDeviceEightChannelRelay() {
    if (!pendingEvents.empty() && m_ring.eventMode == XCRelayEventRing::Forwards)
        flushPendingEvents();
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceEightChannelRelay::loadConfig(const XmlNode* element) {
    // The base class loads first and its result is returned even if the descriptions could not be
    // applied for want of the lock.
    const int loaded = XCDriverDeviceRelay::loadConfig(element);
    if (const XmlNode* channels = element ? element->findNode(L"channels") : nullptr) {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            applyChannelDescriptions(*getVariables(), channels, relayEightChannelForm());
    }
    return loaded;
}

int XCDriverDeviceEightChannelRelay::start() {
    XCDriverDeviceRelay::start();
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return 1;
}

// --------------------------------------------------------------- bus helpers

bool XCDriverDeviceEightChannelRelay::writeSingle(XCDriverConnection* line, int reg, uint16_t value,
                                                  int tries) {
    return writeRelayRegister(line, stationNumber, reg, value, tries);
}

// Accepts 1 to 64 registers, the size of the 128-byte buffer. The longest block sent in this code
// has 35.
bool XCDriverDeviceEightChannelRelay::writeBlock(XCDriverConnection* line, int first, const uint16_t* values,
                                                 int count, int tries) {
    if (!line || count <= 0 || count > 64)
        return false;
    uint8_t data[128];
    for (int i = 0; i < count; ++i) {
        // Modbus carries the high byte of a register first.
        data[2 * i] = static_cast<uint8_t>(values[i] >> 8);
        data[2 * i + 1] = static_cast<uint8_t>(values[i] & 0xFF);
    }
    XCModBusTransaction t(40, 0);
    return writeRegistersWithRetry(t, line, stationNumber, first, count, data, 16, tries);
}

// ----------------------------------------------------------- identification

bool XCDriverDeviceEightChannelRelay::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction serial(40, 0);
    if (!readRelayInputs(line, serial, kRegSerial, 2, 1))
        return false;
    // A presence check is content with any relay that answers the serial number; neither the model
    // nor the stored state is looked at.
    if (presenceOnly)
        return true;
    // The serial number spans two registers, the high half first.
    const uint32_t number = (static_cast<uint32_t>(serial.getRegister(kRegSerial)) << 16) |
                            static_cast<uint32_t>(serial.getRegister(kRegSerial + 1));
    // Integer division drops the last six digits, so a serial number 395123456 gives 395 and
    // belongs to a model with that prefix.
    if (number / 1000000u != m_model.serialMillions) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    // The register holds the version times 100: 509 is 5.09 and refused, 510 is 5.10 and the first
    // accepted.
    if (m_model.checksFirmware) {
        XCModBusTransaction firmware(40, 0);
        if (!readRelayInputs(line, firmware, kRegFirmware, 1, 1) || firmware.getRegister(kRegFirmware) <= 509)
            return false;
    }
    // Everything is read before anything changes: a relay that stops
    // answering half-way keeps what it showed before.
    XCModBusTransaction reconnection(40, 0), counter(40, 0), ranges(40, 0), preAlarm(40, 0), modes(40, 0),
        current(40, 0), delay(40, 0);
    // The 25 reconnection registers are the enabling word and then eight times, eight types and
    // eight numbers. The 16 from kRegRange are eight ranges and eight thresholds.
    if (!readRelayInputs(line, reconnection, kRegReconnection, 25, 1) ||
        !readRelayInputs(line, counter, kRegEventCounter, 1, 1) ||
        !readRelayInputs(line, ranges, kRegRange, 16, 1) ||
        !readRelayInputs(line, preAlarm, kRegPreAlarmThreshold, 1, 1))
        return false;
    // Sixteen registers cover the channel modes and the latches; models without relay mode are not
    // asked for them.
    if (m_model.relayModes && !readRelayInputs(line, modes, kRegChannelMode, 16, 1))
        return false;
    if (!readRelayInputs(line, current, kRegUserCurrent, 1, 1) ||
        !readRelayInputs(line, delay, kRegUserDelay, 1, 1))
        return false;

    // From here on nothing can fail, so the channel state is replaced as a whole.
    const bool enabled = reconnection.getRegister(kRegReconnection) == kReconnectionOn;
    m_channels.setReconnectionEnabled(enabled);
    int range[kChannels];
    for (int n = 1; n <= kChannels; ++n) {
        range[n - 1] = ranges.getRegister(kRegRange + n - 1);
        // Only 0 and 2 are told apart; every other range value counts as type 1, and
        // applyChannelRanges treats it likewise.
        const int type = range[n - 1] == 0 ? 0 : (range[n - 1] == 2 ? 2 : 1);
        // A channel reconnects only if the relay's general switch is on and its own number of
        // attempts is not 0.
        const bool active = enabled && reconnection.getRegister(kRegReconnectionNumber + n - 1) != 0;
        const bool relayMode = m_model.relayModes && modes.getRegister(kRegChannelMode + n - 1) != 0;
        m_channels.setChannel(n, type, active, relayMode);
        // The ranges' block goes on with the channels' trip currents.
        m_channels.setChannelProtection(n, ranges.getRegister(kRegThreshold + n - 1),
                                        m_model.relayModes && modes.getRegister(kRegLatch + n - 1) != 0);
    }
    m_channels.setPreAlarmIndex(preAlarm.getRegister(kRegPreAlarmThreshold));
    applyChannelRanges(range);
    // Gives the event ring its position before the first poll.
    m_ring.eventCounter = counter.getRegister(kRegEventCounter);
    // Channel requests from other threads compare against these two, which is why they are read
    // with load elsewhere.
    userCurrent = current.getRegister(kRegUserCurrent);
    userDelay = delay.getRegister(kRegUserDelay);
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return true;
}

// A disabled channel (range 0) hides its variables; the 6 A range shows
// its currents in mA, the 60 A range in A with 2 decimals.
void XCDriverDeviceEightChannelRelay::applyChannelRanges(const int* ranges) {
    // The lock is held across all channels, so a reader does not meet half of them converted.
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    const uint32_t channelGroups[] = {EightVars::kState, EightVars::kLeakage, EightVars::kSecondLeakage,
                                      EightVars::kFlag, EightVars::kOutput};
    for (uint32_t k = 0; k < kChannels; ++k) {
        const int range = ranges[k];
        for (uint32_t group : channelGroups)
            if (XCVSVariable* variable = findVariableByCode(group + k)) {
                // The enabling branch is needed as well: the channel may have been disabled by an
                // earlier identification and switched on since.
                if (range == 0)
                    variable->disable();
                else
                    variable->enable();
            }
        for (uint32_t group :
             {static_cast<uint32_t>(EightVars::kLeakage), static_cast<uint32_t>(EightVars::kSecondLeakage)})
            if (XCVSVariable* variable = findVariableByCode(group + k)) {
                // Values are kept in amperes, so factor -3 with no decimals shows 0.030 as 30 mA,
                // while factor 0 with 2 decimals shows 1.5 as 1.50 A. A disabled channel gets the
                // ampere form too.
                if (range == 0 || range == 2)
                    variable->setDisplayFormatAlias(0, 2);
                else
                    variable->setDisplayFormatAlias(-3, 0);
            }
    }
}

// Run before a device request, so that another device at the same station is turned away before
// any set-up register is written. The result tells an unusable line, a missing answer and a
// different serial prefix apart.
int XCDriverDeviceEightChannelRelay::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegSerial, 2, kEightTries))
        return REQUEST_NO_ANSWER;
    const uint32_t serial = (static_cast<uint32_t>(t.getRegister(kRegSerial)) << 16) |
                            static_cast<uint32_t>(t.getRegister(kRegSerial + 1));
    return serial / 1000000u == m_model.serialMillions ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

// These codes must agree with the cases of setDeviceBaudRate, which also takes 0 for leaving the
// speed alone.
bool XCDriverDeviceEightChannelRelay::isBaudRateSupported(int speedCode) const {
    return speedCode == 12 || speedCode == 13 || speedCode == 14;
}

// Changes station, speed or both. A speedCode of 0 keeps the present speed and a newStation of 0
// or less keeps the present station; 1 is returned on success and 0 on failure.
int XCDriverDeviceEightChannelRelay::setDeviceBaudRate(XCDriverConnection* line, int newStation,
                                                       int speedCode) {
    int baud = 0;
    switch (speedCode) {
    case 0:
        break;
    case 12:
        baud = 4800;
        break;
    case 13:
        baud = 9600;
        break;
    case 14:
        baud = 19200;
        break;
    // An unknown code is refused before anything goes over the bus.
    default:
        return 0;
    }
    XCModBusTransaction speed(40, 0);
    // The present speed is needed in both cases: as the value to keep, and to see whether there is
    // anything to change.
    if (!readRelayInputs(line, speed, kRegSpeed, 1, kEightTries))
        return 0;
    const int current = speed.getRegister(kRegSpeed);
    if (speedCode == 0)
        baud = current;
    // Nothing would change, so success is reported without opening a set-up.
    if (newStation <= 0 && baud == current)
        return 1;
    if (baud != 4800 && baud != 9600)
        baud = 19200;
    if (!writeSingle(line, kRegBeginSetup, kSetupWord, kEightTries))
        return 0;
    // Station and speed travel in one block, so the one that does not change is written again with
    // its present value.
    const uint16_t block[5] = {static_cast<uint16_t>(newStation > 0 ? (newStation & 0xFF) : stationNumber),
                               static_cast<uint16_t>(baud), 8, 0, 1};
    if (writeBlock(line, kRegCommunication, block, 5, kEightTries)) {
        writeSingle(line, kRegSaveSetup, kSetupWord, 1);
        return 1;
    }
    // Ends the set-up that was begun, without keeping the block.
    writeSingle(line, kRegCancelSetup, kSetupWord, kEightTries);
    return 0;
}

// ------------------------------------------------------------------- polling

int XCDriverDeviceEightChannelRelay::pollStep(XCDriverConnection* line) {
    // Without a usable line a waiting channel request is not taken and stays for a later step.
    if (!checkLine(line))
        return 2;
    int code = 0;
    ChannelWork work;
    // A channel request goes ahead of the normal cycle, one for each call, and the interrupted
    // cycle continues at the same pollStepIndex afterwards.
    if (takeChannelWork(code, work))
        return serveChannelRequest(line, code, work);
    return XCDriverDeviceRelay::pollStep(line);
}

// Performs one bus step per call: 0 reads the values, 1 reads the flags and plans the event read,
// 2 reads events. A failed read returns PollRetry without moving pollStepIndex, so the same step
// is repeated.
XCDriverDevice::PollTransactionResult
XCDriverDeviceEightChannelRelay::pollTransaction(XCDriverConnection* line) {
    // Forced values go out before the reading. Those that fail stay pending, so the result is not
    // needed here.
    if (isWritePending())
        writePendingValues(line);
    // A finished cycle leaves 3 behind, and this starts the next one at 0.
    if (pollStepIndex < 0 || pollStepIndex > 2)
        pollStepIndex = 0;
    XCModBusTransaction t(40, 0);
    if (pollStepIndex == 0) {
        // One read of 39 registers covers all values of this step, including the event counter, so
        // they belong to the same moment.
        if (!readRelayInputs(line, t, 0, 39, 1))
            return PollRetry;
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable")) {
            setRelayValue(EightVars::kWorkMode, t.getRegister(kRegWorkMode));
            for (uint32_t k = 0; k < kChannels; ++k) {
                // The relay gives milliamperes and the variables hold amperes: 30 becomes 0.03.
                setRelayValue(EightVars::kLeakage + k, t.getRegister(kRegLeakage + k) * 0.001);
                setRelayValue(EightVars::kState + k, t.getRegister(kRegState + k));
                setRelayValue(EightVars::kSecondLeakage + k, t.getRegister(kRegSecondLeakage + k) * 0.001);
                setRelayValue(EightVars::kOutput + k, t.getRegister(kRegOutput + k));
            }
            setRelayValue(EightVars::kCommonOutput, t.getRegister(kRegCommonOutput));
        }
        // Stored even when the variables could not be locked, because the event plan of the next
        // step works from it.
        m_ring.eventCounter = t.getRegister(kRegEventCounter);
        pollStepIndex = 1;
        return PollContinue;
    }
    if (pollStepIndex == 1) {
        if (!readRelayInputs(line, t, kRegFlag, kChannels, 1))
            return PollRetry;
        {
            // The inner block ends the variables' lock before the event ring and the data files
            // are touched.
            CSyncLock values(&driverMutex);
            if (lockOrReport(values, L"variable"))
                for (uint32_t k = 0; k < kChannels; ++k)
                    setRelayValue(EightVars::kFlag + k, t.getRegister(kRegFlag + k));
        }
        bool backwardsEnded = false;
        const bool read = m_ring.planEventRead(backwardsEnded);
        // At the end of a backward run pendingEvents is complete and in date order, so it can now
        // be written in one go.
        if (backwardsEnded)
            flushPendingEvents();
        // The value 3 skips the event step when there is nothing to read.
        pollStepIndex = read ? 2 : 3;
    } else {
        const int first = m_ring.firstRegister();
        const int count = m_ring.eventCount;
        if (!readRelayInputs(line, t, first, XCRelayEventRing::kEventRegisters * count, 1))
            return PollRetry;
        // takeEvents, which also moves the ring on, runs only while history is kept.
        if (isHistoric()) {
            // An event is four registers, eight bytes. They are laid out high byte first, as
            // decodeEvent expects them.
            std::vector<uint8_t> bytes(static_cast<size_t>(8 * count));
            for (int r = 0; r < XCRelayEventRing::kEventRegisters * count; ++r) {
                const int value = t.getRegister(first + r);
                bytes[static_cast<size_t>(2 * r)] = static_cast<uint8_t>(value >> 8);
                bytes[static_cast<size_t>(2 * r + 1)] = static_cast<uint8_t>(value & 0xFF);
            }
            takeEvents(bytes.data(), count);
        }
        pollStepIndex = 3;
    }
    if (pollStepIndex <= 2)
        return PollContinue;
    finishRelayCycle();
    return PollCycleDone;
}

// Sends the forced state commands and flags. Returns 1 if all went out and 0 if something is left
// for a later pass.
int XCDriverDeviceEightChannelRelay::writePendingValues(XCDriverConnection* line) {
    int result = 1;
    // The bus exchanges run without the variables' lock; a value forced
    // again meanwhile stays pending for the next pass.
    auto forcedOf = [this](XCVSVariable* variable, double& value) {
        CSyncLock values(&driverMutex);
        if (!variable || !lockOrReport(values, L"variable") || !variable->hasForcedValue())
            return false;
        variable->getForcedDouble(value);
        return true;
    };
    auto clearIfSame = [this](XCVSVariable* variable, double sent) {
        CSyncLock values(&driverMutex);
        double now = 0.0;
        // Comparing with the value just sent protects a newer one: if a flag was sent as 1 and
        // forced to 0 during the exchange, the 0 stays forced and goes out next time.
        if (lockOrReport(values, L"variable") && variable->hasForcedValue() &&
            variable->getForcedDouble(now) == sent)
            variable->clearForcedValue();
    };
    for (uint32_t k = 0; k < kChannels; ++k) {
        XCVSVariable* state = findVariableByCode(EightVars::kState + k);
        double forced = 0.0;
        if (!forcedOf(state, forced))
            continue;
        // Only a forced 16 sends a command to the relay. Any other value forced on a state is
        // cleared without a write.
        if (static_cast<int>(forced) == 16 &&
            !writeSingle(line, kRegCommand + static_cast<int>(k), kSetupWord, 1)) {
            // The forced value is not cleared, so the command is tried again.
            result = 0;
            continue;
        }
        clearIfSame(state, forced);
    }
    bool anyFlag = false;
    // Looks first whether a flag is waiting at all, so that no set-up is opened on the relay for
    // nothing.
    for (uint32_t k = 0; k < kChannels && !anyFlag; ++k) {
        double forced = 0.0;
        anyFlag = forcedOf(findVariableByCode(EightVars::kFlag + k), forced);
    }
    if (anyFlag) {
        // Leaving here changes neither the forced flags nor the pending mark, so the next pass
        // starts over.
        if (!writeSingle(line, kRegBeginSetup, kSetupWord, kEightTries))
            return 0;
        for (uint32_t k = 0; k < kChannels; ++k) {
            XCVSVariable* flag = findVariableByCode(EightVars::kFlag + k);
            double forced = 0.0;
            if (!forcedOf(flag, forced))
                continue;
            // Keeps the low 16 bits, so a forced -1 is sent as 65535.
            const uint16_t word = static_cast<uint16_t>(static_cast<long>(forced) & 0xFFFF);
            if (writeSingle(line, kRegFlag + static_cast<int>(k), word, 1))
                clearIfSame(flag, forced);
            else
                result = 0;
        }
        // Sent even if some flags failed, so that the ones the relay took are kept.
        writeSingle(line, kRegSaveSetup, kSetupWord, 1);
    }
    // After a failure the pending mark simply stays on. After success it is worked out afresh,
    // since a value may have been forced during the exchanges.
    if (result == 1) {
        bool stillForced = false;
        for (uint32_t k = 0; k < kChannels && !stillForced; ++k) {
            double forced = 0.0;
            stillForced = forcedOf(findVariableByCode(EightVars::kState + k), forced) ||
                          forcedOf(findVariableByCode(EightVars::kFlag + k), forced);
        }
        setPendingWrites(stillForced);
    }
    return result;
}

// ---------------------------------------------------------- channel requests

bool XCDriverDeviceEightChannelRelay::acceptsChannelWrite(const ChannelWork& work) const {
    // Decides from the last identification whether the relay would take these values. It is asked
    // when a request comes in and again just before the write.
    if (work.channel < 1 || work.channel > kChannels)
        return false;
    // Type 1 uses the listed thresholds as they are, the other types ten times as much.
    const int m = m_channels.getChannelType(work.channel) == 1 ? 1 : 10;
    // Each value is loaded once, so the comparisons below see the same number even if the polling
    // thread changes it meanwhile.
    const int ownCurrent = userCurrent.load();
    const int ownDelay = userDelay.load();
    // The relay's own user current passes although it is not listed, provided it lies within the
    // type's span. With a user current of 45, a threshold of 45 is accepted for type 1 but not for
    // type 2, whose lower limit is 300.
    const bool thresholdOk = eightListed(kEightThresholds, 22, work.threshold, m) ||
                             (ownCurrent > 30 * m && ownCurrent <= 6000 * m && work.threshold == ownCurrent);
    if (!thresholdOk)
        return false;
    // The mode comes from the identification, not from the workMode in the request.
    const bool relayMode = m_model.relayModes && m_channels.isChannelRelayMode(work.channel);
    // Ten entries include 60000, which is open to relay mode only; nine leave it out.
    const bool delayOk = eightListed(kEightDelays, relayMode ? 10 : 9, work.delay, 1) ||
                         (ownDelay > 0 && work.delay == ownDelay);
    if (!delayOk)
        return false;
    return !relayMode || eightListed(kEightOffDelays, 8, work.delayOff, 1);
}

// Serves code 5 as a read and code 6 as a write; any other code is answered as failed. The result
// is 2 after success and 1 after failure.
int XCDriverDeviceEightChannelRelay::serveChannelRequest(XCDriverConnection* line, int code,
                                                         ChannelWork& work) {
    bool ok = false;
    if (code == 5)
        ok = readChannelCfgStep(line, work);
    else if (code == 6)
        // Checked again here: the identification that ran since the hand-off
        // may have changed the channel's range or mode.
        ok = acceptsChannelWrite(work) && writeChannelCfgStep(line, work);
    // Reached whatever happened above, because the requesting side is waiting for an answer.
    finishChannelWork(work, ok);
    return ok ? 2 : 1;
}

bool XCDriverDeviceEightChannelRelay::readChannelCfgStep(XCDriverConnection* line, ChannelWork& work) {
    const int n = work.channel;
    if (n < 1 || n > kChannels)
        return false;
    // Relay-mode models are read from the ranges on, 32 registers; the others from the work
    // frequency, 35 registers.
    const int first = m_model.relayModes ? kRegRange : kRegWorkHz;
    // An attempt repeats the whole set of reads, so the record returned comes from one unbroken
    // round.
    for (int attempt = 0; attempt < kMaxErrors; ++attempt) {
        XCModBusTransaction setup(40, 0);
        if (!readRelayInputs(line, setup, first, kRegRelay + kChannels - first, 1))
            continue;
        // Filled in a copy, so a failed attempt leaves the caller's record as it was.
        ChannelWork filled = work;
        filled.type = setup.getRegister(kRegRange + n - 1);
        filled.threshold = setup.getRegister(kRegThreshold + n - 1);
        filled.delay = setup.getRegister(kRegDelay + n - 1);
        filled.relay = setup.getRegister(kRegRelay + n - 1);
        // A disabled channel has its reconnection fields left alone and saves the extra read.
        if (filled.type != 0) {
            XCModBusTransaction reconnection(40, 0);
            if (!readRelayInputs(line, reconnection, kRegReconnection, 25, 1))
                continue;
            filled.reconnectionTime = reconnection.getRegister(kRegReconnectionTime + n - 1);
            filled.reconnectionType = reconnection.getRegister(kRegReconnectionType + n - 1);
            filled.reconnectionNumber = reconnection.getRegister(kRegReconnectionNumber + n - 1);
        }
        // Taken from the last identification rather than read here, so they can be -1 while
        // unknown.
        filled.userCurrent = userCurrent.load();
        filled.userDelay = userDelay.load();
        if (m_model.relayModes) {
            XCModBusTransaction modes(40, 0), delays(40, 0);
            if (!readRelayInputs(line, modes, kRegChannelMode, 24, 1) ||
                !readRelayInputs(line, delays, kRegRelayDelay, 16, 1))
                continue;
            // Any non-zero register becomes 1, so the record holds plain 0 or 1.
            filled.workMode = modes.getRegister(kRegChannelMode + n - 1) != 0 ? 1 : 0;
            filled.hasLatch = modes.getRegister(kRegLatch + n - 1) != 0 ? 1 : 0;
            filled.relayDetection = modes.getRegister(kRegDetection + n - 1) != 0 ? 1 : 0;
            // In relay mode the delay in force has a register of its own and replaces the one read
            // above.
            if (filled.workMode == 1)
                filled.delay = delays.getRegister(kRegRelayDelay + n - 1);
            filled.delayOff = delays.getRegister(kRegDelayOff + n - 1);
        }
        work = filled;
        return true;
    }
    return false;
}

bool XCDriverDeviceEightChannelRelay::writeChannelCfgStep(XCDriverConnection* line, const ChannelWork& work) {
    // Channels are numbered from 1 in the request and from 0 in the registers.
    const int k = work.channel - 1;
    if (!writeSingle(line, kRegBeginSetup, kSetupWord, kEightTries))
        return false;
    const bool relayMode = m_model.relayModes && m_channels.isChannelRelayMode(work.channel);
    // A failed word restarts the sequence from the threshold; writing the same value twice does no
    // harm because nothing counts until the save.
    for (int attempt = 0; attempt < kMaxErrors; ++attempt) {
        if (!writeSingle(line, kRegThreshold + k, static_cast<uint16_t>(work.threshold), 1))
            continue;
        // The mode decides which delay register is written, matching the one readChannelCfgStep
        // reports.
        if (relayMode) {
            if (!writeSingle(line, kRegRelayDelay + k, static_cast<uint16_t>(work.delay), 1) ||
                !writeSingle(line, kRegDelayOff + k, static_cast<uint16_t>(work.delayOff), 1))
                continue;
        } else if (!writeSingle(line, kRegDelay + k, static_cast<uint16_t>(work.delay), 1)) {
            continue;
        }
        writeSingle(line, kRegSaveSetup, kSetupWord, 1);
        markChanged();
        // Brings m_channels and the display formats up to date with what the relay now holds.
        identifyAgain();
        return true;
    }
    // Tells the relay to drop a threshold or delay it may already have taken.
    writeSingle(line, kRegCancelSetup, kSetupWord, kEightTries);
    return false;
}

// ----------------------------------------------------------- device requests

int XCDriverDeviceEightChannelRelay::deviceRequest(XCDriverConnection* line, int type,
                                                   XCHttpTaskProgress* progress, XmlDocument* document) {
    // The base class has the first say. This class steps in only where it answers unsupported and
    // the type is 1 (read the set-up), 2 (write it) or 9 (set the clock).
    const int base = XCDriverDeviceRelay::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2 && type != 9))
        return base;
    // Checked for reads as well as writes, since another model would have other registers at these
    // addresses.
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    // The clock is the one request here that needs no document, so it is served before the
    // document is tested.
    if (type == 9)
        return setDeviceClock(line);
    if (!document)
        return REQUEST_UNSUPPORTED;
    return type == 1 ? readSetupDocument(line, progress, document)
                     : writeSetupDocument(line, progress, document);
}

// Tolerates a missing progress object. The scale turns steps into percent: with 100 / 11 the
// eleventh step gives 100.
void XCDriverDeviceEightChannelRelay::progressStep(XCHttpTaskProgress* progress, int step) const {
    if (progress)
        progress->setPercentDone(step * m_model.progressScale);
}

// Fills the document while it reads. After REQUEST_NO_ANSWER the document may hold only the part
// read so far and should not be used.
int XCDriverDeviceEightChannelRelay::readSetupDocument(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                                       XmlDocument* document) {
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    XmlNode* channels = root->addChild(L"channels");
    int step = 0;
    progressStep(progress, step);
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegFirmware, 1, kEightTries))
        return REQUEST_NO_ANSWER;
    progressStep(progress, ++step);
    {
        wchar_t version[32];
        // A register value of 510 is shown as 5.10.
        std::swprintf(version, 32, L"%.2f", t.getRegister(kRegFirmware) / 100.0);
        information->setChildText(L"version", version);
    }

    // The channel block: 256..290 at once, or (relay-mode models) the three
    // words one by one and then the channels.
    uint16_t setup[kRegRelay + kChannels - kRegWorkHz] = {};
    if (m_model.relayModes) {
        for (int reg = kRegWorkHz; reg < kRegRange; ++reg) {
            XCModBusTransaction one(40, 0);
            if (!readRelayInputs(line, one, reg, 1, kEightTries))
                return REQUEST_NO_ANSWER;
            setup[reg - kRegWorkHz] = static_cast<uint16_t>(one.getRegister(reg));
            progressStep(progress, ++step);
        }
    }
    {
        const int first = m_model.relayModes ? kRegRange : kRegWorkHz;
        XCModBusTransaction block(40, 0);
        if (!readRelayInputs(line, block, first, kRegRelay + kChannels - first, kEightTries))
            return REQUEST_NO_ANSWER;
        for (int reg = first; reg < kRegRelay + kChannels; ++reg)
            setup[reg - kRegWorkHz] = static_cast<uint16_t>(block.getRegister(reg));
        progressStep(progress, ++step);
    }
    // Lets the lines below name registers by their own numbers, although the array starts at
    // kRegWorkHz.
    auto at = [&setup](int reg) { return static_cast<unsigned>(setup[reg - kRegWorkHz]); };
    information->setChildText(L"workHz", eightFormat(L"%d", at(kRegWorkHz)));
    information->setChildText(L"preAlarmThresholdIndex", eightFormat(L"%d", at(kRegPreAlarmThreshold)));
    // For this relay 1 means NO, whereas for the channels' relays below a non-zero value means NC.
    information->setChildText(L"preAlarmRelay", at(kRegPreAlarmRelay) == 1 ? L"NO" : L"NC");
    XmlNode* channel[kChannels];
    for (int num = 0; num < kChannels; ++num) {
        channel[num] = channels->addChild(L"channel");
        // Channels count from 0 in the document. writeSetupDocument searches with the same
        // numbering, while the channel requests count from 1.
        channel[num]->setChildText(L"num", eightFormat(L"%d", static_cast<unsigned>(num)));
        const unsigned range = at(kRegRange + num);
        channel[num]->setChildText(L"type", range == 1 ? L"6A" : (range == 2 ? L"60A" : L"DISABLE"));
        channel[num]->setChildText(L"threshold", eightUnsigned(at(kRegThreshold + num)));
        channel[num]->setChildText(L"delay", eightUnsigned(at(kRegDelay + num)));
        channel[num]->setChildText(L"relay", at(kRegRelay + num) != 0 ? L"NC" : L"NO");
    }

    XCModBusTransaction reconnection(40, 0);
    if (!readRelayInputs(line, reconnection, kRegReconnection, 25, kEightTries))
        return REQUEST_NO_ANSWER;
    progressStep(progress, ++step);
    information->setChildText(L"reconnectionEnabled",
                              reconnection.getRegister(kRegReconnection) == kReconnectionOn ? L"T" : L"F");
    for (int num = 0; num < kChannels; ++num) {
        channel[num]->setChildText(L"reconnectionTime",
                                   eightUnsigned(reconnection.getRegister(kRegReconnectionTime + num)));
        channel[num]->setChildText(L"reconnectionType",
                                   reconnection.getRegister(kRegReconnectionType + num) != 0 ? L"EXPONENTIAL"
                                                                                             : L"NORMAL");
        channel[num]->setChildText(L"reconnectionNumber",
                                   eightUnsigned(reconnection.getRegister(kRegReconnectionNumber + num)));
    }

    // These words are read one at a time in this order, with the relay threshold put in front for
    // relay-mode models.
    std::vector<int> words = {kRegUserCurrent, kRegUserDelay};
    if (m_model.relayModes) {
        XCModBusTransaction modes(40, 0), delays(40, 0);
        if (!readRelayInputs(line, modes, kRegChannelMode, 24, kEightTries))
            return REQUEST_NO_ANSWER;
        progressStep(progress, ++step);
        for (int num = 0; num < kChannels; ++num) {
            channel[num]->setChildText(
                L"workMode", modes.getRegister(kRegChannelMode + num) != 0 ? L"RELAY" : L"DIFFERENTIAL");
            channel[num]->setChildText(L"hasLatch", modes.getRegister(kRegLatch + num) != 0 ? L"T" : L"F");
            channel[num]->setChildText(L"relayDetection",
                                       modes.getRegister(kRegDetection + num) != 0 ? L"LOW" : L"HIGH");
        }
        if (!readRelayInputs(line, delays, kRegRelayDelay, 16, kEightTries))
            return REQUEST_NO_ANSWER;
        progressStep(progress, ++step);
        for (int num = 0; num < kChannels; ++num) {
            channel[num]->setChildText(L"delayOff", eightUnsigned(delays.getRegister(kRegDelayOff + num)));
            // A channel in relay mode gets its delay from the separate register in place of the
            // one set earlier from the channel block.
            if (modes.getRegister(kRegChannelMode + num) != 0)
                channel[num]->setChildText(L"delay", eightUnsigned(delays.getRegister(kRegRelayDelay + num)));
        }
        words.insert(words.begin(), kRegRelayThreshold);
    }
    for (int reg : words) {
        XCModBusTransaction one(40, 0);
        if (!readRelayInputs(line, one, reg, 1, kEightTries))
            return REQUEST_NO_ANSWER;
        progressStep(progress, ++step);
        const wchar_t* name = reg == kRegUserCurrent
                                  ? L"userCurrent"
                                  : (reg == kRegUserDelay ? L"userDelay" : L"relayThreshold");
        information->setChildText(name, eightUnsigned(one.getRegister(reg)));
    }
    return REQUEST_DONE;
}

// Sends a whole set-up document to the relay in one bracketed set-up. It reports REQUEST_DONE only
// if every block was accepted; otherwise the relay is told to cancel.
int XCDriverDeviceEightChannelRelay::writeSetupDocument(XCDriverConnection* line,
                                                        XCHttpTaskProgress* progress, XmlDocument* document) {
    XmlNode* root = document->getRoot();
    if (!root)
        return REQUEST_UNSUPPORTED;
    const XmlNode* information = root->findNode(L"information");
    const XmlNode* channel[kChannels];
    // A channel missing from the document gives a null node, for which the child helpers fall back
    // to their defaults.
    for (int num = 0; num < kChannels; ++num)
        channel[num] = root->findNodeFormat(L"channels/channel?num=%d?", num);
    const int documentCurrent = eightChild(information, L"userCurrent", L"0");
    const int documentDelay = eightChild(information, L"userDelay", L"0");

    // 256..290: work frequency, pre-alarm, then per channel its range,
    // threshold, delay (0 for a channel in relay mode, whose delay has
    // registers of its own) and relay sense.
    uint16_t setup[kRegRelay + kChannels - kRegWorkHz] = {};
    setup[0] = static_cast<uint16_t>(eightChild(information, L"workHz", L"0"));
    setup[1] = static_cast<uint16_t>(eightChild(information, L"preAlarmThresholdIndex", L"0"));
    setup[2] = eightIs(eightChildText(information, L"preAlarmRelay", L""), L"NO") ? 1 : 0;
    bool relayMode[kChannels];
    for (int num = 0; num < kChannels; ++num) {
        const XCWString type = eightChildText(channel[num], L"type", L"");
        // A channel without a workMode element counts as differential, and models without relay
        // mode skip the question.
        relayMode[num] =
            m_model.relayModes &&
            !eightIs(eightChildText(channel[num], L"workMode", L"DIFFERENTIAL"), L"DIFFERENTIAL");
        setup[kRegRange - kRegWorkHz + num] = eightIs(type, L"DISABLE") ? 0 : (eightIs(type, L"6A") ? 1 : 2);
        setup[kRegThreshold - kRegWorkHz + num] =
            static_cast<uint16_t>(eightChild(channel[num], L"threshold", L"0"));
        setup[kRegDelay - kRegWorkHz + num] =
            relayMode[num] ? 0 : static_cast<uint16_t>(eightChild(channel[num], L"delay", L"0"));
        setup[kRegRelay - kRegWorkHz + num] =
            eightIs(eightChildText(channel[num], L"relay", L""), L"NO") ? 0 : 1;
    }
    // Unless the document asks for it, the relay's reconnection registers are not touched at all.
    const bool sendReconnection = eightIs(eightChildText(information, L"needSendReconnection", L"F"), L"T");
    const bool reconnectionOn = eightIs(eightChildText(information, L"reconnectionEnabled", L"F"), L"T");
    // Holds the enabling word, then eight times, eight types and eight numbers, as identify reads
    // them.
    uint16_t reconnection[25] = {kReconnectionOn};
    for (int num = 0; num < kChannels; ++num) {
        reconnection[1 + num] = static_cast<uint16_t>(eightChild(channel[num], L"reconnectionTime", L"0"));
        reconnection[9 + num] =
            eightIs(eightChildText(channel[num], L"reconnectionType", L""), L"NORMAL") ? 0 : 1;
        reconnection[17 + num] = static_cast<uint16_t>(eightChild(channel[num], L"reconnectionNumber", L"0"));
    }

    // The values needed first are already taken from the document by now, so a document without a
    // root never opens a set-up on the relay.
    if (!writeSingle(line, kRegBeginSetup, kSetupWord, kEightTries))
        return REQUEST_NO_ANSWER;
    // Takes percentages directly, unlike progressStep, which counts steps.
    auto percent = [progress](double value) {
        if (progress)
            progress->setPercentDone(value);
    };
    const bool relayModel = m_model.relayModes;
    // Each write below runs only if the one before it succeeded, so all failures meet in the
    // single cancel branch.
    bool written = true;
    bool reconnectionWritten = false;
    percent(0);
    written = writeSingle(line, kRegUserCurrent, static_cast<uint16_t>(documentCurrent), kEightTries);
    if (written) {
        percent(relayModel ? 10 : 20);
        written = writeSingle(line, kRegUserDelay, static_cast<uint16_t>(documentDelay), kEightTries);
    }
    // From here on a relay-mode model that fails is left for identification.
    bool failedLate = false;
    if (written) {
        percent(relayModel ? 20 : 40);
        // Relay-mode models get the two pre-alarm words and the 32 channel registers as separate
        // blocks and are not sent the work frequency; the others take all 35 registers at once.
        if (relayModel) {
            written = writeBlock(line, kRegPreAlarmThreshold, &setup[1], 1, kEightTries);
            if (written) {
                percent(30);
                written = writeBlock(line, kRegPreAlarmRelay, &setup[2], 1, kEightTries);
            }
            if (written) {
                percent(40);
                written = writeBlock(line, kRegRange, &setup[kRegRange - kRegWorkHz],
                                     kRegRelay + kChannels - kRegRange, kEightTries);
            }
        } else {
            written = writeBlock(line, kRegWorkHz, setup, kRegRelay + kChannels - kRegWorkHz, kEightTries);
        }
        failedLate = relayModel && !written;
    }
    if (written) {
        percent(relayModel ? 50 : 60);
        if (sendReconnection) {
            // Switching reconnection off writes only the first word, so the relay keeps the
            // channels' times, types and numbers.
            const uint16_t off = kReconnectionOff;
            written = reconnectionOn ? writeBlock(line, kRegReconnection, reconnection, 25, kEightTries)
                                     : writeBlock(line, kRegReconnection, &off, 1, kEightTries);
            reconnectionWritten = written;
        }
        failedLate = relayModel && !written;
    }
    // Shifts the progress of the remaining steps: they show 70, 80, 90 and 100 when reconnection
    // was written, and 60 to 90 when it was not.
    const int k = reconnectionWritten ? 7 : 6;
    if (written && relayModel) {
        percent(reconnectionWritten ? 60 : 50);
        uint16_t modes[24] = {};
        uint16_t delays[16] = {};
        // The modes block is eight modes, eight latches and eight detection levels; the delays
        // block is eight relay-mode delays and eight off-delays.
        for (int num = 0; num < kChannels; ++num) {
            modes[num] = relayMode[num] ? 1 : 0;
            modes[8 + num] = eightIs(eightChildText(channel[num], L"hasLatch", L""), L"T") ? 1 : 0;
            modes[16 + num] =
                static_cast<uint16_t>(eightDetection(eightChildText(channel[num], L"relayDetection", L"0")));
            // Counterpart of the channel block above: a differential channel has 0 here and its
            // delay there, a relay-mode channel the reverse.
            delays[num] =
                relayMode[num] ? static_cast<uint16_t>(eightChild(channel[num], L"delay", L"0")) : 0;
            delays[8 + num] = static_cast<uint16_t>(eightChild(channel[num], L"delayOff", L"0"));
        }
        written = writeBlock(line, kRegChannelMode, modes, 24, kEightTries);
        if (written) {
            percent(k * 10);
            written = writeBlock(line, kRegRelayDelay, delays, 16, kEightTries);
        }
        if (written) {
            percent((k + 1) * 10);
            written = writeSingle(line, kRegRelayThreshold,
                                  static_cast<uint16_t>(eightChild(information, L"relayThreshold", L"0")),
                                  kEightTries);
        }
        if (written)
            percent((k + 2) * 10);
        failedLate = !written;
    }
    if (!written) {
        // The relay is told to drop what it took; the request fails either
        // way, so a half-written set-up is never reported as done.
        if (writeSingle(line, kRegCancelSetup, kSetupWord, kEightTries)) {
            markChanged();
            if (failedLate)
                identifyAgain();
        }
        return REQUEST_NO_ANSWER;
    }
    if (!relayModel && sendReconnection)
        percent(80);
    // Makes the relay keep the set-up; without it the blocks written so far are not committed.
    writeSingle(line, kRegSaveSetup, kSetupWord, 1);
    if (relayModel)
        percent((k + 3) * 10);
    else
        percent(reconnectionWritten ? 100 : 80);
    // If the document brought other user values, the remembered ones are out of date. At -1 they
    // match no request until the next identification reads the new ones.
    if (userCurrent.load() != documentCurrent)
        userCurrent = -1;
    if (userDelay.load() != documentDelay)
        userDelay = -1;
    markChanged();
    identifyAgain();
    return REQUEST_DONE;
}

// Sets the relay to local time, because the dates in its event records are read as local time too.
int XCDriverDeviceEightChannelRelay::setDeviceClock(XCDriverConnection* line) {
    if (!writeSingle(line, kRegBeginSetup, kSetupWord, kEightTries))
        return REQUEST_NO_ANSWER;
    XCDateTime now;
    // Taken after the begin word, so that retries on that write do not make the time old.
    now.setToNowLocal();
    const uint32_t word = packDateWord(now);
    // Two registers, high half first, as in the event records.
    const uint16_t clock[2] = {static_cast<uint16_t>(word >> 16), static_cast<uint16_t>(word & 0xFFFF)};
    if (writeBlock(line, kRegClock, clock, 2, kEightTries)) {
        writeSingle(line, kRegSaveSetup, kSetupWord, 1);
        return REQUEST_DONE;
    }
    writeSingle(line, kRegCancelSetup, kSetupWord, kEightTries);
    return REQUEST_NO_ANSWER;
}

// ------------------------------------------------------------ the event ring

// The relay packs its dates as the data files pack theirs (years from 2000).
uint32_t XCDriverDeviceEightChannelRelay::packDateWord(const XCDateTime& local) {
    return static_cast<uint32_t>(packTimestamp(local.toUnixTime(), 2000));
}

// Splits the word into year (6 bits from 2000), month (4), day (5), hour (5), minute (6) and
// second (6). For 5 March 2024 10:20:30 the fields are 24, 3, 5, 10, 20 and 30. Impossible dates
// give a default XCDateTime, which decodeEvent rejects through isValid.
XCDateTime XCDriverDeviceEightChannelRelay::unpackDateWord(uint32_t word) {
    const int year = 2000 + static_cast<int>(word >> 26);
    const int month = static_cast<int>((word >> 22) & 0xF);
    const int day = static_cast<int>((word >> 17) & 0x1F);
    if (month < 1 || month > 12 || day < 1 || ((word >> 12) & 0x1F) > 23 || ((word >> 6) & 0x3F) > 59 ||
        (word & 0x3F) > 59)
        return XCDateTime();
    // Catches dates such as 30 February. The month must have been checked first, because it is
    // used here to build a date.
    if (day > XCDateTime(year, month, 1, 0, 0, 0, 0, 0).getDaysInMonth())
        return XCDateTime();
    return XCDateTime(unpackTimestamp(word, 2000));
}

// Reads four bytes of date, two of current, one of channel and a check byte. A good record's eight
// bytes add up to 255 modulo 256: if the first seven sum to 300, which leaves 44, the check byte
// must be 211. A false result with empty set means an unused slot, without it a damaged record.
bool XCDriverDeviceEightChannelRelay::decodeEvent(const uint8_t* bytes, EventRecord& event, bool& empty) {
    unsigned sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += bytes[i];
    event.dateWord = eightDateWordOf(bytes);
    event.current = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    event.channel = bytes[6];
    // With all fields zero, a sum of 0 leaves only a zero check byte, so the whole slot is blank.
    empty = sum % 256 == 0 && event.dateWord == 0 && event.current == 0 && event.channel == 0;
    return sum % 256 == 255 && event.channel >= 1 && event.channel <= kChannels &&
           unpackDateWord(event.dateWord).isValid();
}

XCWString XCDriverDeviceEightChannelRelay::eventPath(const XCDateTime& utc) const {
    wchar_t path[1024];
    // If no path is filled in, the result is an empty string, which the callers treat as having no
    // file.
    path[0] = 0;
    getDataFilePath(path, 1024, utc, kHstKind);
    return XCWString(path);
}

// Moves events from one block of the ring into pendingEvents, which stays in date order in both
// directions. The ring position moves with each event handled, so the next read continues behind
// it.
void XCDriverDeviceEightChannelRelay::takeEvents(const uint8_t* bytes, int events) {
    const bool backwards = m_ring.eventMode == XCRelayEventRing::Backwards;
    for (int i = 0; i < events; ++i) {
        // A backward run visits the block from its end: three events are taken as 2, 1, 0, newest
        // first.
        const int index = backwards ? events - 1 - i : i;
        EventRecord event;
        bool empty = false;
        if (!decodeEvent(bytes + 8 * index, event, empty)) {
            // A blank slot means that no events lie beyond it in this direction.
            if (empty) {
                m_ring.stopAtCounter();
                break;
            }
            // A damaged record is passed over, but the ring still has to move, or the same record
            // would be read again and again.
            if (backwards)
                m_ring.stepBack();
            else
                m_ring.stepForward();
            continue;
        }
        if (!backwards) {
            m_ring.stepForward();
            pendingEvents.push_back(event);
            continue;
        }
        const XCWString path = eventPath(XCDateTime::localToUtc(unpackDateWord(event.dateWord)));
        // The newest stored event is remembered per file, so the file is opened once and not for
        // every event.
        if (!(path == m_lastLookedAt)) {
            m_lastLookedAt = path;
            EventRecord stored;
            m_hasStored = readNewestStored(path, stored);
            m_stored = stored;
        }
        // The year sits in the highest bits, so comparing the words compares the dates. An event
        // of the same second with another channel or current is not taken for the stored one and
        // is kept.
        if (m_hasStored && (m_stored.dateWord > event.dateWord ||
                            (m_stored.dateWord == event.dateWord && m_stored.channel == event.channel &&
                             m_stored.current == event.current))) {
            // Read back to what is already stored.
            m_ring.stopAtCounter();
            break;
        }
        m_ring.stepBack();
        // Each event is older than the one before, so it goes to the front and the queue ends up
        // oldest first.
        pendingEvents.push_front(event);
    }
    // Forward events are written at once. A backward run waits until it is complete, since its
    // oldest events arrive last.
    if (m_ring.eventMode == XCRelayEventRing::Forwards)
        flushPendingEvents();
}

// Takes the last record as the newest, which holds because events are appended in date order.
// Returns false, with stored unchanged, if there is no usable file or record.
bool XCDriverDeviceEightChannelRelay::readNewestStored(const XCWString& path, EventRecord& stored) {
    if (path.isEmpty())
        return false;
    CSyncLock files(&fileMutex);
    if (!lockOrReport(files, L"data file"))
        return false;
    XCStdFile file(true);
    if (!file.open(path, true))
        return false;
    const EightEventColumns column(file);
    const int count = file.recordCount();
    if (!column.found() || count <= 0 || !file.readRecord(count - 1))
        return false;
    const XCDateTime utc(file.getRecordDouble(column.date));
    // The file keeps UTC while the relay gives local time; converting back makes the two words
    // comparable.
    stored.dateWord = packDateWord(XCDateTime::utcToLocal(utc));
    stored.channel = static_cast<uint8_t>(file.getRecordInteger(column.channel) & 0xFF);
    // The file keeps the current in A (mA with its factor -3).
    stored.current =
        static_cast<uint16_t>(std::lround(file.getRecordDouble(column.current) * 1000.0) & 0xFFFF);
    return true;
}

bool XCDriverDeviceEightChannelRelay::createHstFile(const XCWString& path) {
    // Named from the model's data, not getType: the destructor may get here.
    StdFileLayout layout(m_model.fileName, "Alpha", true);
    layout.addHeaderDouble(1, 392, 1.0);
    layout.addHeaderDouble(1, 479, -3.0);
    layout.addRecordVariable(6, kEventChannelCode);
    layout.addRecordVariable(0, kEventCurrentCode);
    return writeStdFile(path, layout);
}

// Writes the queue to the files from the oldest event on. A result of 0 leaves the event that
// failed and all later ones queued for another try; an empty queue or switched-off history gives 1
// without touching a file.
int XCDriverDeviceEightChannelRelay::flushPendingEvents() {
    if (pendingEvents.empty() || !isHistoric())
        return 1;
    CSyncLock files(&fileMutex);
    if (!lockOrReport(files, L"data file"))
        return 0;
    XCStdFile file;
    // Remembers which file is open, so that successive events of one file share it and only a
    // change of path reopens.
    XCWString open;
    while (!pendingEvents.empty()) {
        const EventRecord& event = pendingEvents.front();
        const XCDateTime utc = XCDateTime::localToUtc(unpackDateWord(event.dateWord));
        const XCWString path = eventPath(utc);
        if (path.isEmpty())
            return 0;
        if (!(path == open)) {
            file.close();
            open = XCWString();
            // An existing file that does not open is never replaced.
            if (!file.open(path, false) && (!createHstFile(path) || !file.open(path, false)))
                return 0;
            open = path;
        }
        const EightEventColumns column(file);
        if (!column.found())
            return 0;
        // The file tells its records apart by the second: a second trip in
        // the same second goes to the next free second rather than being
        // refused for ever (and holding back every later event).
        XCDateTime when = utc;
        // A second trip at 12:00:05 is stored at 12:00:06, or at the next second still free. After
        // 59 moves the attempt is given up.
        for (int shift = 0;; ++shift) {
            if (!file.newRecord())
                return 0;
            file.setRecordDouble(column.date, when.toUnixTime());
            file.setRecordDouble(column.channel, event.channel);
            // The relay's milliamperes are stored as amperes, 300 as 0.3.
            file.setRecordDouble(column.current, event.current / 1000.0);
            if (file.appendRecord())
                break;
            // The append may have failed for another reason than a taken second. If no record is
            // found at that time, moving on would not help, so the event stays queued.
            if (shift >= 59 || file.findRecord(when, 0) < 0)
                return 0;
            when += XCTimeSpan(0, 0, 0, 1, 0, 0);
        }
        // Removed only after the append succeeded. The reference event points into the queue and
        // must not be used after this.
        pendingEvents.pop_front();
    }
    return 1;
}

// ------------------------------------------------------------------- history

bool XCDriverDeviceEightChannelRelay::queryHistory(HistoryRecordSet& records, const XCDateTime& from,
                                                   const XCDateTime& to) {
    // Maps each channel to its cell in the result rows; -1 marks a channel nobody asked for.
    int cells[kChannels];
    bool trips = false, others = false;
    for (int& cell : cells)
        cell = -1;
    for (const HistoryRecordSet::Requested& r : records.requestedVariables(*this)) {
        // Trip currents come from the ".hst" files and are sorted out here; any other variable is
        // left to the base class.
        if (r.code >= EightVars::kTrips && r.code < EightVars::kTrips + kChannels) {
            cells[r.code - EightVars::kTrips] = r.cell;
            trips = true;
        } else {
            others = true;
        }
    }
    // An invalid period skips the trips, but the other variables are still passed on.
    if (trips && from.isValid() && to.isValid()) {
        records.lowerFirstPeriod(storePeriod());
        // Goes through the files month by month, beginning with the month of from. The result of
        // readHstFile is not used, so a month without a file does not end the query.
        for (XCDateTime month = dataFileMonth(from, 0); month.isValid() && month <= to;
             month = dataFileMonth(month, 1))
            readHstFile(records, from, to, eventPath(month), cells);
    }
    if (others)
        return XCDriverDeviceRelay::queryHistory(records, from, to);
    return true;
}

// Adds the requested channels' trips between from and to, both included. Returns false if the file
// cannot be used, and true also when it simply holds nothing for the period.
bool XCDriverDeviceEightChannelRelay::readHstFile(HistoryRecordSet& records, const XCDateTime& from,
                                                  const XCDateTime& to, const XCWString& path,
                                                  const int* cells) {
    if (path.isEmpty())
        return false;
    // Appends of the polling thread take the same lock.
    CSyncLock files(&fileMutex);
    if (!lockOrReport(files, L"data file"))
        return false;
    XCStdFile file(true);
    if (!file.open(path, true))
        return false;
    const XCDateTime first = file.firstRecordDate();
    const XCDateTime last = file.lastRecordDate();
    // Spares reading the records when the file's dates lie wholly outside the period.
    if (first.isValid() && last.isValid() && (to < first || last < from))
        return true;
    const EightEventColumns column(file);
    if (!column.found())
        return false;
    const XCTimeSpan step(0, 0, 0, 0, 20, 0);
    for (int i = 0, n = file.recordCount(); i < n; ++i) {
        if (!file.readRecord(i))
            continue;
        XCDateTime when(file.getRecordDouble(column.date));
        if (when < from)
            continue;
        // The records are in date order, so the first one past the end finishes the file.
        if (to < when)
            return true;
        const int number = static_cast<int>(file.getRecordInteger(column.channel));
        // Checked before cells is indexed, because the number comes from the file.
        if (number < 1 || number > kChannels || cells[number - 1] < 0)
            continue;
        const int cell = cells[number - 1];
        // Trips of different channels at the same time share a row; only a filled cell of the same
        // channel calls for another one.
        HistoryRecordSet::Row* row = records.findOrInsertRecord(when);
        // Two trips of a channel in one instant get rows 20 ms apart.
        for (int moves = 0; row && row->hasValue(cell) && moves < 1000; ++moves) {
            when += step;
            row = records.findOrInsertRecord(when);
        }
        // In A: the file's factor -3 turns its mA into amperes.
        if (row)
            row->setDouble(cell, file.getRecordDouble(column.current));
    }
    return true;
}
