#include "drivers/wireless/XCDriverDeviceBRIDGELR.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "datafiles/StdFileLayout.h"
#include "drivers/framework/DriverApplicationHooks.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCDeviceTransaction.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/wireless/WirelessSetupFields.h"
#include "drivers/wireless/XCDriverVarsDeviceBRIDGELR.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/LanguageTable.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace F = WirelessSetupFields;

namespace {

std::atomic<uint32_t> Bridge_g_writePauseMs{250};

const int Bridge_kSpeedRegister = 16;
const int Bridge_kStationRegister = 14;
const int Bridge_kModeRegister = 18;
const int Bridge_kRadioRegister = 80;
const int Bridge_kTxPowerRegister = 102;
const int Bridge_kBusyRegister = 107;
const int Bridge_kVersionRegister = 5;
const int Bridge_kIdentifierRegister = 6;
// Text shown when the radio link is not encrypted with AES 128.
const int Bridge_kOtherEncryptionText = 37218;

struct Bridge_RadioMode {
    int spreading;
    int bandwidthKHz;
    int lowDataRate;
};

const Bridge_RadioMode Bridge_kRadioModes[10] = {{12, 125, 1}, {12, 250, 1}, {10, 125, 0}, {12, 500, 1},
                                                 {10, 250, 0}, {11, 500, 0}, {9, 250, 0},  {9, 500, 0},
                                                 {8, 500, 0},  {7, 500, 0}};

// The inverse of a frequency plan's duty cycle (1 / 0.01, 1 / 0.1,
// 1 / 0.001), as a whole number so that the silence is exact.
int Bridge_dutyDivisor(int plan) {
    switch (plan) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 8:
        return 100;
    case 7:
        return 10;
    case 5:
    case 6:
        return 1000;
    default:
        return 0;
    }
}

// The bridge's speed index of a line speed code; -1 refused, 0 keeps the
// present speed (keep set).
int Bridge_bridgeSpeedIndex(int speedCode, bool& keep) {
    keep = speedCode == 0;
    switch (speedCode) {
    case 13:
        return 0;
    case 14:
        return 1;
    case 15:
        return 2;
    case 4097:
        return 3;
    case 4098:
        return 4;
    default:
        return -1;
    }
}

uint32_t Bridge_u32At(const XCModBusTransaction& answer, int reg) {
    return (static_cast<uint32_t>(answer.getRegister(reg)) << 16) |
           static_cast<uint32_t>(answer.getRegister(reg + 1));
}

void Bridge_put32(uint8_t* data, uint32_t value) {
    data[0] = static_cast<uint8_t>(value >> 24);
    data[1] = static_cast<uint8_t>(value >> 16);
    data[2] = static_cast<uint8_t>(value >> 8);
    data[3] = static_cast<uint8_t>(value);
}

void Bridge_setProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress != nullptr)
        progress->setPercentDone(percent);
}

} // namespace

XCDriverDeviceBRIDGELR::XCDriverDeviceBRIDGELR()
    : XCDriverDevice(new XCDriverVarsDeviceBRIDGELR()), operatingMode(0), modeU(0), modeD(0), freqU(0),
      freqD(0), busyModbus(0), linkFlag(0), modeText(L"Slave") {}

XCDriverDeviceBRIDGELR::~XCDriverDeviceBRIDGELR() = default;

void XCDriverDeviceBRIDGELR::setWritePauseMs(uint32_t ms) {
    Bridge_g_writePauseMs.store(ms);
}

int XCDriverDeviceBRIDGELR::loadConfig(const XmlNode* element) {
    if (!XCDriverDevice::loadConfig(element))
        return 0;
    XCWString text;
    element->getChildText(text, L"modeOP", L"Slave");
    operatingMode = std::wcscmp(text.data() ? text.data() : L"", L"Slave") == 0 ? 0 : 1;
    modeText = XCWString(operatingMode.load() != 0 ? L"Master" : L"Slave");
    return 1;
}

int XCDriverDeviceBRIDGELR::saveConfig(XmlNode* element) const {
    XCDriverDevice::saveConfig(element);
    element->setChildText(L"modeOP", operatingMode.load() != 0 ? L"Master" : L"Slave");
    return 1;
}

int XCDriverDeviceBRIDGELR::start() {
    XCDriverDevice::start();
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return 1;
}

int XCDriverDeviceBRIDGELR::writePendingValues(XCDriverConnection*) {
    CSyncLock lock(&driverMutex);
    if (!lockOrReport(lock, L"pending writes"))
        return 0;
    setPendingWrites(false);
    return 1;
}

bool XCDriverDeviceBRIDGELR::createStdFile(const XCWString& path) {
    StdFileLayout layout("DrvBRIDGELR", "Alpha", true);
    return writeStdFile(path, layout);
}

// ------------------------------------------------------------ radio

bool XCDriverDeviceBRIDGELR::supportsBusyModbus(int version) {
    const int major = (version >> 8) & 0xFF;
    const int minor = version & 0xFF;
    return major >= 3 || (major == 2 && minor >= 14);
}

int XCDriverDeviceBRIDGELR::airtimeMs(int mode, int plan, int length) {
    const int divisor = Bridge_dutyDivisor(plan);
    if (mode < 0 || mode > 9 || divisor == 0)
        return 0;
    const Bridge_RadioMode& m = Bridge_kRadioModes[mode];
    const double sf = m.spreading;
    const double n = std::ceil((8.0 * length - 4.0 * sf + 44.0) / (4.0 * (sf - 2.0 * m.lowDataRate))) * 5.0;
    const double symbols = n > 0 ? n + 8.0 : 8.0;
    const double toa = std::trunc(std::ldexp(1.0, m.spreading) / m.bandwidthKHz * (symbols + 12.25));
    const double wait = toa * divisor + 2.0 * toa;
    return wait > 2147483647.0 ? 2147483647 : static_cast<int>(wait);
}

int XCDriverDeviceBRIDGELR::airtimeWaitMs(int n) {
    if (operatingMode.load() == 0)
        return 0;
    return airtimeMs(modeU.load(), freqU.load(), n);
}

int XCDriverDeviceBRIDGELR::transactionWaitMs(XCDeviceTransaction* transaction) {
    if (transaction == nullptr || transaction->getRequestLength() <= 0)
        return 0;
    if (transaction->getFrame()[0] == stationNumber)
        return 0;
    return airtimeWaitMs(transaction->getRequestLength());
}

int XCDriverDeviceBRIDGELR::setLinkFlag(XCDriverConnection* line, int pass) {
    const uint8_t data[2] = {0, static_cast<uint8_t>((pass ^ 1) & 0xFF)};
    if (!writeRegisters(line, kLinkRegister, 1, data))
        return 0;
    linkFlag = pass;
    return 1;
}

bool XCDriverDeviceBRIDGELR::writeRegisters(XCDriverConnection* line, int first, int count,
                                            const uint8_t* data) {
    XCModBusTransaction write(40, 0);
    if (!writeRegistersWithRetry(write, line, stationNumber, first, count, data, 16, 3))
        return false;
    sleepMs(Bridge_g_writePauseMs.load());
    return true;
}

// ------------------------------------------------------------ identity

bool XCDriverDeviceBRIDGELR::readBlock(XCModBusTransaction& answer, XCDriverConnection* line, int tries) {
    return readRegistersWithRetry(answer, line, stationNumber, 0, kBlockRegisters, 3, tries) &&
           answer.getFrame()[2] == 2 * kBlockRegisters;
}

void XCDriverDeviceBRIDGELR::takeStatusBlock(const XCModBusTransaction& answer) {
    modeU = static_cast<int32_t>(Bridge_u32At(answer, Bridge_kRadioRegister));
    modeD = static_cast<int32_t>(Bridge_u32At(answer, Bridge_kRadioRegister + 2));
    freqU = static_cast<int32_t>(Bridge_u32At(answer, Bridge_kRadioRegister + 4));
    freqD = static_cast<int32_t>(Bridge_u32At(answer, Bridge_kRadioRegister + 6));
    storeOperatingMode(static_cast<int32_t>(Bridge_u32At(answer, Bridge_kModeRegister)));
    linkFlag = answer.getRegister(kLinkRegister) == 0 ? 1 : 0;
    busyModbus = supportsBusyModbus(answer.getRegister(Bridge_kVersionRegister))
                     ? answer.getRegister(Bridge_kBusyRegister)
                     : 1;
}

void XCDriverDeviceBRIDGELR::storeOperatingMode(int32_t mode) {
    operatingMode = mode;
    const wchar_t* text = mode != 0 ? L"Master" : L"Slave";
    if (modeText.data() != nullptr && std::wcscmp(modeText.data(), text) == 0)
        return;
    DriverApplicationHooks* hooks = driverApplicationHooks();
    if (hooks != nullptr) {
        XCWString key = getId();
        if (key.isEmpty())
            key = getName();
        // Without a device element there is nothing to write: the text is
        // taken as written, so the document is not searched on every poll.
        hooks->setDeviceChildText(key, L"modeOP", text);
    }
    modeText = XCWString(text);
}

int XCDriverDeviceBRIDGELR::verifyIdentity(XCDriverConnection* line) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction answer(40, 0);
    if (!readBlock(answer, line, 1))
        return REQUEST_NO_ANSWER;
    if (answer.getRegister(Bridge_kIdentifierRegister) != kIdentifier) {
        setStatus(STATUS_OTHER_MODEL);
        return REQUEST_OTHER_DEVICE;
    }
    return REQUEST_DONE;
}

bool XCDriverDeviceBRIDGELR::identify(XCDriverConnection* line, bool presenceOnly) {
    if (verifyIdentity(line) != REQUEST_DONE)
        return false;
    if (presenceOnly)
        return true;
    XCModBusTransaction answer(40, 0);
    if (!readBlock(answer, line, 1))
        return false;
    takeStatusBlock(answer);
    setSelectionFlagBits(2, 3, 4, 5, 6, -1);
    return true;
}

bool XCDriverDeviceBRIDGELR::isBaudRateSupported(int speedCode) const {
    bool keep = false;
    return Bridge_bridgeSpeedIndex(speedCode, keep) >= 0;
}

int XCDriverDeviceBRIDGELR::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    bool keep = false;
    int index = Bridge_bridgeSpeedIndex(speedCode, keep);
    if (index < 0 && !keep)
        return 0;
    XCModBusTransaction answer(40, 0);
    if (!readRegistersWithRetry(answer, line, stationNumber, Bridge_kSpeedRegister, 2, 3, 3) ||
        answer.getFrame()[2] != 4)
        return 0;
    const uint32_t present = Bridge_u32At(answer, Bridge_kSpeedRegister);
    if (keep)
        index = static_cast<int>(present);
    if (newStation <= 0 && static_cast<uint32_t>(index) == present)
        return 1;
    if (index < 0 || index > 4)
        index = 1;
    const uint32_t station = static_cast<uint32_t>(newStation > 0 ? newStation : stationNumber);
    uint8_t data[8];
    Bridge_put32(data, station);
    Bridge_put32(data + 4, static_cast<uint32_t>(index));
    XCModBusTransaction write(40, 0);
    return writeRegistersWithRetry(write, line, stationNumber, Bridge_kStationRegister, 4, data, 16, 3) ? 1
                                                                                                        : 0;
}

// ------------------------------------------------------------------ polling

XCDriverDevice::PollTransactionResult XCDriverDeviceBRIDGELR::pollTransaction(XCDriverConnection* line) {
    if (isWritePending())
        writePendingValues(line);
    XCModBusTransaction answer(40, 0);
    if (!readBlock(answer, line, 1))
        return PollRetry;
    takeStatusBlock(answer);
    return PollCycleDone;
}

// ------------------------------------------------------------- requests

int XCDriverDeviceBRIDGELR::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                          XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED || (type != 1 && type != 2 && type != 4))
        return base;
    const int identity = verifyIdentity(line);
    if (identity != REQUEST_DONE)
        return identity;
    if (type == 4 || document == nullptr)
        return REQUEST_UNSUPPORTED;
    return type == 1 ? readSetup(line, progress, document) : writeSetup(line, progress, document);
}

int XCDriverDeviceBRIDGELR::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                      XmlDocument* document) {
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* information = root->addChild(L"information");
    XmlNode* rs485 = root->addChild(L"rs485");
    XmlNode* lora = root->addChild(L"lora");
    Bridge_setProgress(progress, 0);
    XCModBusTransaction a(40, 0);
    if (!readBlock(a, line, 1))
        return REQUEST_NO_ANSWER;
    Bridge_setProgress(progress, 100);

    char text[64];
    const int letter = a.getRegister(0) & 0xFF;
    const long long serial = static_cast<long long>(a.getRegister(1)) * 4294967296LL +
                             static_cast<long long>(a.getRegister(2)) * 65536LL + a.getRegister(3);
    std::snprintf(text, sizeof text, "%c%lld", letter == 0 ? ' ' : static_cast<char>(letter), serial);
    F::setText(information, L"serial", text);
    const int hardware = a.getRegister(7);
    std::snprintf(text, sizeof text, "%d.%d", (hardware >> 8) & 0xFF, hardware & 0xFF);
    F::setText(information, L"versionHardware", text);
    const int firmware = a.getRegister(Bridge_kVersionRegister);
    std::snprintf(text, sizeof text, "%d.%d", (firmware >> 8) & 0xFF, firmware & 0xFF);
    F::setText(information, L"versionFirmware", text);
    F::setNumber(information, L"versionID", a.getRegister(Bridge_kIdentifierRegister));
    F::setNumber(information, L"bastidor", Bridge_u32At(a, 8));
    if (Bridge_u32At(a, 90) == 128)
        information->setChildText(L"encript", L"AES 128bits");
    else
        information->setChildText(L"encript", getLanguageString(Bridge_kOtherEncryptionText));

    F::setNumber(rs485, L"stNum", Bridge_u32At(a, Bridge_kStationRegister));
    F::setNumber(rs485, L"portConfig", Bridge_u32At(a, Bridge_kSpeedRegister));
    F::setNumber(rs485, L"mode", Bridge_u32At(a, Bridge_kModeRegister));
    takeStatusBlock(a);
    F::setNumber(rs485, L"busyModbus",
                 supportsBusyModbus(firmware) ? a.getRegister(Bridge_kBusyRegister) : -1);

    const struct {
        const wchar_t* key;
        int reg;
    } radio[] = {{L"modeU", 80},   {L"modeD", 82},    {L"freqU", 84},  {L"freqD", 86},
                 {L"gateway", 88}, {L"txPower", 102}, {L"syncID", 104}};
    for (const auto& r : radio)
        F::setNumber(lora, r.key, Bridge_u32At(a, r.reg));
    return REQUEST_DONE;
}

int XCDriverDeviceBRIDGELR::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    const XmlNode* root = document->getRoot();
    const XmlNode* information = F::child(root, L"information");
    const XmlNode* rs485 = F::child(root, L"rs485");
    const XmlNode* lora = F::child(root, L"lora");
    if (information == nullptr || rs485 == nullptr || lora == nullptr)
        return REQUEST_NO_ANSWER;
    // Every changed value is checked before anything is written.
    bool refused = false;
    if (!writeSetupAttempt(line, nullptr, rs485, lora, refused, true))
        return REQUEST_NO_ANSWER;
    for (int attempt = 0; attempt < maxErrors; ++attempt) {
        if (writeSetupAttempt(line, progress, rs485, lora, refused, false)) {
            markChanged();
            identifyFirst = true;
            return REQUEST_DONE;
        }
        if (refused)
            break;
    }
    return REQUEST_NO_ANSWER;
}

bool XCDriverDeviceBRIDGELR::writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                               const XmlNode* rs485, const XmlNode* lora, bool& refused,
                                               bool checkOnly) {
    const XCWString name = getName();
    auto write = [&](int first, int count, const uint8_t* data) {
        return checkOnly || writeRegisters(line, first, count, data);
    };
    // A value that does not fit its register is refused with the whole
    // request: nothing of it is written, rather than a cut value.
    auto value = [&](const XmlNode* element, int64_t maximum, int64_t& out) {
        if (element != nullptr && F::parseInteger(element->getText(), 0, maximum, out))
            return true;
        logMessage(LogErr,
                   L"Driver '%ls': set-up value '%ls' of '%ls' does not fit its register; not written",
                   name.data(), element != nullptr ? element->getText().data() : L"",
                   element != nullptr ? element->getName().data() : L"?");
        refused = true;
        return false;
    };

    Bridge_setProgress(progress, 0);
    const XmlNode* busy = F::child(rs485, L"busyModbus");
    if (F::isChanged(busy)) {
        int64_t parsedSigned = 0;
        const bool negative = F::parseInteger(busy->getText(), INT64_MIN / 2, -1, parsedSigned);
        if (!negative) {
            int64_t v = 0;
            if (!value(busy, 65535, v))
                return false;
            const uint8_t data[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
            if (!write(Bridge_kBusyRegister, 1, data))
                return false;
        }
    }

    Bridge_setProgress(progress, 25);
    const XmlNode* txPower = F::child(lora, L"txPower");
    if (F::isChanged(txPower)) {
        int64_t v = 0;
        if (!value(txPower, 0xFFFFFFFFLL, v))
            return false;
        uint8_t data[4];
        Bridge_put32(data, static_cast<uint32_t>(v));
        if (!write(Bridge_kTxPowerRegister, 2, data))
            return false;
    }

    const wchar_t* radioKeys[5] = {L"modeU", L"modeD", L"freqU", L"freqD", L"gateway"};
    bool radioChanged = false;
    for (const wchar_t* key : radioKeys)
        radioChanged = radioChanged || F::isChanged(F::child(lora, key));
    Bridge_setProgress(progress, 50);
    if (radioChanged) {
        uint8_t data[20];
        for (int i = 0; i < 5; ++i) {
            int64_t v = 0;
            if (!value(F::child(lora, radioKeys[i]), 0xFFFFFFFFLL, v))
                return false;
            Bridge_put32(data + 4 * i, static_cast<uint32_t>(v));
        }
        if (!write(Bridge_kRadioRegister, 10, data) && operatingMode.load() == 1)
            return false;
    }

    Bridge_setProgress(progress, 75);
    const XmlNode* mode = F::child(rs485, L"mode");
    if (F::isChanged(mode)) {
        int64_t v = 0;
        if (!value(mode, 0xFFFFFFFFLL, v))
            return false;
        uint8_t data[4];
        Bridge_put32(data, static_cast<uint32_t>(v));
        if (!write(Bridge_kModeRegister, 2, data) && operatingMode.load() == 1)
            return false;
    }
    return true;
}
