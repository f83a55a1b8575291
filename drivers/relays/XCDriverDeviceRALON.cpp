#include "drivers/relays/XCDriverDeviceRALON.h"

#include <cstdio>
#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/relays/XCDriverVarsDeviceRALON.h"
#include "drivers/relays/applyChannelDescriptions.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

// The built-in sequences (count, closing minutes, steps count x seconds),
// rows 1 to 12, for a RALONRA that reports none; entry 0 is the driver's.
struct RalonSequenceRow {
    int32_t reconnections;
    int32_t finalMinutes;
    int32_t steps[8][2];
};

const RalonSequenceRow kRalonSequenceRows[] = {
    {6, 15, {{1, 8}, {1, 16}, {1, 30}, {1, 59}, {1, 115}, {1, 224}}},
    {30, 15, {{1, 20}, {1, 40}, {28, 300}}},
    {6, 15, {{6, 8}}},
    {6, 5, {{1, 10}, {1, 20}, {1, 30}, {1, 60}, {1, 130}, {1, 600}}},
    {6, 15, {{1, 120}, {1, 240}, {4, 480}}},
    {7, 15, {{1, 30}, {1, 60}, {1, 120}, {1, 180}, {1, 240}, {1, 480}, {1, 960}}},
    {10, 30, {{10, 60}}},
    {10, 30, {{10, 90}}},
    {6, 15, {{1, 120}, {1, 240}, {4, 360}}},
    {10, 30, {{10, 180}}},
    {10, 60, {{10, 60}}},
    {10, 60, {{10, 90}}},
};

const std::vector<int> kRalonThresholds = {0, 30, 100, 300, 500, 1000, 3000};
const std::vector<int> kRalonExtraThresholds = {5000, 10000, 30000};
const std::vector<int> kRalonDelays = {1, 2, 20, 100, 200, 300, 400, 500, 750, 1000, 3000, 5000, 10000};
// Thresholds the set-up document lists (the extra ones are not offered).
const int kRalonListedThresholds = 7;
const int kRalonSequenceRowStride = 20;
const int kRalonSequenceRowCount = 12;
const int kRalonMaxSequenceSteps = 8;
const int kRalonPointerPauseMs = 100;
const int kRalonTries = 3;

std::vector<XCReconnectionSequence> ralonBuiltInSequences() {
    std::vector<XCReconnectionSequence> out;
    for (const RalonSequenceRow& row : kRalonSequenceRows) {
        XCReconnectionSequence sequence(row.reconnections, row.finalMinutes);
        for (const auto& step : row.steps) {
            if (step[0] == 0)
                break;
            sequence.addStep(step[0], step[1]);
        }
        out.push_back(sequence);
    }
    return out;
}

// Base-10 number of a document text; 0 when it holds none.
int ralonNumber(const XCWString& text) {
    return static_cast<int>(std::wcstol(text.data(), nullptr, 10));
}

XCWString ralonInt(int value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", value);
    return XCWString(text);
}

} // namespace

XCDriverDeviceRALON::XCDriverDeviceRALON() : XCDriverDeviceRALON(new XCDriverVarsDeviceRALON()) {}

XCDriverDeviceRALON::XCDriverDeviceRALON(XCDriverVars* variables)
    : XCDriverDeviceRelay(variables), modelVariant(1), statusWord(0), preAlarmThreshold(0.0),
      preAlarmMode(0) {
    maxErrors = kMaxErrors;
    thresholdCurrentTable = kRalonThresholds;
    extraThresholdTable = kRalonExtraThresholds;
    delayTimeTable = kRalonDelays;
}

XCDriverDeviceRALON::~XCDriverDeviceRALON() = default;

// ------------------------------------------------------------ configuration

bool XCDriverDeviceRALON::forceVariableByHandle(VariableHandle handle, const XCValue& value) {
    if (value.getType() != XCValue::TypeDouble || (value.getDouble() != 0.0 && value.getDouble() != 1.0))
        return false;
    return XCDriverDeviceRelay::forceVariableByHandle(handle, value);
}

int XCDriverDeviceRALON::loadConfig(const XmlNode* element) {
    if (!XCDriverDeviceRelay::loadConfig(element))
        return 0;
    if (const XmlNode* channels = element->findNode(L"channels")) {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            applyChannelDescriptions(*getVariables(), channels, relayFourChannelForm());
    }
    return 1;
}

int XCDriverDeviceRALON::start() {
    XCDriverDeviceRelay::start();
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return 1;
}

// ---------------------------------------------------------- protection lists

void XCDriverDeviceRALON::setProtectionLists(const std::vector<int>& thresholds,
                                             const std::vector<int>& extraThresholds,
                                             const std::vector<int>& delays,
                                             const std::vector<XCReconnectionSequence>& list) {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    thresholdCurrentTable = thresholds;
    extraThresholdTable = extraThresholds;
    delayTimeTable = delays;
    sequences.clear();
    sequences.push_back(XCReconnectionSequence(0, 0));
    sequences.insert(sequences.end(), list.begin(), list.end());
}

XCDriverDeviceRALON::XCReconnectionSequence XCDriverDeviceRALON::getSequence(int index) const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    if (sequences.empty())
        return XCReconnectionSequence(0, 0);
    if (index < 0 || index >= static_cast<int>(sequences.size()))
        index = 0;
    return sequences[static_cast<size_t>(index)];
}

int XCDriverDeviceRALON::getSequenceCount() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return static_cast<int>(sequences.size());
}

int XCDriverDeviceRALON::getThresholdCount() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return static_cast<int>(thresholdCurrentTable.size() + extraThresholdTable.size());
}

int XCDriverDeviceRALON::getExtraThresholdCount() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return static_cast<int>(extraThresholdTable.size());
}

double XCDriverDeviceRALON::getThresholdValue(int index) const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    const int first = static_cast<int>(thresholdCurrentTable.size());
    const int total = first + static_cast<int>(extraThresholdTable.size());
    int milliamperes = thresholdCurrentTable.empty() ? 0 : thresholdCurrentTable[0];
    if (index >= 0 && index < first)
        milliamperes = thresholdCurrentTable[static_cast<size_t>(index)];
    else if (index >= first && index < total)
        milliamperes = extraThresholdTable[static_cast<size_t>(index - first)];
    return milliamperes / 1000.0;
}

double XCDriverDeviceRALON::getChannelThreshold(int channel) const {
    int index = 0;
    {
        std::lock_guard<std::mutex> lock(m_listsMutex);
        if (channel >= 0 && channel < kChannels)
            index = channelCfg[channel].thresholdIndex;
    }
    return getThresholdValue(index);
}

int XCDriverDeviceRALON::getChannelDelay(int channel) const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    const int index = channel >= 0 && channel < kChannels ? channelCfg[channel].delayIndex : 0;
    if (delayTimeTable.empty())
        return 0;
    if (index < 0 || index >= static_cast<int>(delayTimeTable.size()))
        return delayTimeTable[0];
    return delayTimeTable[static_cast<size_t>(index)];
}

bool XCDriverDeviceRALON::getChannelReconnection(int channel, int& sequenceIndex) const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    sequenceIndex = 0;
    if (channel < 0 || channel >= kChannels)
        return false;
    sequenceIndex = channelCfg[channel].reconnectionSequenceIndex;
    return channelCfg[channel].reconnectionEnabled;
}

int XCDriverDeviceRALON::getDelayCount() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return static_cast<int>(delayTimeTable.size());
}

int XCDriverDeviceRALON::getDelay(int index) const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    if (index < 0 || index >= static_cast<int>(delayTimeTable.size()))
        return delayTimeTable.empty() ? 0 : delayTimeTable[0];
    return delayTimeTable[static_cast<size_t>(index)];
}

double XCDriverDeviceRALON::getPreAlarmThreshold() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return preAlarmThreshold;
}

int XCDriverDeviceRALON::getPreAlarmMode() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return preAlarmMode;
}

bool XCDriverDeviceRALON::readPointed(XCDriverConnection* line, int position, int& value) {
    if (!writeRelayRegister(line, stationNumber, kRegSequencePointer, static_cast<uint16_t>(position), 1))
        return false;
    relayPause(kRalonPointerPauseMs);
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegSequenceData, 1, 1))
        return false;
    value = t.getRegister(kRegSequenceData);
    return true;
}

std::vector<XCReconnectionSequence> XCDriverDeviceRALON::readSequences(XCDriverConnection* line) {
    std::vector<XCReconnectionSequence> read;
    for (int row = 0; row < kRalonSequenceRowCount; ++row) {
        const int p = row * kRalonSequenceRowStride;
        int count = 0, closing = 0;
        if (!readPointed(line, p, count) || count == 0 || !readPointed(line, p + 2, closing))
            break;
        std::vector<int> delays;
        for (int i = 0; i < kRalonMaxSequenceSteps && i < count; ++i) {
            int delay = 0;
            if (!readPointed(line, p + 4 + 2 * i, delay) || delay == 0)
                break;
            delays.push_back(delay);
        }
        if (delays.empty())
            break;
        XCReconnectionSequence sequence(count, closing);
        const int n = static_cast<int>(delays.size());
        for (int i = 0; i + 1 < n; ++i)
            sequence.addStep(1, delays[static_cast<size_t>(i)]);
        sequence.addStep(count - n + 1, delays.back());
        read.push_back(sequence);
    }
    return read;
}

void XCDriverDeviceRALON::buildTables(XCDriverConnection* line, int flags) {
    // The sequences are read first, without the lock; the lists are then
    // replaced at once, so a reader sees the old lists or the new ones.
    std::vector<XCReconnectionSequence> read;
    if (flags & kTablesSequences) {
        read = readSequences(line);
        if (read.empty())
            read = ralonBuiltInSequences();
    }
    std::lock_guard<std::mutex> lock(m_listsMutex);
    if (flags & kTablesThresholds) {
        thresholdCurrentTable = kRalonThresholds;
        extraThresholdTable = kRalonExtraThresholds;
    }
    if (flags & kTablesDelays)
        delayTimeTable = kRalonDelays;
    if (flags & kTablesSequences) {
        sequences.clear();
        sequences.push_back(XCReconnectionSequence(0, 0));
        sequences.insert(sequences.end(), read.begin(), read.end());
    }
}

// ----------------------------------------------------------- identification

bool XCDriverDeviceRALON::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction serialRead(40, 0);
    if (!readRelayInputs(line, serialRead, kRegSerial, 2, 1))
        return false;
    if (presenceOnly)
        return true;
    const uint32_t serial = (static_cast<uint32_t>(serialRead.getRegister(kRegSerial)) << 16) |
                            static_cast<uint32_t>(serialRead.getRegister(kRegSerial + 1));
    const uint32_t block = serial / 10000000u;
    int variant = 0;
    int flags = kTablesThresholds | kTablesDelays;
    if (block == 176 || block == 178) {
        variant = 1;
    } else if (block == 177 || block == 179) {
        variant = 2;
        flags |= kTablesSequences;
    } else {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction setup(40, 0);
    if (!readRelayInputs(line, setup, kRegWorkHz, 16, 1))
        return false;
    modelVariant = variant;
    buildTables(line, flags);
    {
        std::lock_guard<std::mutex> lock(m_listsMutex);
        const int preAlarm = setup.getRegister(kRegPreAlarm);
        static const double kRalonPreAlarms[] = {0.0, 50.0, 60.0, 70.0, 80.0};
        if (preAlarm == 5) {
            preAlarmThreshold = 0.0;
            preAlarmMode = 2;
        } else {
            preAlarmThreshold = kRalonPreAlarms[preAlarm < 5 ? preAlarm : 0];
            preAlarmMode = preAlarmThreshold != 0.0 ? 1 : 0;
        }
        const int thresholds = static_cast<int>(thresholdCurrentTable.size() + extraThresholdTable.size());
        const int delays = static_cast<int>(delayTimeTable.size());
        for (int k = 0; k < kChannels; ++k) {
            ChannelCopy& c = channelCfg[k];
            const int threshold = setup.getRegister(kRegThreshold + k);
            const int delay = setup.getRegister(kRegDelay + k);
            c.thresholdIndex = threshold < thresholds ? threshold : 0;
            c.delayIndex = delay < delays ? delay : 0;
            c.polarityNC = (setup.getRegister(kRegPolarity) >> k) & 1;
            c.reconnectionEnabled = ((setup.getRegister(kRegReconnectionEnabled) >> k) & 1) != 0;
            c.reconnectionSequenceIndex = setup.getRegister(kRegSequence + k);
        }
    }
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return true;
}

int XCDriverDeviceRALON::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegSerial, 2, kRalonTries))
        return REQUEST_NO_ANSWER;
    const uint32_t serial = (static_cast<uint32_t>(t.getRegister(kRegSerial)) << 16) |
                            static_cast<uint32_t>(t.getRegister(kRegSerial + 1));
    return serial >= 1760000000u && serial <= 1799999999u ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

bool XCDriverDeviceRALON::isBaudRateSupported(int speedCode) const {
    return relaySpeedNumber(speedCode) >= 0;
}

int XCDriverDeviceRALON::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    if (newStation < 1 && speedCode == 0)
        return 1;
    int deviceSpeed = relaySpeedNumber(speedCode);
    if (deviceSpeed == kNoSpeed)
        return 0;
    XCModBusTransaction current(40, 0);
    if (!readRelayInputs(line, current, 1, 1, kRalonTries))
        return 0;
    if (speedCode == 0) {
        deviceSpeed = current.getRegister(1);
        if (deviceSpeed > 6)
            deviceSpeed = 3;
    }
    const SetupFrame frame = {kRegSetupLock, kSetupOpenWord, kSetupCloseWord, 1000};
    const int station = newStation > 0 ? newStation : (stationNumber & 0xFF);
    const SetupWriteResult result = writeFramedSetup(line, frame, kRalonTries, station, [&] {
        const uint8_t data[6] = {0, static_cast<uint8_t>(station), 0, static_cast<uint8_t>(deviceSpeed), 0,
                                 0};
        XCModBusTransaction t(40, 0);
        return writeRegistersWithRetry(t, line, stationNumber, 0, 3, data, 16, kRalonTries);
    });
    if (result != SetupWritten)
        return 0;
    relayPause(3000);
    return 1;
}

// ------------------------------------------------------------------- polling

int XCDriverDeviceRALON::pollStep(XCDriverConnection* line) {
    if (!checkLine(line))
        return 2;
    int code = 0;
    CChannelCfg work;
    if (takeChannelRequest(code, work))
        return serveChannelRequest(line, code, work);
    return XCDriverDeviceRelay::pollStep(line);
}

XCDriverDevice::PollTransactionResult XCDriverDeviceRALON::pollTransaction(XCDriverConnection* line) {
    if (isWritePending())
        writePendingValues(line);
    if (pollStepIndex < 0 || pollStepIndex > 1)
        pollStepIndex = 0;
    XCModBusTransaction t(40, 0);
    if (pollStepIndex == 0) {
        if (!readRelayInputs(line, t, kRegStatus, 1, 1))
            return PollRetry;
        statusWord = t.getRegister(kRegStatus);
        pollStepIndex = 1;
        return PollContinue;
    }
    if (!readRelayInputs(line, t, kRegOutputs, 9, 1))
        return PollRetry;
    {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable")) {
            const int outputs = t.getRegister(kRegOutputs);
            const int state = statusWord.load();
            for (uint32_t k = 0; k < kChannels; ++k) {
                const double output = (outputs >> k) & 1 ? 1.0 : 0.0;
                setRelayValue(XCDriverVarsDeviceRALON::kLeakage + k, t.getRegister(kRegLeakage + k) * 0.001);
                setRelayValue(XCDriverVarsDeviceRALON::kTripLeakage + k,
                              t.getRegister(kRegTripLeakage + k) * 0.001);
                setRelayValue(XCDriverVarsDeviceRALON::kOutput + k, output);
                setRelayValue(XCDriverVarsDeviceRALON::kState + k, (state >> (12 + k)) & 1 ? 2.0 : output);
            }
            setRelayValue(XCDriverVarsDeviceRALON::kCommonOutput, (outputs >> 4) & 1 ? 1.0 : 0.0);
        }
    }
    finishRelayCycle();
    return PollCycleDone;
}

int XCDriverDeviceRALON::writePendingValues(XCDriverConnection* line) {
    bool lastOk = true;
    for (uint32_t k = 0; k < kChannels; ++k) {
        XCVSVariable* command = findVariableByCode(XCDriverVarsDeviceRALON::kCommand + k);
        if (!command)
            continue;
        double forced = -1.0;
        {
            CSyncLock values(&driverMutex);
            if (!lockOrReport(values, L"variable") || !command->hasForcedValue())
                continue;
            command->getForcedDouble(forced);
            if (forced != 0.0 && forced != 1.0) {
                command->clearForcedValue();
                continue;
            }
        }
        const uint16_t word = static_cast<uint16_t>(forced == 1.0 ? 256u << k : 1u << k);
        // The bus exchange runs without the variables' lock; a command
        // forced again meanwhile stays pending.
        lastOk = writeRelayRegister(line, stationNumber, kRegCommand, word, kRalonTries);
        if (lastOk) {
            CSyncLock values(&driverMutex);
            double now = -1.0;
            if (lockOrReport(values, L"variable") && command->hasForcedValue() &&
                command->getForcedDouble(now) == forced)
                command->clearForcedValue();
        }
    }
    if (lastOk) {
        bool stillForced = false;
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            for (uint32_t k = 0; k < kChannels; ++k) {
                XCVSVariable* command = findVariableByCode(XCDriverVarsDeviceRALON::kCommand + k);
                stillForced = stillForced || (command && command->hasForcedValue());
            }
        setPendingWrites(stillForced);
    }
    return lastOk ? 1 : 0;
}

// ---------------------------------------------------------- channel requests

bool XCDriverDeviceRALON::requestReadChannelCfg(CChannelCfg& cfg) {
    if (!acceptsChannelRequests() || cfg.channel < 1 || cfg.channel > kChannels)
        return false;
    return handOff(m_request, XCRelayChannelRequest<CChannelCfg>::kReadChannelConfig, cfg, false);
}

bool XCDriverDeviceRALON::requestWriteChannelCfg(CChannelCfg& cfg) {
    if (!acceptsChannelRequests() || cfg.channel < 1 || cfg.channel > kChannels)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_listsMutex);
        if (cfg.thresholdIndex >= thresholdCurrentTable.size() || cfg.delayIndex >= delayTimeTable.size())
            return false;
    }
    return handOff(m_request, XCRelayChannelRequest<CChannelCfg>::kWriteChannelConfig, cfg, true);
}

int XCDriverDeviceRALON::serveChannelRequest(XCDriverConnection* line, int code, CChannelCfg& work) {
    bool ok = false;
    if (code == XCRelayChannelRequest<CChannelCfg>::kReadChannelConfig)
        ok = readChannel(line, work);
    else if (code == XCRelayChannelRequest<CChannelCfg>::kWriteChannelConfig)
        ok = writeChannel(line, work);
    finishChannelRequest(work, ok);
    return ok ? 2 : 1;
}

bool XCDriverDeviceRALON::readChannel(XCDriverConnection* line, CChannelCfg& work) {
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegWorkHz, 16, kMaxErrors))
        return false;
    const int k = work.channel - 1;
    work.variant = static_cast<uint8_t>(modelVariant.load());
    work.delayIndex = static_cast<uint8_t>(t.getRegister(kRegDelay + k));
    work.polarityNC = static_cast<uint8_t>((t.getRegister(kRegPolarity) >> k) & 1);
    work.reconnectionEnabled = static_cast<uint8_t>((t.getRegister(kRegReconnectionEnabled) >> k) & 1);
    work.thresholdIndex = static_cast<uint8_t>(t.getRegister(kRegThreshold + k));
    work.reconnectionSequenceIndex = static_cast<uint8_t>(t.getRegister(kRegSequence + k));
    return true;
}

bool XCDriverDeviceRALON::writeChannel(XCDriverConnection* line, const CChannelCfg& work) {
    const int k = work.channel - 1;
    if (k < 0 || k >= kChannels)
        return false;
    const SetupFrame frame = {kRegSetupLock, kSetupOpenWord, kSetupCloseWord, 1000};
    const SetupWriteResult result = writeFramedSetup(line, frame, kRalonTries, stationNumber, [&] {
        return writeRelayRegister(line, stationNumber, kRegThreshold + k, work.thresholdIndex, kRalonTries) &&
               writeRelayRegister(line, stationNumber, kRegDelay + k, work.delayIndex, kRalonTries);
    });
    if (result != SetupWritten)
        return false;
    identifyAgain();
    return true;
}

// ----------------------------------------------------------- device requests

int XCDriverDeviceRALON::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const int base = XCDriverDeviceRelay::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2))
        return base;
    const int prepared = prepareSetupRequest(line, kRalonTries);
    if (prepared != REQUEST_DONE)
        return prepared;
    if (!document)
        return REQUEST_UNSUPPORTED;
    return type == 1 ? readSetup(line, progress, document) : writeSetup(line, progress, document);
}

int XCDriverDeviceRALON::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    XmlNode* channels = root->addChild(L"channels");
    XmlNode* thresholds = root->addChild(L"thresholdCurrentTable");
    XmlNode* delays = root->addChild(L"delayTimeTable");
    XmlNode* sequenceTable = root->addChild(L"reconnectionSequenceTable");
    setupProgress(progress, 0.0);
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegWorkHz, 19, kRalonTries))
        return REQUEST_NO_ANSWER;
    setupProgress(progress, 100.0);

    const int variant = modelVariant.load();
    if (variant == 1 || variant == 2)
        information->setChildText(L"type", variant == 1 ? L"RALON" : L"RALONRA");
    wchar_t version[32];
    std::swprintf(version, 32, L"%.01f", t.getRegister(kRegVersion) / 10.0);
    information->setChildText(L"version", version);
    information->setChildText(L"workHz", ralonInt(t.getRegister(kRegWorkHz)));
    information->setChildText(L"preAlarmThresholdIndex", ralonInt(t.getRegister(kRegPreAlarm)));
    for (int k = 0; k < kChannels; ++k) {
        XmlNode* channel = channels->addChild(L"channel");
        channel->setChildInt(L"num", k);
        channel->setChildText(L"thresholdIndex", ralonInt(t.getRegister(kRegThreshold + k)));
        channel->setChildText(L"delayIndex", ralonInt(t.getRegister(kRegDelay + k)));
        channel->setChildText(L"reconnectionSequenceIndex", ralonInt(t.getRegister(kRegSequence + k)));
        channel->setChildText(L"reconnectionEnabled",
                              (t.getRegister(kRegReconnectionEnabled) >> k) & 1 ? L"T" : L"F");
        channel->setChildText(L"polarity", (t.getRegister(kRegPolarity) >> k) & 1 ? L"NC" : L"NO");
    }

    std::vector<int> thresholdList, delayList;
    std::vector<XCReconnectionSequence> sequenceList;
    {
        std::lock_guard<std::mutex> lock(m_listsMutex);
        thresholdList = thresholdCurrentTable;
        delayList = delayTimeTable;
        sequenceList = sequences;
    }
    for (int i = 0; i < kRalonListedThresholds && i < static_cast<int>(thresholdList.size()); ++i) {
        XCWString value;
        const int milliamperes = thresholdList[static_cast<size_t>(i)];
        if (milliamperes == 0)
            getLanguageString(32149, value);
        else
            formatNumber(value, milliamperes / 1000.0, -2, false);
        addSetupTableEntry(thresholds, L"thresholdCurrent", i, value);
    }
    for (size_t i = 0; i < delayList.size(); ++i) {
        XCWString value;
        addSetupTableEntry(delays, L"delayTime", static_cast<int>(i),
                           formatDelayTimeText(delayList[i], value));
    }
    for (size_t i = 0; i < sequenceList.size(); ++i) {
        XCWString value;
        addSetupTableEntry(sequenceTable, L"reconnectionSequence", static_cast<int>(i),
                           sequenceList[i].toText(value));
    }
    return REQUEST_DONE;
}

int XCDriverDeviceRALON::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    XmlNode* root = document->getRoot();
    if (!root)
        return REQUEST_UNSUPPORTED;
    // Registers 3 to 18. A channel the document leaves out keeps what the
    // relay reported at its last identification.
    uint16_t values[16] = {};
    XCWString text;
    root->getChildText(text, L"information/workHz", L"0");
    values[kRegWorkHz - kRegWorkHz] = static_cast<uint16_t>(ralonNumber(text));
    root->getChildText(text, L"information/preAlarmThresholdIndex", L"0");
    values[kRegPreAlarm - kRegWorkHz] = static_cast<uint16_t>(ralonNumber(text));
    uint16_t reconnectionMask = 0, polarityMask = 0;
    for (int k = 0; k < kChannels; ++k) {
        ChannelCopy known;
        {
            std::lock_guard<std::mutex> lock(m_listsMutex);
            known = channelCfg[k];
        }
        int threshold = known.thresholdIndex, delay = known.delayIndex;
        int sequence = known.reconnectionSequenceIndex;
        bool reconnection = known.reconnectionEnabled, nc = known.polarityNC != 0;
        if (const XmlNode* channel = root->findNodeFormat(L"channels/channel?num=%d?", k)) {
            channel->getChildText(text, L"thresholdIndex", L"0");
            threshold = ralonNumber(text);
            channel->getChildText(text, L"delayIndex", L"0");
            delay = ralonNumber(text);
            channel->getChildText(text, L"reconnectionSequenceIndex", L"0");
            sequence = ralonNumber(text);
            channel->getChildText(text, L"reconnectionEnabled", L"");
            reconnection = text == XCWString(L"T");
            channel->getChildText(text, L"polarity", L"");
            nc = text == XCWString(L"NC");
        }
        values[kRegThreshold - kRegWorkHz + k] = static_cast<uint16_t>(threshold);
        values[kRegDelay - kRegWorkHz + k] = static_cast<uint16_t>(delay);
        values[kRegSequence - kRegWorkHz + k] = static_cast<uint16_t>(sequence);
        if (reconnection)
            reconnectionMask = static_cast<uint16_t>(reconnectionMask | (1u << k));
        if (nc)
            polarityMask = static_cast<uint16_t>(polarityMask | (1u << k));
    }
    values[kRegReconnectionEnabled - kRegWorkHz] = reconnectionMask;
    values[kRegPolarity - kRegWorkHz] = polarityMask;

    const SetupFrame frame = {kRegSetupLock, kSetupOpenWord, kSetupCloseWord, 1000};
    const SetupWriteResult result = writeFramedSetup(line, frame, kRalonTries, stationNumber, [&] {
        setupProgress(progress, 0.0);
        uint8_t data[32];
        for (int i = 0; i < 16; ++i) {
            data[2 * i] = static_cast<uint8_t>(values[i] >> 8);
            data[2 * i + 1] = static_cast<uint8_t>(values[i] & 0xFF);
        }
        XCModBusTransaction t(40, 0);
        if (!writeRegistersWithRetry(t, line, stationNumber, kRegWorkHz, 16, data, 16, kRalonTries))
            return false;
        setupProgress(progress, 100.0);
        return true;
    });
    switch (result) {
    case SetupWritten:
        markChanged();
        identifyAgain();
        return REQUEST_DONE;
    case SetupNotWritten:
        // Closed again, but the relay did not take the set-up: a failure,
        // never reported as done.
        markChanged();
        return REQUEST_NO_ANSWER;
    default:
        return REQUEST_NO_ANSWER;
    }
}
