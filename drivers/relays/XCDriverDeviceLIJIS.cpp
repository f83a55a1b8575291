#include "drivers/relays/XCDriverDeviceLIJIS.h"

#include <cstdio>
#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/relays/XCDriverVarsDeviceLIJIS.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/xml/TextXml.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/BuilderParts.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceLIJIS LijisVars;

// A built-in sequence row: reconnections, closing minutes, up to ten steps
// (count, seconds); the steps end at the first count 0.
struct LijisSequenceRow {
    int32_t reconnections;
    int32_t finalMinutes;
    int32_t steps[10][2];
};

const LijisSequenceRow kLijisDifferentialRows[] = {
    {0, 0, {}},
    {6, 15, {{1, 8}, {1, 16}, {1, 30}, {1, 59}, {1, 115}, {1, 224}}},
    {30, 15, {{1, 20}, {1, 40}, {28, 300}}},
    {8, 15, {{1, 30}, {1, 60}, {1, 120}, {1, 180}, {1, 240}, {1, 300}, {1, 360}, {1, 420}}},
    {6, 15, {{1, 10}, {1, 20}, {1, 30}, {1, 60}, {1, 130}, {1, 600}}},
    {6, 15, {{1, 120}, {1, 240}, {4, 480}}},
    {7, 15, {{1, 30}, {1, 60}, {1, 120}, {1, 180}, {1, 240}, {1, 480}, {1, 960}}},
    {10, 30, {{10, 60}}},
    {10, 30, {{10, 90}}},
    {8, 15, {{1, 120}, {1, 240}, {6, 360}}},
    {10, 30, {{10, 180}}},
    {6, 15, {{1, 120}, {1, 240}, {1, 480}, {1, 960}, {1, 1920}, {1, 3840}}},
    {10, 60, {{10, 90}}},
    {6, 15, {{6, 8}}},
};
// Rows 11 and 12 of the table of firmware above 2.2.
const LijisSequenceRow kLijisDifferentialRow11Later = {
    7, 15, {{1, 120}, {1, 240}, {1, 480}, {1, 960}, {3, 1920}}};
const LijisSequenceRow kLijisDifferentialRow12Later = {31, 60, {{1, 120}, {1, 240}, {29, 360}}};
const int kLijisLaterTableVersion = 22;

const LijisSequenceRow kLijisShortCircuitRows[] = {
    {0, 30, {}},        {2, 60, {{2, 60}}},  {2, 30, {{2, 60}}}, {2, 60, {{2, 90}}},
    {2, 30, {{2, 90}}}, {2, 30, {{2, 180}}}, {2, 30, {{2, 30}}}, {6, 30, {{6, 30}}},
};

const std::vector<int> kLijisThresholds = {30, 100, 300, 500, 1000, 3000, 5000, 10000, 30000};
const std::vector<int> kLijisDelays = {20, 1, 2, 100, 200, 300, 400, 500, 750, 1000, 3000, 5000, 10000};
const double kLijisPreAlarms[] = {0.0, 50.0, 60.0, 70.0, 80.0};

const uint32_t kLijisSerialBlock = 10000000u;
const uint32_t kLijisPlainBlock = 150;
const uint32_t kLijisReclosingBlock = 151;
const int kLijisTries = 3;
const int kLijisTablePositions = 32;
const int kLijisTablePauseMs = 50;
const int kLijisSetupPauseMs = 500;
const int kLijisSettleMs = 5000;
const int kLijisMaxFiredCurrent = 8;
const int kLijisMaxFiredDelay = 12;

XCReconnectionSequence lijisSequence(const LijisSequenceRow& row) {
    XCReconnectionSequence sequence(row.reconnections, row.finalMinutes);
    for (const auto& step : row.steps) {
        if (step[0] == 0)
            break;
        sequence.addStep(step[0], step[1]);
    }
    return sequence;
}

uint32_t lijisSerial(const XCModBusTransaction& t) {
    return (static_cast<uint32_t>(t.getRegister(XCDriverDeviceLIJIS::kRegSerial)) << 16) |
           static_cast<uint32_t>(t.getRegister(XCDriverDeviceLIJIS::kRegSerial + 1));
}

// Base-10 number of a document text; 0 when it holds none.
long lijisNumber(const XCWString& text) {
    return std::wcstol(text.data(), nullptr, 10);
}

XCWString lijisInt(long value) {
    wchar_t text[24];
    std::swprintf(text, 24, L"%ld", value);
    return XCWString(text);
}

// A protection write's value: the document's text (default "0") when it
// is a decimal number within 0..limit, else -1.
int lijisProtectionIndex(const XmlNode* information, const wchar_t* key, int limit) {
    XCWString text;
    if (information)
        information->getChildText(text, key, L"0");
    else
        text = XCWString(L"0");
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.data(), &end, 10);
    if (end == text.data() || value < 0 || value > limit)
        return -1;
    return static_cast<int>(value);
}

// The register of a document key written as a word: the value of `word`
// when the text equals it, else `other`.
uint16_t lijisWord(const XmlNode* information, const wchar_t* key, const wchar_t* word, uint16_t match,
                   uint16_t other) {
    XCWString text;
    information->getChildText(text, key, L"");
    return text == XCWString(word) ? match : other;
}

uint16_t lijisDecimal(const XmlNode* information, const wchar_t* key) {
    XCWString text;
    information->getChildText(text, key, L"0");
    return static_cast<uint16_t>(lijisNumber(text));
}

} // namespace

XCWString& formatCutElementText(int code, XCWString& out) {
    out = XCWString();
    switch (code) {
    case 0:
        return getLanguageString(32945, out);
    case 1:
        return getLanguageString(32941, out);
    case 2: {
        XCWString second;
        getLanguageString(32941, out);
        out += L" + ";
        out += getLanguageString(32946, second);
        return out;
    }
    default:
        out = XCWString(L"?");
        return out;
    }
}

XCDriverDeviceLIJIS::XCDriverDeviceLIJIS()
    : XCDriverDeviceRelay(new XCDriverVarsDeviceLIJIS()), firmwareVersion(0), modelVariant(1),
      firedCurrentIndex(0), firedDelayIndex(0), preAlarmThreshold(0.0), preAlarmMode(0), workModeFlag(1),
      cutElement(0), statusWord(0), stateCode(0) {
    maxErrors = kMaxErrors;
}

XCDriverDeviceLIJIS::~XCDriverDeviceLIJIS() = default;

// ------------------------------------------------------------ configuration

bool XCDriverDeviceLIJIS::forceVariableByHandle(VariableHandle handle, const XCValue& value) {
    if (value.getType() != XCValue::TypeDouble || (value.getDouble() != 0.0 && value.getDouble() != 1.0))
        return false;
    return XCDriverDeviceRelay::forceVariableByHandle(handle, value);
}

int XCDriverDeviceLIJIS::start() {
    XCDriverDeviceRelay::start();
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return 1;
}

// ---------------------------------------------------------- protection lists

void XCDriverDeviceLIJIS::buildTables(int flags) {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    if (flags & kTablesThresholds)
        thresholdCurrents = kLijisThresholds;
    if (flags & kTablesDelays)
        delayTimes = kLijisDelays;
    if (flags & kTablesDifferential) {
        differentialSequences.clear();
        const bool later = firmwareVersion > kLijisLaterTableVersion;
        int index = 0;
        for (const LijisSequenceRow& row : kLijisDifferentialRows) {
            const LijisSequenceRow& chosen = later && index == 11   ? kLijisDifferentialRow11Later
                                             : later && index == 12 ? kLijisDifferentialRow12Later
                                                                    : row;
            differentialSequences.push_back(lijisSequence(chosen));
            ++index;
        }
    }
    if (flags & kTablesShortCircuit) {
        shortCircuitSequences.clear();
        for (const LijisSequenceRow& row : kLijisShortCircuitRows)
            shortCircuitSequences.push_back(lijisSequence(row));
    }
}

double XCDriverDeviceLIJIS::getChannelThreshold() {
    bool empty = false;
    {
        std::lock_guard<std::mutex> lock(m_listsMutex);
        empty = thresholdCurrents.empty();
    }
    if (empty)
        buildTables(kTablesThresholds);
    std::lock_guard<std::mutex> lock(m_listsMutex);
    const int index = firedCurrentIndex >= 0 && firedCurrentIndex < static_cast<int>(thresholdCurrents.size())
                          ? firedCurrentIndex
                          : 0;
    return thresholdCurrents[static_cast<size_t>(index)] / 1000.0;
}

int XCDriverDeviceLIJIS::getChannelDelay() {
    bool empty = false;
    {
        std::lock_guard<std::mutex> lock(m_listsMutex);
        empty = delayTimes.empty();
    }
    if (empty)
        buildTables(kTablesDelays);
    std::lock_guard<std::mutex> lock(m_listsMutex);
    const int index =
        firedDelayIndex >= 0 && firedDelayIndex < static_cast<int>(delayTimes.size()) ? firedDelayIndex : 0;
    return delayTimes[static_cast<size_t>(index)];
}

int XCDriverDeviceLIJIS::getFirmwareVersion() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return firmwareVersion;
}

double XCDriverDeviceLIJIS::getPreAlarmThreshold() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return preAlarmThreshold;
}

int XCDriverDeviceLIJIS::getPreAlarmMode() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return preAlarmMode;
}

int XCDriverDeviceLIJIS::getWorkModeFlag() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return workModeFlag;
}

int XCDriverDeviceLIJIS::getCutElement() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return cutElement;
}

std::vector<int> XCDriverDeviceLIJIS::getThresholdCurrents() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return thresholdCurrents;
}

std::vector<int> XCDriverDeviceLIJIS::getDelayTimes() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return delayTimes;
}

std::vector<XCReconnectionSequence> XCDriverDeviceLIJIS::getDifferentialSequences() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return differentialSequences;
}

std::vector<XCReconnectionSequence> XCDriverDeviceLIJIS::getShortCircuitSequences() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return shortCircuitSequences;
}

bool XCDriverDeviceLIJIS::readDeviceTables(XCDriverConnection* line) {
    // Read into local lists, then replaced at once: a view sees the old
    // lists or the new ones.
    std::vector<int> thresholds, delays;
    bool thresholdsOpen = true, delaysOpen = true;
    for (int i = 0; i < kLijisTablePositions && (thresholdsOpen || delaysOpen); ++i) {
        const uint16_t word = pointerWord(i);
        if (thresholdsOpen && !writeRelayRegister(line, stationNumber, kRegThresholdTable, word, 1))
            return false;
        if (delaysOpen && !writeRelayRegister(line, stationNumber, kRegDelayTable, word, 1))
            return false;
        relayPause(kLijisTablePauseMs);
        XCModBusTransaction threshold(40, 0), delay(40, 0);
        if (!readRelayInputs(line, threshold, kRegThresholdTable, 1, 1) ||
            !readRelayInputs(line, delay, kRegDelayTable, 1, 1))
            return false;
        if (thresholdsOpen) {
            const int value = threshold.getRegister(kRegThresholdTable);
            if (value == 0)
                thresholdsOpen = false;
            else
                thresholds.push_back(value);
        }
        if (delaysOpen) {
            const int value = delay.getRegister(kRegDelayTable);
            if (value == 0)
                delaysOpen = false;
            else
                delays.push_back(value);
        }
    }
    std::lock_guard<std::mutex> lock(m_listsMutex);
    thresholdCurrents = thresholds.empty() ? kLijisThresholds : thresholds;
    delayTimes = delays.empty() ? kLijisDelays : delays;
    return true;
}

void XCDriverDeviceLIJIS::fillTablesFromDevice(XCDriverConnection* line) {
    if (!readDeviceTables(line))
        buildTables(kTablesThresholds | kTablesDelays);
}

void XCDriverDeviceLIJIS::readDeviceSequences(XCDriverConnection* line) {
    XCReconnectionSequence differential(0, 0), shortCircuit(0, 0);
    const bool differentialRead = readPointedSequence(line, kRegDifferentialSequence, 6, differential);
    const bool shortCircuitRead = readPointedSequence(line, kRegShortCircuitSequence, 6, shortCircuit);
    std::lock_guard<std::mutex> lock(m_listsMutex);
    if (differentialRead)
        differentialSequences.push_back(differential);
    if (shortCircuitRead)
        shortCircuitSequences.push_back(shortCircuit);
}

void XCDriverDeviceLIJIS::setIndexes(int firedCurrent, int firedDelay) {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    firedCurrentIndex = firedCurrent < static_cast<int>(thresholdCurrents.size()) ? firedCurrent : 0;
    firedDelayIndex = firedDelay < static_cast<int>(delayTimes.size()) ? firedDelay : 0;
}

// ----------------------------------------------------------- identification

bool XCDriverDeviceLIJIS::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction serialRead(40, 0);
    if (!readRelayInputs(line, serialRead, kRegSerial, 2, 1))
        return false;
    if (presenceOnly)
        return true;
    const uint32_t block = lijisSerial(serialRead) / kLijisSerialBlock;
    bool read = false;
    if (block == kLijisPlainBlock) {
        modelVariant = 1;
        read = readSetupPlain(line);
    } else if (block == kLijisReclosingBlock) {
        modelVariant = 2;
        read = readSetupReclosing(line);
    } else {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    if (!read)
        return false;
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return true;
}

bool XCDriverDeviceLIJIS::readSetupPlain(XCDriverConnection* line) {
    if (modelVariant.load() != 1)
        return false;
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegFiredCurrent, 11, 1))
        return false;
    {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable")) {
            if (XCVSVariable* second = findVariableByCode(LijisVars::kSecondOutput)) {
                XCString description;
                makeTextXml(description, TextIdPart(32203).c_str(), static_cast<const char*>(nullptr));
                second->setDescriptionText(description.data());
            }
            for (uint32_t code = LijisVars::kFirstCounter; code <= LijisVars::kLastCounter; ++code)
                if (XCVSVariable* counter = findVariableByCode(code))
                    counter->disable();
        }
    }
    const int version = t.getRegister(kRegVersion);
    bool empty = false;
    {
        std::lock_guard<std::mutex> lock(m_listsMutex);
        workModeFlag = t.getRegister(kRegWorkMode) != 0 ? 1 : 0;
        empty = thresholdCurrents.empty() || delayTimes.empty();
    }
    if (empty) {
        // Firmware up to 1.0 has no tables to show.
        if (version <= 10)
            buildTables(kTablesThresholds | kTablesDelays);
        else
            fillTablesFromDevice(line);
    }
    setIndexes(t.getRegister(kRegFiredCurrent), t.getRegister(kRegFiredDelay));
    const int preAlarm = t.getRegister(kRegPreAlarmThreshold);
    std::lock_guard<std::mutex> lock(m_listsMutex);
    if (version >= 11 && preAlarm == 5) {
        preAlarmThreshold = 0.0;
        preAlarmMode = 2;
    } else {
        preAlarmThreshold = kLijisPreAlarms[preAlarm < 5 ? preAlarm : 0];
        preAlarmMode = preAlarmThreshold != 0.0 ? 1 : 0;
    }
    return true;
}

bool XCDriverDeviceLIJIS::readSetupReclosing(XCDriverConnection* line) {
    if (modelVariant.load() != 2)
        return false;
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegFiredCurrent, 11, 1))
        return false;
    bool tablesEmpty = false, sequencesEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_listsMutex);
        firmwareVersion = t.getRegister(kRegVersion);
        preAlarmMode = 0;
        preAlarmThreshold = 0.0;
        workModeFlag = t.getRegister(kRegWorkMode) != 0 ? 1 : 0;
        cutElement = t.getRegister(kRegCutElement);
        tablesEmpty = thresholdCurrents.empty() || delayTimes.empty();
        sequencesEmpty = differentialSequences.empty() || shortCircuitSequences.empty();
    }
    {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable")) {
            static_cast<XCDriverVarsDeviceLIJIS*>(getVariables())->replaceMainOutputByState();
            if (XCVSVariable* second = findVariableByCode(LijisVars::kSecondOutput))
                second->disable();
            for (uint32_t code = LijisVars::kFirstCounter; code <= LijisVars::kLastCounter; ++code)
                if (XCVSVariable* counter = findVariableByCode(code))
                    counter->enable();
        }
    }
    if (tablesEmpty)
        fillTablesFromDevice(line);
    if (sequencesEmpty) {
        // The built-in rows, then the relay's own current sequence.
        buildTables(kTablesDifferential | kTablesShortCircuit);
        readDeviceSequences(line);
    }
    setIndexes(t.getRegister(kRegFiredCurrent), t.getRegister(kRegFiredDelay));
    return true;
}

int XCDriverDeviceLIJIS::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegSerial, 2, kLijisTries))
        return REQUEST_NO_ANSWER;
    const uint32_t block = lijisSerial(t) / kLijisSerialBlock;
    return block == kLijisPlainBlock || block == kLijisReclosingBlock ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

bool XCDriverDeviceLIJIS::isBaudRateSupported(int speedCode) const {
    return relaySpeedNumber(speedCode) >= 0;
}

int XCDriverDeviceLIJIS::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    if (newStation < 1 && speedCode == 0)
        return 1;
    int deviceSpeed = relaySpeedNumber(speedCode);
    if (deviceSpeed == kNoSpeed)
        return 0;
    XCModBusTransaction current(40, 0);
    if (!readRelayInputs(line, current, kRegSpeed, 1, kLijisTries))
        return 0;
    if (speedCode == 0) {
        deviceSpeed = current.getRegister(kRegSpeed);
        if (deviceSpeed > 6)
            deviceSpeed = 3;
    }
    const int station = newStation > 0 ? (newStation & 0xFF) : stationNumber;
    const int closeStation = newStation > 0 ? newStation : stationNumber;
    const SetupFrame frame = {kRegSetupLock, kSetupOpenWord, kSetupCloseWord, kLijisSetupPauseMs};
    const SetupWriteResult result = writeFramedSetup(line, frame, kLijisTries, closeStation, [&] {
        const uint8_t data[6] = {static_cast<uint8_t>(station >> 8),
                                 static_cast<uint8_t>(station & 0xFF),
                                 0,
                                 static_cast<uint8_t>(deviceSpeed),
                                 0,
                                 0};
        XCModBusTransaction t(40, 0);
        return writeRegistersWithRetry(t, line, stationNumber, 0, 3, data, 16, kLijisTries);
    });
    return result == SetupWritten ? 1 : 0;
}

// ------------------------------------------------------------------- polling

int XCDriverDeviceLIJIS::pollStep(XCDriverConnection* line) {
    if (!checkLine(line))
        return 2;
    int code = 0;
    ProtectionRecord work;
    if (m_request.take(code, work))
        return serveProtectionRequest(line, code, work);
    return XCDriverDeviceRelay::pollStep(line);
}

XCDriverDevice::PollTransactionResult XCDriverDeviceLIJIS::pollTransaction(XCDriverConnection* line) {
    if (isWritePending())
        writePendingValues(line);
    const bool reclosing = modelVariant.load() == 2;
    XCModBusTransaction t(40, 0);
    switch (pollStepIndex) {
    case 0:
        if (!readRelayInputs(line, t, kRegStatus, 1, 1))
            return PollRetry;
        statusWord = t.getRegister(kRegStatus);
        pollStepIndex = reclosing ? 1 : 2;
        return PollContinue;
    case 1:
        if (!readRelayInputs(line, t, kRegPreAlarmThreshold, 1, 1))
            return PollRetry;
        stateCode = t.getRegister(kRegPreAlarmThreshold);
        pollStepIndex = 2;
        return PollContinue;
    case 2:
        break;
    default:
        pollStepIndex = 0;
        return PollContinue;
    }
    if (!readRelayInputs(line, t, kRegCounters, 7, 1))
        return PollRetry;
    {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable")) {
            const int status = statusWord.load();
            const int outputs = t.getRegister(kRegOutputs);
            if (reclosing) {
                setRelayValue(LijisVars::kMainOutput, (status >> 12) & 1 ? 6.0 : stateCode.load());
                setRelayValue(LijisVars::kSecondOutput, 0.0);
            } else {
                setRelayValue(LijisVars::kSecondOutput, (outputs >> 4) & 1 ? 1.0 : 0.0);
                double main = 0.0;
                if (outputs & 1)
                    main = (status >> 12) & 1 ? 2.0 : (status >> 9) & 1 ? 3.0 : 1.0;
                setRelayValue(LijisVars::kMainOutput, main);
            }
            setRelayValue(LijisVars::kLeakage, t.getRegister(kRegLeakage) * 0.001);
            setRelayValue(LijisVars::kTripLeakage, t.getRegister(kRegTripLeakage) * 0.001);
            setRelayValue(5, t.getRegister(18));
            setRelayValue(6, t.getRegister(23));
            setRelayValue(7, t.getRegister(19));
            setRelayValue(8, t.getRegister(24));
        }
    }
    finishRelayCycle();
    return PollCycleDone;
}

int XCDriverDeviceLIJIS::writePendingValues(XCDriverConnection* line) {
    XCVSVariable* command = findVariableByCode(LijisVars::kCommand);
    double forced = -1.0;
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return 0;
        if (!command || !command->hasForcedValue()) {
            setPendingWrites(false);
            return 1;
        }
        command->getForcedDouble(forced);
        if (forced != 0.0 && forced != 1.0) {
            command->clearForcedValue();
            setPendingWrites(false);
            return 1;
        }
    }
    const uint16_t word = forced == 1.0 ? 0xFFFF : 0x0000;
    // The bus exchange runs without the variables' lock; a command forced
    // again meanwhile stays pending.
    if (!writeRelayRegister(line, stationNumber, kRegCommand, word, kLijisTries))
        return 0;
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return 1;
    double now = -1.0;
    if (command->hasForcedValue() && command->getForcedDouble(now) == forced)
        command->clearForcedValue();
    setPendingWrites(command->hasForcedValue());
    return 1;
}

// -------------------------------------------------------- protection requests

bool XCDriverDeviceLIJIS::requestProtectionRead(XmlDocument& document) {
    if (!acceptsChannelRequests())
        return false;
    ProtectionRecord record;
    if (!handOff(m_request, ProtectionRequest::kReadChannelConfig, record, false))
        return false;
    // The answer is written here, in the caller's thread, from the registers
    // the polling thread read.
    XmlNode* information = document.createRoot(L"main")->addChild(L"information");
    const bool reclosing = record.variant == 2;
    auto reg = [&record](int r) { return lijisInt(record.registers[r - kRegWorkHz]); };
    information->setChildText(L"hasPreAlarm", reclosing ? L"F" : L"T");
    information->setChildText(L"hasInductivePolarity", reclosing ? L"F" : L"T");
    information->setChildText(L"hasReconnection", reclosing ? L"T" : L"F");
    information->setChildText(L"id", getId());
    information->setChildText(L"stNum", lijisInt(stationNumber));
    information->setChildText(L"workHz", reg(kRegWorkHz));
    information->setChildText(L"firedCurrent", reg(kRegFiredCurrent));
    information->setChildText(L"firedDelay", reg(kRegFiredDelay));
    information->setChildText(L"version", reg(kRegVersion));
    if (reclosing) {
        information->setChildText(L"reconnectionLatchPolarity", reg(kRegPolarity));
        information->setChildText(L"reconnectionWorkMode", reg(kRegWorkMode));
        information->setChildText(L"reconnectionCutElement", reg(kRegCutElement));
        information->setChildText(L"reconnectionDifferentialTime", reg(kRegDifferentialTime));
        information->setChildText(L"reconnectionShortCircuitTime", reg(kRegShortCircuitTime));
        information->setChildText(L"hasPreAlarmMain", L"F");
    } else {
        information->setChildText(L"inductivePolarity", reg(kRegInductivePolarity));
        information->setChildText(L"preAlarmThreshold", reg(kRegPreAlarmThreshold));
        information->setChildText(L"preAlarmDelay", reg(kRegPreAlarmDelay));
        information->setChildText(L"preAlarmPolarity", reg(kRegPolarity));
        information->setChildText(L"preAlarmWorkMode", reg(kRegWorkMode));
        information->setChildText(L"hasPreAlarmMain",
                                  record.registers[kRegVersion - kRegWorkHz] >= 11 ? L"T" : L"F");
    }
    return true;
}

bool XCDriverDeviceLIJIS::requestProtectionWrite(XmlDocument& document) {
    if (!acceptsChannelRequests())
        return false;
    const XmlNode* root = document.getRoot();
    const XmlNode* information = root ? root->findNode(L"information") : nullptr;
    ProtectionRecord record;
    record.firedCurrent = lijisProtectionIndex(information, L"firedCurrent", kLijisMaxFiredCurrent);
    record.firedDelay = lijisProtectionIndex(information, L"firedDelay", kLijisMaxFiredDelay);
    if (record.firedCurrent < 0 || record.firedDelay < 0)
        return false;
    return handOff(m_request, ProtectionRequest::kWriteChannelConfig, record, true);
}

int XCDriverDeviceLIJIS::serveProtectionRequest(XCDriverConnection* line, int code, ProtectionRecord& work) {
    bool ok = false;
    if (code == ProtectionRequest::kReadChannelConfig) {
        XCModBusTransaction t(40, 0);
        ok = readRelayInputs(line, t, kRegWorkHz, 15, kMaxErrors);
        if (ok) {
            work.variant = modelVariant.load();
            for (int r = 0; r < 15; ++r)
                work.registers[r] = static_cast<uint16_t>(t.getRegister(kRegWorkHz + r));
        }
    } else if (code == ProtectionRequest::kWriteChannelConfig) {
        ok = writeFiredSettings(line, work);
    }
    m_request.finish(work, ok);
    return ok ? 2 : 1;
}

bool XCDriverDeviceLIJIS::writeFiredSettings(XCDriverConnection* line, const ProtectionRecord& work) {
    const SetupFrame frame = {kRegSetupLock, kSetupOpenWord, kSetupCloseWord, kLijisSetupPauseMs};
    const SetupWriteResult result = writeFramedSetup(line, frame, kLijisTries, stationNumber, [&] {
        const uint8_t data[4] = {
            static_cast<uint8_t>(work.firedCurrent >> 8), static_cast<uint8_t>(work.firedCurrent & 0xFF),
            static_cast<uint8_t>(work.firedDelay >> 8), static_cast<uint8_t>(work.firedDelay & 0xFF)};
        XCModBusTransaction t(40, 0);
        return writeRegistersWithRetry(t, line, stationNumber, kRegFiredCurrent, 2, data, 16, kLijisTries);
    });
    if (result != SetupWritten)
        return false;
    // The relay takes a while to apply its new protection values.
    relayPause(kLijisSettleMs);
    identifyAgain();
    return true;
}

// ----------------------------------------------------------- device requests

int XCDriverDeviceLIJIS::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const int base = XCDriverDeviceRelay::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2))
        return base;
    const int prepared = prepareSetupRequest(line, kLijisTries);
    if (prepared != REQUEST_DONE)
        return prepared;
    if (!document)
        return REQUEST_UNSUPPORTED;
    return type == 1 ? readSetupXml(line, progress, document) : writeSetupXml(line, progress, document);
}

int XCDriverDeviceLIJIS::readSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                      XmlDocument* document) {
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    XmlNode* thresholds = root->addChild(L"thresholdCurrentTable");
    XmlNode* delays = root->addChild(L"delayTimeTable");
    XmlNode* differential = root->addChild(L"reconnectionDifferentialSequenceTable");
    XmlNode* shortCircuit = root->addChild(L"reconnectionShortCircuitSequenceTable");
    XmlNode* cutElements = root->addChild(L"reconnectionCutElementStringTable");
    setupProgress(progress, 0.0);
    XCModBusTransaction serialRead(40, 0);
    if (!readRelayInputs(line, serialRead, kRegSerial, 2, kLijisTries))
        return REQUEST_NO_ANSWER;
    const uint32_t block = lijisSerial(serialRead) / kLijisSerialBlock;
    const bool reclosing = block == kLijisReclosingBlock;
    setupProgress(progress, 50.0);
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegWorkHz, 15, kLijisTries))
        return REQUEST_NO_ANSWER;
    setupProgress(progress, 100.0);

    auto reg = [&t](int r) { return static_cast<long>(t.getRegister(r)); };
    information->setChildText(L"model", block == kLijisPlainBlock ? L"LIJIS"
                                        : reclosing               ? L"LIJIS RA"
                                                                  : L"UNKNOWN");
    information->setChildText(L"workHz", reg(kRegWorkHz) == 60 ? L"60" : L"50");
    information->setChildText(L"firedCurrent", lijisInt(reg(kRegFiredCurrent)));
    information->setChildText(L"firedDelay", lijisInt(reg(kRegFiredDelay)));
    wchar_t version[32];
    std::swprintf(version, 32, L"%.01f", reg(kRegVersion) / 10.0);
    information->setChildText(L"version", version);
    if (reclosing) {
        information->setChildText(L"reconnectionLatchPolarity", reg(kRegPolarity) != 0 ? L"NC" : L"NO");
        information->setChildText(L"reconnectionWorkMode", reg(kRegWorkMode) == 1 ? L"NORMAL" : L"DISABLED");
        information->setChildText(L"reconnectionCutElement", lijisInt(reg(kRegCutElement)));
        information->setChildText(L"reconnectionDifferentialTime", lijisInt(reg(kRegDifferentialTime)));
        information->setChildText(L"reconnectionShortCircuitTime", lijisInt(reg(kRegShortCircuitTime)));
    } else {
        information->setChildText(L"inductivePolarity",
                                  reg(kRegInductivePolarity) == 1 ? L"POSITIVE" : L"STANDARD");
        information->setChildText(L"preAlarmThreshold", lijisInt(reg(kRegPreAlarmThreshold)));
        information->setChildText(L"preAlarmDelay", lijisInt(reg(kRegPreAlarmDelay)));
        information->setChildText(L"preAlarmPolarity", reg(kRegPolarity) == 1 ? L"POSITIVE" : L"STANDARD");
        information->setChildText(L"preAlarmWorkMode", reg(kRegWorkMode) != 0 ? L"RECUPERABLE" : L"NORMAL");
    }
    information->setChildText(L"hasPreAlarmMain", !reclosing && reg(kRegVersion) >= 11 ? L"T" : L"F");
    information->setChildText(L"hasPreAlarm", reclosing ? L"F" : L"T");
    information->setChildText(L"hasInductivePolarity", reclosing ? L"F" : L"T");
    information->setChildText(L"hasReconnection", reclosing ? L"T" : L"F");

    std::vector<int> thresholdList, delayList;
    std::vector<XCReconnectionSequence> differentialList, shortCircuitList;
    {
        std::lock_guard<std::mutex> lock(m_listsMutex);
        thresholdList = thresholdCurrents;
        delayList = delayTimes;
        differentialList = differentialSequences;
        shortCircuitList = shortCircuitSequences;
    }
    XCWString value;
    for (size_t i = 0; i < thresholdList.size(); ++i) {
        formatNumber(value, thresholdList[i] / 1000.0, -2, false);
        addSetupTableEntry(thresholds, L"thresholdCurrent", static_cast<int>(i), value);
    }
    for (size_t i = 0; i < delayList.size(); ++i)
        addSetupTableEntry(delays, L"delayTime", static_cast<int>(i),
                           formatDelayTimeText(delayList[i], value));
    for (size_t i = 0; i < differentialList.size(); ++i)
        addSetupTableEntry(differential, L"reconnectionDifferentialSequence", static_cast<int>(i),
                           differentialList[i].toText(value));
    for (size_t i = 0; i < shortCircuitList.size(); ++i)
        addSetupTableEntry(shortCircuit, L"reconnectionShortCircuitSequence", static_cast<int>(i),
                           shortCircuitList[i].toText(value));
    for (int i = 0; i < 3; ++i)
        addSetupTableEntry(cutElements, L"reconnectionCutElementString", i, formatCutElementText(i, value));
    return REQUEST_DONE;
}

int XCDriverDeviceLIJIS::writeSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    XmlNode* root = document->getRoot();
    const XmlNode* information = root ? root->findNode(L"information") : nullptr;
    if (!information)
        return REQUEST_UNSUPPORTED;
    XCWString model;
    information->getChildText(model, L"model", L"");
    const bool reclosing = model == XCWString(L"LIJIS RA");
    const uint16_t workHz = lijisWord(information, L"workHz", L"60", 60, 50);
    const uint16_t firedCurrent = lijisDecimal(information, L"firedCurrent");
    const uint16_t firedDelay = lijisDecimal(information, L"firedDelay");

    // The blocks of the form: first register and values, each one exchange.
    struct Block {
        int first;
        std::vector<uint16_t> values;
    };
    std::vector<Block> blocks;
    if (reclosing) {
        blocks.push_back({kRegWorkHz, {workHz, firedCurrent, firedDelay}});
        blocks.push_back({kRegPolarity,
                          {lijisWord(information, L"reconnectionLatchPolarity", L"NO", 0, 1),
                           lijisWord(information, L"reconnectionWorkMode", L"NORMAL", 1, 0)}});
        blocks.push_back({kRegCutElement, {lijisDecimal(information, L"reconnectionCutElement")}});
        blocks.push_back({kRegDifferentialTime,
                          {lijisDecimal(information, L"reconnectionDifferentialTime"),
                           lijisDecimal(information, L"reconnectionShortCircuitTime")}});
    } else {
        blocks.push_back(
            {kRegWorkHz,
             {workHz, firedCurrent, firedDelay,
              lijisWord(information, L"inductivePolarity", L"POSITIVE", 1, 0),
              lijisDecimal(information, L"preAlarmThreshold"), lijisDecimal(information, L"preAlarmDelay"),
              lijisWord(information, L"preAlarmPolarity", L"POSITIVE", 1, 0),
              lijisWord(information, L"preAlarmWorkMode", L"NORMAL", 0, 1)}});
    }
    const double step = 100.0 / static_cast<double>(blocks.size());
    auto writeBlock = [&](const Block& block) {
        XCModBusTransaction t(40, 0);
        if (block.values.size() == 1)
            return writeRelayRegister(line, stationNumber, block.first, block.values[0], 1);
        std::vector<uint8_t> data;
        for (uint16_t v : block.values) {
            data.push_back(static_cast<uint8_t>(v >> 8));
            data.push_back(static_cast<uint8_t>(v & 0xFF));
        }
        return writeRegistersWithRetry(t, line, stationNumber, block.first,
                                       static_cast<int>(block.values.size()), data.data(), 16, 1);
    };
    const SetupFrame frame = {kRegSetupLock, kSetupOpenWord, kSetupCloseWord, kLijisSetupPauseMs};
    const SetupWriteResult result = writeFramedSetup(line, frame, kLijisTries, stationNumber, [&] {
        for (int attempt = 0; attempt < kMaxErrors; ++attempt) {
            setupProgress(progress, 0.0);
            size_t written = 0;
            while (written < blocks.size() && writeBlock(blocks[written])) {
                ++written;
                setupProgress(progress, step * static_cast<double>(written));
            }
            if (written == blocks.size())
                return true;
        }
        return false;
    });
    switch (result) {
    case SetupWritten:
        markChanged();
        identifyAgain();
        return REQUEST_DONE;
    case SetupNotWritten:
        // Closed again, but the relay did not take every block: a failure,
        // never reported as done. Blocks taken before may have changed the
        // relay, so it is identified again.
        markChanged();
        identifyAgain();
        return REQUEST_NO_ANSWER;
    default:
        return REQUEST_NO_ANSWER;
    }
}
