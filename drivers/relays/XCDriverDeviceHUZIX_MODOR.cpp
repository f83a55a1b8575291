#include "drivers/relays/XCDriverDeviceHUZIX_MODOR.h"

#include <cstdio>
#include <cwchar>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/relays/XCDriverVarsDeviceHUZIX_MODOR.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/StdRuntimeException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/time/XCDateTime.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/config/DriverConfigRecord.h"
#include "model/config/loadDriverConfigFromJson.h"
#include "model/tables/packVariableCode.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverDeviceHUZIX_MODOR Huzix;

const int kHuzixTries = 3;
const int kHuzixSetupPauseMs = 500;
const int kHuzixOutputFamily = 52;
const int kHuzixFlagFamily = 53;
const int kHuzixLeakageFamily = 103;
const int kHuzixTrippedFamily = 104;
const int kHuzixOutputCoil = 2001;
const wchar_t* const kHuzixReclose[] = {L"DISABLED", L"AUTO-RECLOSE", L"MANUAL-RECLOSE"};

int huzixChannelRegister(int channelIndex, int offset) {
    return Huzix::kRegChannelSetup + Huzix::kChannelStride * channelIndex + offset;
}

XCWString huzixInt(long value) {
    wchar_t text[24];
    std::swprintf(text, 24, L"%ld", value);
    return XCWString(text);
}

// A decimal text of the document, or the default when it holds none.
int huzixNumber(const XmlNode* node, const wchar_t* key, int fallback) {
    XCWString text;
    node->getChildText(text, key, L"");
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.data(), &end, 10);
    return end == text.data() ? fallback : static_cast<int>(value);
}

// The channel index of a set-up element "channel<n>" (n from 0, digits
// only); -1 for any other name.
int huzixChannelIndex(const XCWString& name) {
    const wchar_t* text = name.data();
    if (std::wcsncmp(text, L"channel", 7) != 0 || text[7] == L'\0')
        return -1;
    int index = 0;
    for (const wchar_t* p = text + 7; *p != L'\0'; ++p) {
        if (*p < L'0' || *p > L'9' || index > Huzix::kMaxChannels)
            return -1;
        index = index * 10 + (*p - L'0');
    }
    return index;
}

} // namespace

XCDriverDeviceHUZIX_MODOR::XCDriverDeviceHUZIX_MODOR(const DriverConfigRecord& description)
    : XCDriverDeviceRelay(new XCDriverVarsDeviceHUZIX_MODOR(description)), modelCode(0), channelCount(1) {
    configRecord = description;
    maxErrors = kMaxErrors;
}

XCDriverDeviceHUZIX_MODOR::~XCDriverDeviceHUZIX_MODOR() = default;

const wchar_t* XCDriverDeviceHUZIX_MODOR::getType() const {
    return modelCode.load() == kModelModor ? L"MODOR" : L"HUZIX";
}

int XCDriverDeviceHUZIX_MODOR::start() {
    XCDriverDeviceRelay::start();
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return 1;
}

// ----------------------------------------------------------------- accessors

XCDriverDeviceHUZIX_MODOR::ChannelSetup XCDriverDeviceHUZIX_MODOR::getChannelSetup(int channelIndex) const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return channelIndex >= 0 && channelIndex < kMaxChannels ? channelSetup[channelIndex] : ChannelSetup();
}

std::vector<int> XCDriverDeviceHUZIX_MODOR::getTripCurrentTable() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return tripCurrentTable;
}

std::vector<int> XCDriverDeviceHUZIX_MODOR::getTripDelayTable() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return tripDelayTable;
}

double XCDriverDeviceHUZIX_MODOR::getTripCurrentValue(int index) const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    if (index < 0 || index >= static_cast<int>(tripCurrentTable.size()))
        return 0.0;
    return tripCurrentTable[static_cast<size_t>(index)] / 1000.0;
}

std::vector<XCDriverDeviceHUZIX_MODOR::TripRecord> XCDriverDeviceHUZIX_MODOR::getTripRecords() const {
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return tripRecords;
}

bool XCDriverDeviceHUZIX_MODOR::channelValue(int channel, int index, int family, double& value) {
    const uint32_t code = packVariableCode(1, 1, 0, 0, channel, 0, 0, index, family);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return false;
    XCVSVariable* variable = findVariableByCode(code);
    if (!variable)
        return false;
    variable->getValueDouble(value);
    return true;
}

bool XCDriverDeviceHUZIX_MODOR::isChannelFlagSet(int channel, int index) {
    double value = 0.0;
    return channelValue(channel, index, kHuzixFlagFamily, value) && value != 0.0;
}

double XCDriverDeviceHUZIX_MODOR::getChannelStateValue(int channel) {
    bool anyFlag = false;
    for (int flag = 1; flag <= 10 && !anyFlag; ++flag)
        anyFlag = isChannelFlagSet(channel, flag);
    double value = 0.0;
    if (isChannelFlagSet(channel, 4))
        return channelValue(channel, 0, kHuzixTrippedFamily, value) ? value : 0.0;
    if (isChannelFlagSet(channel, 2) || !anyFlag)
        return channelValue(channel, 0, kHuzixLeakageFamily, value) ? value : 0.0;
    return 0.0;
}

// ----------------------------------------------------------- identification

XCWString XCDriverDeviceHUZIX_MODOR::readFirmwareVersion(XCDriverConnection* line) {
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegFirmware, 3, kHuzixTries))
        return XCWString();
    wchar_t text[48];
    std::swprintf(text, 48, L"%d.%d.%d", t.getRegister(kRegFirmware), t.getRegister(kRegFirmware + 1),
                  t.getRegister(kRegFirmware + 2));
    return XCWString(text);
}

XCWString XCDriverDeviceHUZIX_MODOR::getModelName(XCDriverConnection* line) {
    const XCWString version = readFirmwareVersion(line);
    return version.isEmpty() ? XCWString(L"unknown") : version;
}

bool XCDriverDeviceHUZIX_MODOR::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction model(40, 0);
    if (!readRelayInputs(line, model, kRegModel, 2, 1))
        return false;
    if (presenceOnly)
        return true;
    modelCode = model.getRegister(kRegModel) * 65536 + model.getRegister(kRegModel + 1);
    const int channels = modelCode.load() == kModelHuzix ? 1 : kMaxChannels;
    channelCount = channels;

    std::vector<int> currents, delays;
    {
        std::lock_guard<std::mutex> lock(m_listsMutex);
        currents = tripCurrentTable;
        delays = tripDelayTable;
    }
    if (currents.empty() || delays.empty()) {
        XCModBusTransaction t(40, 0);
        if (readRelayInputs(line, t, kRegCurrentTable, 6, 1)) {
            currents.clear();
            for (int i = 0; i < 6; ++i)
                currents.push_back(t.getRegister(kRegCurrentTable + i));
            XCModBusTransaction d(40, 0);
            if (readRelayInputs(line, d, kRegDelayTable, 12, 1)) {
                delays.clear();
                for (int i = 0; i < 12; ++i)
                    delays.push_back(d.getRegister(kRegDelayTable + i));
            }
        }
    }
    ChannelSetup setups[kMaxChannels];
    for (int i = 0; i < channels; ++i) {
        XCModBusTransaction t(40, 0);
        if (!line || !readRegistersWithRetry(t, line, stationNumber, huzixChannelRegister(i, 0), 4, 3, 1))
            return false;
        const int delay = t.getRegister(huzixChannelRegister(i, 0));
        const int current = t.getRegister(huzixChannelRegister(i, 1));
        setups[i].tripDelay = !delays.empty() && delay <= delays.back() ? delay : 0;
        setups[i].tripCurrent = !currents.empty() && current <= currents.back() ? current : 0;
        setups[i].preAlarm = t.getRegister(huzixChannelRegister(i, 2));
        setups[i].recloseMode = static_cast<uint8_t>(t.getRegister(huzixChannelRegister(i, 3)) & 0xFF);
    }
    {
        std::lock_guard<std::mutex> lock(m_listsMutex);
        tripCurrentTable = currents;
        tripDelayTable = delays;
        for (int i = 0; i < kMaxChannels; ++i)
            channelSetup[i] = setups[i];
    }
    if (!readTripRecords(line))
        return false;
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return true;
}

bool XCDriverDeviceHUZIX_MODOR::readTripRecords(XCDriverConnection* line) {
    std::vector<TripRecord> records;
    for (int c = 1; c <= channelCount.load(); ++c) {
        if (!line ||
            !writeRegisterWithRetry(line, stationNumber, kRegTripRecord, static_cast<uint16_t>(c), 16, 1))
            continue;
        XCModBusTransaction count(40, 0);
        if (!readRelayInputs(line, count, kRegRecordCount, 1, 1))
            return false;
        // A count beyond what a relay keeps is not followed: the line stays
        // free for the other devices.
        int n = count.getRegister(kRegRecordCount);
        if (n > kMaxTripRecords)
            n = kMaxTripRecords;
        for (int j = 1; j <= n; ++j) {
            if (!writeRegisterWithRetry(line, stationNumber, kRegRecordSelector, static_cast<uint16_t>(j), 16,
                                        1))
                continue;
            XCModBusTransaction t(40, 0);
            if (!readRelayInputs(line, t, kRegTripRecord, 8, 1))
                return false;
            TripRecord record;
            record.word0 = t.getRegister(kRegTripRecord);
            record.longValue =
                static_cast<int>((static_cast<uint32_t>(t.getRegister(kRegTripRecord + 1)) << 16) |
                                 static_cast<uint32_t>(t.getRegister(kRegTripRecord + 2)));
            for (int w = 0; w < 5; ++w)
                record.words[w] = t.getRegister(kRegTripRecord + 3 + w);
            records.push_back(record);
        }
    }
    std::lock_guard<std::mutex> lock(m_listsMutex);
    tripRecords = records;
    return true;
}

int XCDriverDeviceHUZIX_MODOR::verifyIdentity(XCDriverConnection* line) {
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegModel, 2, kHuzixTries))
        return REQUEST_NO_ANSWER;
    const int code = t.getRegister(kRegModel) * 65536 + t.getRegister(kRegModel + 1);
    return code == kModelModor || code == kModelHuzix ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

// ---------------------------------------------------------------- line speed

bool XCDriverDeviceHUZIX_MODOR::isBaudRateSupported(int speedCode) const {
    return speedCode == 12 || speedCode == 13 || speedCode == 14;
}

int XCDriverDeviceHUZIX_MODOR::speedNumber(int speedCode) const {
    if (speedCode == 0)
        return kKeepSpeed;
    return isBaudRateSupported(speedCode) ? speedCode - 12 : kNoSpeed;
}

bool XCDriverDeviceHUZIX_MODOR::readSpeedNumber(XCDriverConnection* line, int& number) {
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegModorSpeed, 2, kHuzixTries))
        return false;
    const uint32_t value = (static_cast<uint32_t>(t.getRegister(kRegModorSpeed)) << 16) |
                           static_cast<uint32_t>(t.getRegister(kRegModorSpeed + 1));
    number = value < 7 ? static_cast<int>(value) : 3;
    return true;
}

int XCDriverDeviceHUZIX_MODOR::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    if (newStation < 1 && speedCode == 0)
        return 1;
    int deviceSpeed = speedNumber(speedCode);
    if (deviceSpeed == kNoSpeed)
        return 0;
    int current = 0;
    if (!readSpeedNumber(line, current))
        return 0;
    if (deviceSpeed == kKeepSpeed)
        deviceSpeed = current;
    const int station = newStation > 0 ? newStation : stationNumber;
    const SetupFrame frame = {kRegSetupLock, kSetupOpenWord, kSetupCloseWord, kHuzixSetupPauseMs};
    const SetupWriteResult result = writeFramedSetup(line, frame, kHuzixTries, station, [&] {
        const uint8_t data[6] = {static_cast<uint8_t>(station >> 8),
                                 static_cast<uint8_t>(station & 0xFF),
                                 0,
                                 static_cast<uint8_t>(deviceSpeed & 0xFF),
                                 0,
                                 0};
        XCModBusTransaction t(40, 0);
        return writeRegistersWithRetry(t, line, stationNumber, 0, 3, data, 16, kHuzixTries);
    });
    return result == SetupWritten ? 1 : 0;
}

// ------------------------------------------------------------------- polling

int XCDriverDeviceHUZIX_MODOR::pollStep(XCDriverConnection* line) {
    if (!checkLine(line))
        return 2;
    int code = 0;
    ChannelRecord work;
    if (m_request.take(code, work))
        return serveChannelRequest(line, code, work);
    return XCDriverDeviceRelay::pollStep(line);
}

XCDriverDevice::PollTransactionResult XCDriverDeviceHUZIX_MODOR::pollTransaction(XCDriverConnection* line) {
    if (isWritePending())
        writePendingValues(line);
    const std::vector<DriverConfigModbusBlock>& blocks = configRecord.modbusBlocks;
    if (blocks.empty())
        return PollFailed;
    if (pollStepIndex < 0 || pollStepIndex >= static_cast<int>(blocks.size()))
        pollStepIndex = 0;
    const DriverConfigModbusBlock& block = blocks[static_cast<size_t>(pollStepIndex)];
    XCModBusTransaction t(40, 0);
    try {
        block.prepareReadTransaction(t, stationNumber);
    } catch (const Domain::CoreExceptionNS::CoreException&) {
        return PollFailed;
    }
    line->execute(&t, true);
    if (t.getStatus() != XCDeviceTransaction::OK)
        return PollRetry;
    {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable"))
            block.storeVariableValues(t, nullptr, *getVariables());
    }
    if (++pollStepIndex < static_cast<int>(blocks.size()))
        return PollContinue;
    finishRelayCycle();
    return PollCycleDone;
}

int XCDriverDeviceHUZIX_MODOR::writePendingValues(XCDriverConnection* line) {
    std::vector<XCVSVariable*> outputs;
    for (int c = 1; c <= channelCount.load(); ++c)
        for (const auto& entry : *getVariables()) {
            const VariableCodeFields fields = unpackVariableCode(entry.first);
            if (fields.flag == 1 && fields.family == kHuzixOutputFamily && fields.contractNumber == c)
                outputs.push_back(entry.second);
        }
    bool allWritten = true;
    for (XCVSVariable* output : outputs)
        allWritten = writeModbusCoil(line, output, kHuzixOutputCoil) && allWritten;
    {
        CSyncLock values(&driverMutex);
        if (lockOrReport(values, L"variable")) {
            XCVSVariable* reset = findVariableByCode(XCDriverVarsDeviceHUZIX_MODOR::kResetEvents);
            if (reset && reset->hasForcedValue()) {
                // The trip records are read again with the next
                // identification.
                identifyFirst = true;
                reset->clearForcedValue();
            }
        }
    }
    if (allWritten)
        setPendingWrites(false);
    return allWritten ? 1 : 0;
}

// ---------------------------------------------------------- channel requests

bool XCDriverDeviceHUZIX_MODOR::requestReadChannelSetup(XmlDocument& document) {
    if (!acceptsChannelRequests())
        return false;
    ChannelRecord record;
    if (!handOff(m_request, ChannelRequest::kReadChannelConfig, record, false))
        return false;
    XmlNode* information = document.createRoot(L"main")->addChild(L"information");
    for (int i = 0; i < record.channels; ++i) {
        wchar_t name[16];
        std::swprintf(name, 16, L"channel%d", i);
        XmlNode* channel = information->addChild(name);
        if (!record.answered[i])
            continue;
        channel->setChildText(L"id", getId());
        channel->setChildText(L"stNum", huzixInt(stationNumber));
        channel->setChildText(L"firedCurrent", huzixInt(record.registers[i][1]));
        channel->setChildText(L"firedDelay", huzixInt(record.registers[i][0]));
        channel->setChildText(L"preAlarmThreshold", huzixInt(record.registers[i][2]));
        channel->setChildText(L"preAlarmWorkMode", huzixInt(record.registers[i][3]));
    }
    return true;
}

bool XCDriverDeviceHUZIX_MODOR::requestWriteChannelSetup(XmlDocument& document) {
    if (!acceptsChannelRequests())
        return false;
    const XmlNode* root = document.getRoot();
    const XmlNode* information = root ? root->findNode(L"information") : nullptr;
    if (!information)
        return false;
    ChannelRecord record;
    const std::vector<int> currents = getTripCurrentTable();
    const std::vector<int> delays = getTripDelayTable();
    bool named[kMaxChannels] = {};
    for (auto it = information->childrenBegin(); it != information->childrenEnd(); ++it) {
        // The element's name is the channel's: "channel2" is the third
        // channel, wherever it stands in the document.
        const int index = huzixChannelIndex((*it)->getName());
        if (index < 0 || index >= channelCount.load() || named[index])
            return false;
        named[index] = true;
        const int current = huzixNumber(*it, L"firedCurrent", 0);
        const int delay = huzixNumber(*it, L"firedDelay", 0);
        if (current < 0 || current >= static_cast<int>(currents.size()) || delay < 0 ||
            delay >= static_cast<int>(delays.size()))
            return false;
        record.channelIndex[record.channels] = index;
        record.firedCurrent[record.channels] = currents[static_cast<size_t>(current)];
        record.firedDelay[record.channels] = delays[static_cast<size_t>(delay)];
        ++record.channels;
    }
    if (record.channels == 0)
        return false;
    return handOff(m_request, ChannelRequest::kWriteChannelConfig, record, true);
}

int XCDriverDeviceHUZIX_MODOR::serveChannelRequest(XCDriverConnection* line, int code, ChannelRecord& work) {
    bool ok = false;
    if (code == ChannelRequest::kReadChannelConfig) {
        work.channels = channelCount.load();
        for (int i = 0; i < work.channels; ++i) {
            XCModBusTransaction t(40, 0);
            work.answered[i] =
                readRegistersWithRetry(t, line, stationNumber, huzixChannelRegister(i, 0), 4, 3, 1);
            for (int r = 0; work.answered[i] && r < 4; ++r)
                work.registers[i][r] = t.getRegister(huzixChannelRegister(i, r));
        }
        ok = true;
    } else if (code == ChannelRequest::kWriteChannelConfig) {
        // A relay that keeps turning the write down fails the request after
        // a few tries instead of holding the line and the requester.
        for (int attempt = 0; attempt < kMaxErrors && !ok; ++attempt)
            ok = writeChannels(line, work);
        if (ok) {
            relayPause(kHuzixSetupPauseMs);
            identifyAgain();
        }
    }
    m_request.finish(work, ok);
    return ok ? 2 : 1;
}

bool XCDriverDeviceHUZIX_MODOR::writeChannels(XCDriverConnection* line, const ChannelRecord& work) {
    for (int k = 0; k < work.channels; ++k) {
        const int index = work.channelIndex[k];
        if (!writeRegisterWithRetry(line, stationNumber, huzixChannelRegister(index, 0),
                                    static_cast<uint16_t>(work.firedDelay[k]), 16, 1) ||
            !writeRegisterWithRetry(line, stationNumber, huzixChannelRegister(index, 1),
                                    static_cast<uint16_t>(work.firedCurrent[k]), 16, 1))
            return false;
    }
    return true;
}

// ----------------------------------------------------------- device requests

int XCDriverDeviceHUZIX_MODOR::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                             XmlDocument* document) {
    const int base = XCDriverDeviceRelay::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2 && type != 9))
        return base;
    const int prepared = prepareSetupRequest(line, kHuzixTries);
    if (prepared != REQUEST_DONE)
        return prepared;
    if (type == 9)
        return writeClock(line);
    if (!document)
        return REQUEST_UNSUPPORTED;
    return type == 1 ? readSetupXml(line, progress, document) : writeSetupXml(line, progress, document);
}

int XCDriverDeviceHUZIX_MODOR::readSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                            XmlDocument* document) {
    XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
    XmlNode* setup = information->addChild(L"setup");
    setupProgress(progress, 0.0);
    XCModBusTransaction password(40, 0);
    if (!line || !readRegistersWithRetry(password, line, stationNumber, kRegPassword, 1, 3, kHuzixTries))
        return REQUEST_NO_ANSWER;
    // Whether the relay has a password, never the password itself: clients
    // may set one, but the relay's stays with the relay.
    information->setChildText(L"password", L"");
    information->setChildText(L"hasPassword", password.getRegister(kRegPassword) != 0 ? L"T" : L"F");
    const XCWString version = readFirmwareVersion(line);
    if (version.isEmpty())
        return REQUEST_NO_ANSWER;
    information->setChildText(L"version", version);
    setupProgress(progress, 50.0);

    const std::vector<int> currents = getTripCurrentTable();
    const std::vector<int> delays = getTripDelayTable();
    for (int n = 1; n <= channelCount.load(); ++n) {
        XmlNode* channel = setup->addChild(L"channel");
        channel->setChildInt(L"num", n);
        XmlNode* currentTable = channel->addChild(L"thresholdCurrentTable");
        XmlNode* delayTable = channel->addChild(L"delayTimeTable");
        XmlNode* actual = channel->addChild(L"actualConfig");
        XCWString value;
        for (size_t i = 0; i < currents.size(); ++i) {
            formatNumber(value, currents[i], -2, false);
            addSetupTableEntry(currentTable, L"thresholdCurrent", static_cast<int>(i), value);
        }
        for (size_t i = 0; i < delays.size(); ++i) {
            if (delays[i] == 1)
                getLanguageString(32171, value);
            else if (delays[i] == 2)
                getLanguageString(32148, value);
            else
                formatNumber(value, delays[i], 0, true);
            addSetupTableEntry(delayTable, L"delayTime", static_cast<int>(i), value);
        }
        XCModBusTransaction t(40, 0);
        if (!readRegistersWithRetry(t, line, stationNumber, huzixChannelRegister(n - 1, 0), 4, 3,
                                    kHuzixTries))
            return REQUEST_NO_ANSWER;
        actual->setChildText(L"tripTimeDelay", huzixInt(t.getRegister(huzixChannelRegister(n - 1, 0))));
        actual->setChildText(L"tripIleak", huzixInt(t.getRegister(huzixChannelRegister(n - 1, 1))));
        actual->setChildText(L"preAlarmTripIleak", huzixInt(t.getRegister(huzixChannelRegister(n - 1, 2))));
        const int mode = t.getRegister(huzixChannelRegister(n - 1, 3));
        if (mode >= 0 && mode <= 2)
            actual->setChildText(L"preAlarmMode", kHuzixReclose[mode]);
    }
    return REQUEST_DONE;
}

int XCDriverDeviceHUZIX_MODOR::writeSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                             XmlDocument* document) {
    XmlNode* root = document->getRoot();
    const XmlNode* setup = root ? root->findNode(L"information/setup") : nullptr;
    if (!setup)
        return REQUEST_UNSUPPORTED;
    setupProgress(progress, 0.0);
    bool allWritten = true;
    for (auto it = setup->childrenBegin(); it != setup->childrenEnd(); ++it) {
        const int n = huzixNumber(*it, L"num", 0);
        const XmlNode* actual = (*it)->findNode(L"actualConfig");
        if (n < 1 || n > channelCount.load() || !actual) {
            allWritten = false;
            continue;
        }
        XCWString mode;
        actual->getChildText(mode, L"preAlarmMode", L"");
        const int values[4] = {huzixNumber(actual, L"tripTimeDelay", 0), huzixNumber(actual, L"tripIleak", 0),
                               huzixNumber(actual, L"preAlarmTripIleak", 0),
                               mode == XCWString(L"DISABLED")       ? 0
                               : mode == XCWString(L"AUTO-RECLOSE") ? 1
                                                                    : 2};
        for (int r = 0; r < 4; ++r)
            if (!writeRegisterWithRetry(line, stationNumber, huzixChannelRegister(n - 1, r),
                                        static_cast<uint16_t>(values[r]), 16, 1)) {
                allWritten = false;
                break;
            }
    }
    setupProgress(progress, 100.0);
    relayPause(kHuzixSetupPauseMs);
    markChanged();
    identifyAgain();
    // A register the relay did not take is a failed request, never done.
    return allWritten ? REQUEST_DONE : REQUEST_NO_ANSWER;
}

int XCDriverDeviceHUZIX_MODOR::writeClock(XCDriverConnection* line) {
    XCDateTime now;
    now.setToNowUtc();
    const uint32_t local = XCDateTime::utcToLocal(now).toUnixSeconds();
    const uint8_t data[4] = {static_cast<uint8_t>(local >> 24), static_cast<uint8_t>(local >> 16),
                             static_cast<uint8_t>(local >> 8), static_cast<uint8_t>(local)};
    XCModBusTransaction t(40, 0);
    return writeRegistersWithRetry(t, line, stationNumber, kRegClock, 2, data, 16, kHuzixTries)
               ? REQUEST_DONE
               : REQUEST_NO_ANSWER;
}

// ---------------------------------------------------------------- the HUZIX

XCDriverDeviceHUZIX::XCDriverDeviceHUZIX(const DriverConfigRecord& description)
    : XCDriverDeviceHUZIX_MODOR(description) {}

XCDriverDeviceHUZIX::~XCDriverDeviceHUZIX() = default;

XCDriver* XCDriverDeviceHUZIX::create(int) {
    try {
        return new XCDriverDeviceHUZIX(loadDriverConfigFromJson(XCWString(L"HUZIX"), false));
    } catch (const Domain::CoreExceptionNS::CoreException& e) {
        logMessage(LogErr, L"HUZIX driver not created: %s",
                   e.getMessage() ? e.getMessage() : "no description");
    } catch (const StdRuntimeException& e) {
        logMessage(LogErr, L"HUZIX driver not created: %s", e.what());
    }
    return nullptr;
}

bool XCDriverDeviceHUZIX::isBaudRateSupported(int speedCode) const {
    return relaySpeedNumber(speedCode) >= 0;
}

int XCDriverDeviceHUZIX::speedNumber(int speedCode) const {
    return relaySpeedNumber(speedCode);
}

bool XCDriverDeviceHUZIX::readSpeedNumber(XCDriverConnection* line, int& number) {
    XCModBusTransaction t(40, 0);
    if (!readRelayInputs(line, t, kRegSpeed, 1, kHuzixTries))
        return false;
    number = t.getRegister(kRegSpeed) < 7 ? t.getRegister(kRegSpeed) : 3;
    return true;
}
