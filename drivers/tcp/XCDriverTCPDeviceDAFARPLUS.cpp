#include "drivers/tcp/XCDriverTCPDeviceDAFARPLUS.h"

#include <atomic>
#include <cwchar>
#include <vector>

#include "drivers/framework/ConverterLineSupport.h"
#include "drivers/framework/XCDriverConnectionLELUNPLUS.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/lines/converters/ConverterSupport.h"
#include "drivers/lines/converters/XCLELUNPlus.h"
#include "drivers/tcp/XCDriverVarsTCPDeviceDAFARPLUS.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlEscape.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsTCPDeviceDAFARPLUS DafarPlusVars;

const XCDriverCounterBank::Layout kDafarPlusCounterLayout = {DafarPlusVars::kInputs,
                                                             DafarPlusVars::kCounters,
                                                             DafarPlusVars::kFirstInput,
                                                             DafarPlusVars::kFirstCounter,
                                                             DafarPlusVars::kFirstCounterBegin,
                                                             DafarPlusVars::kFirstCounterEnd,
                                                             DafarPlusVars::kFirstFlow,
                                                             DafarPlusVars::kFirstCounterStoreCode,
                                                             L"digitals",
                                                             L"digital"};

// Register map (input registers; 32-bit values high word first).
const int kInputsRegister = 0;
const int kInputsRegisters = 4;
const int kCountersRegister = 128;
const int kVersionRegister = 1400;
const int kVersionRegisters = 3;
const int kSerialRegister = 10000;
const int kReadFunction = 4;
const int kWriteFunction = 6;

const int kUpgradeSteps = 90;
std::atomic<int> g_dafarPlusUpgradeStepMs(1000);
std::atomic<size_t> g_dafarPlusFirmwareLimit(16u * 1024u * 1024u);

// The driver mutex without limit, as the poll and write paths take it.
struct DafarPlusValueLock {
    explicit DafarPlusValueLock(CMutex& mutex) : lock(&mutex) { lock.lock(static_cast<uint32_t>(-1)); }
    CSyncLock lock;
};

uint32_t dafarPlusCount(const XCModBusTransaction& t, int first) {
    return (static_cast<uint32_t>(t.getRegister(first)) << 16) |
           static_cast<uint32_t>(t.getRegister(first + 1));
}

bool dafarPlusIsModelSerial(uint32_t serial) {
    return serial / 1000000u == XCDriverTCPDeviceDAFARPLUS::kSerialMillions;
}

} // namespace

XCDriverTCPDeviceDAFARPLUS::XCDriverTCPDeviceDAFARPLUS()
    : XCDriverTCPDevice(new DafarPlusVars()), bank(kDafarPlusCounterLayout), identityPending(true) {}

XCDriverTCPDeviceDAFARPLUS::~XCDriverTCPDeviceDAFARPLUS() {
    if (connection && runState.load() == kStarted)
        stop();
    if (connection)
        connection->removeChild(this);
}

void XCDriverTCPDeviceDAFARPLUS::setUpgradeStepMs(int ms) {
    g_dafarPlusUpgradeStepMs.store(ms < 0 ? 0 : ms);
}

void XCDriverTCPDeviceDAFARPLUS::setFirmwareSizeLimit(size_t bytes) {
    g_dafarPlusFirmwareLimit.store(bytes);
}

XCDriverConnectionLELUNPLUS* XCDriverTCPDeviceDAFARPLUS::converterLine() const {
    return dynamic_cast<XCDriverConnectionLELUNPLUS*>(connection.get());
}

XCDriverConnection* XCDriverTCPDeviceDAFARPLUS::getSetupLine() {
    return converterLine();
}

std::string XCDriverTCPDeviceDAFARPLUS::getFirmwareVersion() const {
    std::lock_guard<std::mutex> hold(versionMutex);
    return firmwareVersion;
}

void XCDriverTCPDeviceDAFARPLUS::setFirmwareVersion(const std::string& version) {
    std::lock_guard<std::mutex> hold(versionMutex);
    firmwareVersion = version;
}

// ------------------------------------------------------------ configuration

int XCDriverTCPDeviceDAFARPLUS::loadConfig(const XmlNode* element) {
    if (element == nullptr || XCDriverDevice::loadConfig(element) == 0)
        return 0;
    if (connection)
        connection->removeChild(this);
    connection.reset();
    std::unique_ptr<XCDriverConnectionLELUNPLUS> line(new XCDriverConnectionLELUNPLUS());
    if (line->loadConfig(element) == 0) {
        logMessage(LogErr, L"Device '%ls': its converter line's configuration did not load!",
                   getName().data());
        return 0;
    }
    connection = std::move(line);
    connection->addChild(this);
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return 0;
        bank.load(*this, element);
    }
    stationNumber = kStation;
    return 1;
}

int XCDriverTCPDeviceDAFARPLUS::saveConfig(XmlNode* element) const {
    if (element == nullptr || !connection)
        return 0;
    XCDriverDevice::saveConfig(element);
    if (connection->saveConfig(element) == 0)
        return 0;
    bank.save(element);
    return 1;
}

bool XCDriverTCPDeviceDAFARPLUS::matchesConfig(const XmlNode* element, bool compareType) const {
    const XCDriverConnectionLELUNPLUS* line = converterLine();
    return element != nullptr && line != nullptr && XCDriver::matchesConfig(element, compareType) &&
           line->getKeys().matches(element);
}

void XCDriverTCPDeviceDAFARPLUS::applyUnits(const XmlNode* units) {
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    bank.applyUnits(*this, units);
}

int XCDriverTCPDeviceDAFARPLUS::start() {
    // The meter's own line starts its devices, this meter among them, from
    // the line's start thread: that second call finds the meter started.
    if (getRunState() == kStarted)
        return 1;
    bank.resetFlowCountdowns();
    setSelectionFlagBits(2, 4, 5, 6, 3, -1);
    XCDriverTCPDevice::start();
    return 1;
}

// ---------------------------------------------------------------- variables

bool XCDriverTCPDeviceDAFARPLUS::getVariableValue(XCVSVariable* variable, XCValue& out) {
    if (!variable)
        return false;
    return bank.scaledValue(*this, variable, out) || XCDriverTCPDevice::getVariableValue(variable, out);
}

bool XCDriverTCPDeviceDAFARPLUS::getVariableInfoByHandle(VariableHandle handle, VariableInfo& out) {
    if (!XCDriverTCPDevice::getVariableInfoByHandle(handle, out))
        return false;
    int32_t decimals = 0;
    if (!isConnectionHandle(handle) && bank.factorDecimals(handleCode(handle), decimals))
        out.decimals = decimals;
    return true;
}

void XCDriverTCPDeviceDAFARPLUS::writeDescriptionXml(XCString& out) {
    XCDriverTCPDevice::writeDescriptionXml(out);
    const std::string version = getFirmwareVersion();
    if (version.empty())
        return;
    XCString escaped;
    escapeXmlUtf8(escaped, XCString(version.c_str()));
    out.appendChars("<embeddedInfo><version>");
    out.append(escaped);
    out.appendChars("</version></embeddedInfo>");
}

// ----------------------------------------------------------------- identity

bool XCDriverTCPDeviceDAFARPLUS::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction t;
    if (!readRegistersWithRetry(t, line, kStation, kSerialRegister, 2, kReadFunction, 1))
        return false;
    if (presenceOnly)
        return true;
    if (dafarPlusIsModelSerial(dafarPlusCount(t, kSerialRegister))) {
        setSelectionFlagBits(2, 4, 5, 6, 3, -1);
        return true;
    }
    setStatus(STATUS_OTHER_MODEL);
    return false;
}

int XCDriverTCPDeviceDAFARPLUS::verifyIdentity(XCDriverConnection* line) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t;
    if (!readRegistersWithRetry(t, line, kStation, kSerialRegister, 2, kReadFunction, 3))
        return REQUEST_NO_ANSWER;
    return dafarPlusIsModelSerial(dafarPlusCount(t, kSerialRegister)) ? REQUEST_DONE : REQUEST_OTHER_DEVICE;
}

void XCDriverTCPDeviceDAFARPLUS::pointClient(XCLELUNPlus& client, const XCWString& user,
                                             const XCWString& password) const {
    const XCDriverConnectionLELUNPLUS* line = converterLine();
    if (line == nullptr)
        return;
    const ConverterLineKeys keys = line->getKeys();
    client.setTarget(keys.address.data(), keys.socketCfg, user.data(), password.data());
}

bool XCDriverTCPDeviceDAFARPLUS::readHttpIdentity() {
    const XCDriverConnectionLELUNPLUS* line = converterLine();
    if (line == nullptr)
        return false;
    const ConverterLineKeys keys = line->getKeys();
    XCLELUNPlus client;
    pointClient(client, keys.user, keys.password);
    XmlDocument identification;
    if (!client.readDeviceId(identification))
        return false;
    const std::string version = converterChildText(identification.getRoot(), L"version", "");
    if (version.empty())
        return false;
    setFirmwareVersion(version);
    return true;
}

// ------------------------------------------------------------------ polling

XCDriverDevice::PollTransactionResult XCDriverTCPDeviceDAFARPLUS::pollTransaction(XCDriverConnection* line) {
    if (identityPending) {
        if (!readHttpIdentity())
            return PollRetry;
        identityPending = false;
    }
    XCModBusTransaction t;
    if (pollStepIndex == 0) {
        if (!readRegistersWithRetry(t, line, kStation, kInputsRegister, kInputsRegisters, kReadFunction, 1))
            return PollRetry;
        DafarPlusValueLock values(driverMutex);
        for (int n = 1; n <= DafarPlusVars::kInputs; ++n) {
            const int index = n - 1;
            const int bits = t.getRegister(kInputsRegister + index / 16);
            if (XCVSVariable* v = findVariableByCode(DafarPlusVars::kFirstInput + index))
                v->setValueDoubleAlias(((bits >> (index % 16)) & 1) != 0 ? 1.0 : 0.0);
        }
        pollStepIndex = 1;
        return PollContinue;
    }
    if (pollStepIndex != 1) {
        pollStepIndex = 0;
        return PollContinue;
    }
    if (!readRegistersWithRetry(t, line, kStation, kCountersRegister, 2 * DafarPlusVars::kCounters,
                                kReadFunction, 1))
        return PollRetry;
    {
        DafarPlusValueLock values(driverMutex);
        for (int n = 1; n <= DafarPlusVars::kCounters; ++n)
            if (XCVSVariable* v = findVariableByCode(DafarPlusVars::kFirstCounter + n - 1))
                v->setValueDoubleAlias(
                    static_cast<double>(dafarPlusCount(t, kCountersRegister + 2 * (n - 1))));
    }
    pollStepIndex = 0;
    newData = true;
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return PollCycleDone;
}

bool XCDriverTCPDeviceDAFARPLUS::writeCount(XCDriverConnection* line, int counterIndex, uint32_t count) {
    const int high = kCountersRegister + 2 * counterIndex;
    return writeRegisterWithRetry(line, kStation, high, static_cast<uint16_t>(count >> 16), kWriteFunction,
                                  1) &&
           writeRegisterWithRetry(line, kStation, high + 1, static_cast<uint16_t>(count & 0xFFFF),
                                  kWriteFunction, 1);
}

int XCDriverTCPDeviceDAFARPLUS::writePendingValues(XCDriverConnection* line) {
    DafarPlusValueLock values(driverMutex);
    for (int n = 1; n <= DafarPlusVars::kCounters; ++n) {
        XCVSVariable* counter = findVariableByCode(DafarPlusVars::kFirstCounter + n - 1);
        if (!counter || !counter->hasForcedValue())
            continue;
        double forced = 0.0;
        counter->getForcedDouble(forced);
        if (!(forced >= 0.0 && forced <= 4294967295.0)) {
            // No count the box can hold: refused, not sent.
            logMessage(LogErr, L"Driver '%ls': counter C%d preset refused: out of range", getName().data(),
                       n);
            counter->clearForcedValue();
            continue;
        }
        if (!writeCount(line, n - 1, static_cast<uint32_t>(forced)))
            return 0;
        counter->clearForcedValue();
        // The jump to the preset count is no flow.
        if (XCVSVariable* flow = findVariableByCode(DafarPlusVars::kFirstFlow + n - 1))
            flow->invalidateValue();
    }
    setPendingWrites(false);
    return 1;
}

void XCDriverTCPDeviceDAFARPLUS::onStoreTick(const XCDateTime& time) {
    if (storePeriod().getTotalSeconds() <= 0)
        return;
    {
        DafarPlusValueLock values(driverMutex);
        bank.feedFlows(*this);
    }
    storeIfDue(time);
}

bool XCDriverTCPDeviceDAFARPLUS::createStdFile(const XCWString& path) {
    return createCounterStdFile("DrvDAFARPLUS", path);
}

bool XCDriverTCPDeviceDAFARPLUS::readHistoryFile(HistoryRecordSet& records, const XCDateTime& from,
                                                 const XCDateTime& to, const wchar_t* path) {
    return readCounterHistoryFile(bank, records, from, to, path);
}

// ----------------------------------------------------------------- requests

bool XCDriverTCPDeviceDAFARPLUS::upgradeFirmware(const uint8_t* bytes, int count, const wchar_t* version) {
    const XCDriverConnectionLELUNPLUS* line = converterLine();
    if (bytes == nullptr || count <= 0 || line == nullptr ||
        static_cast<size_t>(count) > g_dafarPlusFirmwareLimit.load())
        return false;
    const ConverterLineKeys keys = line->getKeys();
    XCLELUNPlus client;
    pointClient(client, keys.user, keys.password);
    if (!client.postData("/upgrade.cgi", bytes, count))
        return false;
    setFirmwareVersion(converterUtf8(version != nullptr ? version : L""));
    return true;
}

int XCDriverTCPDeviceDAFARPLUS::deviceRequest(XCDriverConnection* line, int type,
                                              XCHttpTaskProgress* progress, XmlDocument* document) {
    switch (type) {
    case 1:
        return readSetup(line, progress, document);
    case 2:
        return presetCounters(line, progress, document);
    case 29:
        return readConverterSetup(progress, document);
    case 52:
        return loadFirmware(progress, document);
    default:
        return REQUEST_UNSUPPORTED;
    }
}

int XCDriverTCPDeviceDAFARPLUS::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                          XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    converterProgress(progress, 0);
    XCWString user, password;
    takeConverterCredentials(document, user, password);
    XmlNode* root = document->createRoot(L"deviceCfg");
    XCLELUNPlus client;
    pointClient(client, user, password);
    XmlDocument identification;
    if (client.readDeviceId(identification) && identification.getRoot() != nullptr)
        root->addChild(L"deviceId")->copyFrom(*identification.getRoot());
    converterProgress(progress, 0);
    converterProgress(progress, 1);

    XCModBusTransaction version;
    if (!readRegistersWithRetry(version, line, kStation, kVersionRegister, kVersionRegisters, kReadFunction,
                                3))
        return REQUEST_NO_ANSWER;
    std::string text;
    for (int i = 0; i < 2 * kVersionRegisters; ++i) {
        const int byte = version.getDataByte(kVersionRegister + i);
        if (byte <= 0)
            break;
        text.push_back(static_cast<char>(byte));
    }
    XCWString wide;
    utf8ToWide(wide, XCString(text.c_str()));
    root->addChild(L"information")->setChildText(L"version", wide);
    converterProgress(progress, 66.67);

    XCModBusTransaction counts;
    if (!readRegistersWithRetry(counts, line, kStation, kCountersRegister, 2 * DafarPlusVars::kCounters,
                                kReadFunction, 3))
        return REQUEST_NO_ANSWER;
    XmlNode* list = root->addChild(L"counters");
    wchar_t number[32];
    for (int n = 0; n < DafarPlusVars::kCounters; ++n) {
        XmlNode* counter = list->addChild(L"counter");
        counter->setChildInt(L"num", n);
        std::swprintf(number, 32, L"%u", dafarPlusCount(counts, kCountersRegister + 2 * n));
        counter->setChildText(L"value", number);
        counter->setChildText(L"changed", L"F");
    }
    converterProgress(progress, 100);
    return REQUEST_DONE;
}

int XCDriverTCPDeviceDAFARPLUS::presetCounters(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                               XmlDocument* document) {
    const XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr)
        return REQUEST_NO_ANSWER;
    // Every changed count is checked before anything is written.
    struct Preset {
        int index;
        uint32_t count;
    };
    std::vector<Preset> presets;
    for (int n = 0; n < DafarPlusVars::kCounters; ++n) {
        wchar_t path[64];
        std::swprintf(path, 64, L"counters/counter?num=%d?", n);
        const XmlNode* counter = root->findNode(path);
        if (counter == nullptr || !counter->childTextEquals(L"changed", L"T"))
            continue;
        XCWString text;
        counter->getChildText(text, L"value", L"");
        Preset preset{n, 0};
        if (!XCDriverCounterBank::parseCount(text, preset.count)) {
            logMessage(LogErr, L"Driver '%ls': counter %d preset refused: not a count", getName().data(),
                       n + 1);
            return REQUEST_BAD_DOCUMENT;
        }
        presets.push_back(preset);
    }
    const int attempts = maxErrors > 0 ? maxErrors : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        converterProgress(progress, 0);
        bool passed = true;
        size_t next = 0;
        for (int n = 0; n < DafarPlusVars::kCounters && passed; ++n) {
            if (next < presets.size() && presets[next].index == n) {
                if (!writeCount(line, n, presets[next].count)) {
                    passed = false;
                    break;
                }
                ++next;
                // The jump to the preset count is no flow.
                DafarPlusValueLock values(driverMutex);
                if (XCVSVariable* flow = findVariableByCode(DafarPlusVars::kFirstFlow + n))
                    flow->invalidateValue();
            }
            converterProgress(progress, 2.0 * (n + 1));
        }
        if (passed)
            return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}

int XCDriverTCPDeviceDAFARPLUS::readConverterSetup(XCHttpTaskProgress* progress, XmlDocument* document) {
    if (document == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    const bool given =
        document->getRoot() != nullptr && document->getRoot()->findNode(L"deviceParams") != nullptr;
    takeConverterCredentials(document, user, password);
    // The line's own request has read the converter first and this one
    // comes with a fresh document: without credentials of the request, the
    // configured ones serve.
    if (!given) {
        if (const XCDriverConnectionLELUNPLUS* line = converterLine()) {
            const ConverterLineKeys keys = line->getKeys();
            user = keys.user;
            password = keys.password;
        }
    }
    XCLELUNPlus client;
    pointClient(client, user, password);
    LelunPlusSetupRecord record;
    if (!client.readSetup(record))
        return REQUEST_NO_ANSWER;
    converterProgress(progress, 50);
    XCLELUNPlus::writeDeviceCfg(record, *document);
    converterProgress(progress, 100);
    return REQUEST_DONE;
}

int XCDriverTCPDeviceDAFARPLUS::loadFirmware(XCHttpTaskProgress* progress, XmlDocument* document) {
    XmlNode* root = document != nullptr ? document->getRoot() : nullptr;
    if (root == nullptr)
        return REQUEST_NO_ANSWER;
    XCWString user, password;
    root->getChildText(user, L"user", L"");
    root->getChildText(password, L"password", L"");
    root->removeNode(L"password");
    converterProgress(progress, 0);
    // A base64 text holds three bytes in four characters: an image over the
    // limit is refused before it is decoded or sent.
    XCWString encoded;
    root->getChildText(encoded, L"firmwareFile", L"");
    if (static_cast<size_t>(encoded.length()) / 4 * 3 > g_dafarPlusFirmwareLimit.load() + 3) {
        logMessage(LogErr, L"Driver '%ls': firmware image refused: larger than the limit", getName().data());
        return REQUEST_NO_ANSWER;
    }
    std::vector<uint8_t> image;
    if (!decodeConverterFirmware(root, image) || image.empty() ||
        image.size() > g_dafarPlusFirmwareLimit.load())
        return REQUEST_NO_ANSWER;
    XCLELUNPlus client;
    pointClient(client, user, password);
    if (!client.postData("/upgrade.cgi", image.data(), static_cast<int>(image.size())))
        return REQUEST_NO_ANSWER;
    converterProgress(progress, 10);
    // The box restarts with the new firmware meanwhile.
    for (int step = 0; step < kUpgradeSteps; ++step) {
        if (connection)
            converterPause(*connection, g_dafarPlusUpgradeStepMs.load());
        converterProgress(progress, 10 + step);
    }
    converterProgress(progress, 100);
    XCWString version;
    root->getChildText(version, L"versionEmbedded", L"");
    setFirmwareVersion(converterUtf8(version.data()));
    document->clear();
    return REQUEST_DONE;
}
