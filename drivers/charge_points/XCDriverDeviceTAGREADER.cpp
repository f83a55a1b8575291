#include "drivers/charge_points/XCDriverDeviceTAGREADER.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "drivers/charge_points/XCDriverVarsDeviceTAGREADER.h"
#include "drivers/framework/DeviceTypeProperties.h"
#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCYuskTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/logMessage.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/values/XCValue.h"
#include "model/variables/XCVSVariable.h"
#include "platform/XCClock.h"

namespace {

typedef XCDriverVarsDeviceTAGREADER TagVars;

const uint32_t kTagWaitForever = 0xFFFFFFFFu;
const int kTagMaxHold = 9999;
// The key a reader is given unless its configuration turns it off; the
// installed readers' tags are written with it.
const uint8_t kTagBuiltInKey[6] = {0xA4, 0x1C, 0xE7, 0x52, 0x0B, 0x96};

struct TagModel {
    int code;
    const wchar_t* name;
};

const TagModel kTagModels[] = {
    {2, L"TR-100"},   {3, L"TR-110"},   {4, L"TR-120"},   {5, L"TR-130"},  {12, L"TR-200"},
    {18, L"TR-300"},  {19, L"TR-310"},  {37, L"TR-500M"}, {38, L"TR-510"}, {39, L"TR-520M"},
    {40, L"TR-530M"}, {56, L"TR-600M"}, {57, L"TR-610M"},
};

void tagProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// Six hexadecimal digits as a number; -1 for anything else.
long tagHexNumber(const wchar_t* text) {
    long value = 0;
    for (int k = 0; k < 6; ++k) {
        const wchar_t c = text[k];
        int digit = -1;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else if (c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

double tagTextNumber(const XCWString& text) {
    return static_cast<double>(std::wcstoull(text.data(), nullptr, 16));
}

} // namespace

XCDriverDeviceTAGREADER::XCDriverDeviceTAGREADER()
    : XCDriverDevice(new XCDriverVarsDeviceTAGREADER()), creditsBlock(1), restricted(false), buzzer(false),
      holdTime(0), modelCode(-1), firmware(-1), blockReadable(false), longUid(false), tagHoldUntil(0),
      noTag(0), lastBlockLength(0) {
    std::memset(lastBlock, 0, sizeof lastBlock);
}

XCDriverDeviceTAGREADER::~XCDriverDeviceTAGREADER() = default;

const wchar_t* XCDriverDeviceTAGREADER::modelName(int code) {
    for (const TagModel& model : kTagModels)
        if (model.code == code)
            return model.name;
    return L"UNKNOWN";
}

bool XCDriverDeviceTAGREADER::isAcceptedModel(int code) {
    for (const TagModel& model : kTagModels)
        if (model.code == code)
            return true;
    return false;
}

// ------------------------------------------------------------ configuration

int XCDriverDeviceTAGREADER::loadConfig(const XmlNode* element) {
    if (!XCDriverDevice::loadConfig(element))
        return 0;
    if (element == nullptr)
        return 1;
    XCWString text;
    element->getChildText(text, L"time", L"0");
    holdTime = static_cast<int>(std::wcstod(text.data(), nullptr));
    if (holdTime > kTagMaxHold)
        holdTime = kTagMaxHold;
    element->getChildText(text, L"buzzer", L"OFF");
    buzzer = text.equals(L"ON");
    element->getChildText(text, L"keys/restricted", L"F");
    restricted = text.equals(L"T");
    element->getChildText(text, L"creditsBlock", L"1");
    creditsBlock = static_cast<int>(std::wcstol(text.data(), nullptr, 10));

    keys.clear();
    element->getChildText(text, L"keys/default", L"T");
    if (text.equals(L"T")) {
        Key key;
        std::memcpy(key.bytes, kTagBuiltInKey, 6);
        key.type = 1;
        keys.push_back(key);
    }
    element->getChildText(text, L"keys/custom", L"F");
    const XmlNode* list = element->findNode(L"keys");
    if (text.equals(L"T") && list != nullptr)
        for (auto it = list->childrenBegin(); it != list->childrenEnd(); ++it) {
            if (!(*it)->getName().equals(L"key"))
                continue;
            XCWString type, code;
            (*it)->getChildText(type, L"type", L"");
            (*it)->getChildText(code, L"code", L"");
            // Twelve digits, as two numbers of six: the first gives bytes 0
            // to 2, the second bytes 3 to 5, least significant byte first.
            // A code that is not twelve digits adds no key.
            if (code.length() != 12)
                continue;
            const long first = tagHexNumber(code.data());
            const long second = tagHexNumber(code.data() + 6);
            if (first < 0 || second < 0)
                continue;
            Key key;
            for (int k = 0; k < 3; ++k) {
                key.bytes[k] = static_cast<uint8_t>((first >> (8 * k)) & 0xFF);
                key.bytes[3 + k] = static_cast<uint8_t>((second >> (8 * k)) & 0xFF);
            }
            key.type = type.equals(L"A") ? 0 : 1;
            keys.push_back(key);
        }

    // Which log levels are written shows in the log.
    static const wchar_t* const kLevels[] = {L"%ls: DEBUG LOGS ENABLED",  L"%ls: INFO LOGS ENABLED",
                                             L"%ls: NOTICE LOGS ENABLED", L"%ls: WARNING LOGS ENABLED",
                                             L"%ls: ERROR LOGS ENABLED",  L"%ls: CRITICAL LOGS ENABLED",
                                             L"%ls: ALERT LOGS ENABLED",  L"%ls: EMERGENCY LOGS ENABLED"};
    static const int32_t kLevelCodes[] = {LogDebug, LogInfo, LogNotice, LogWarning,
                                          LogErr,   LogCrit, LogAlert,  LogEmerg};
    const XCWString name = getName();
    for (int level = 0; level < 8; ++level)
        logMessage(kLevelCodes[level], kLevels[level], name.data());
    return 1;
}

int XCDriverDeviceTAGREADER::start() {
    XCDriverDevice::start();
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kTagWaitForever)) {
            if (XCVSVariable* v = findVariableByCode(TagVars::kTIME))
                v->setValueInt(holdTime);
            if (XCVSVariable* v = findVariableByCode(TagVars::kBUZZER))
                v->setValueInt(buzzer ? 1 : 0);
            if (XCVSVariable* v = findVariableByCode(TagVars::kRESTRICTED))
                v->setValueInt(restricted ? 1 : 0);
            if (XCVSVariable* v = findVariableByCode(TagVars::kTAG))
                v->setValueDouble(0.0);
        }
    }
    noTag = 1;
    identifyFirst = true;
    setSelectionFlagBits(2, 4, 3, -1);
    return 1;
}

bool XCDriverDeviceTAGREADER::getVariableCodes(std::vector<uint32_t>& codes) {
    codes.clear();
    return false;
}

// ------------------------------------------------------------------- the bus

bool XCDriverDeviceTAGREADER::runOn(XCDriverConnection* line, XCYuskTransaction& t) {
    if (line == nullptr || !line->isOpen())
        return false;
    line->execute(&t, true);
    return t.getStatus() == XCDeviceTransaction::OK;
}

void XCDriverDeviceTAGREADER::takeIdentity(int model, int version) {
    modelCode = model;
    firmware = version;
    blockReadable = model == 37 || model == 39 || model == 40 || model == 56 || model == 57;
}

bool XCDriverDeviceTAGREADER::identify(XCDriverConnection* line, bool presenceOnly) {
    XCYuskTransaction status;
    status.buildIdentify(stationNumber);
    if (!runOn(line, status)) {
        XCYuskTransaction reset;
        reset.buildCommandZero(stationNumber);
        runOn(line, reset);
        return false;
    }
    if (presenceOnly)
        return true;
    const int model = status.getAnswerByte1();
    const int version = status.getAnswerByte2();
    if (!isAcceptedModel(model)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    takeIdentity(model, version);
    longUid = (model == 37 && version > 53) || ((model == 56 || model == 57) && version > 14);
    setSelectionFlagBits(2, 4, 3, -1);
    return true;
}

int XCDriverDeviceTAGREADER::verifyIdentity(XCDriverConnection* line) {
    if (line == nullptr || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    for (int tries = 0; tries < 3; ++tries) {
        XCYuskTransaction status;
        status.buildIdentify(stationNumber);
        if (runOn(line, status)) {
            const int model = status.getAnswerByte1();
            if (!isAcceptedModel(model))
                return REQUEST_OTHER_DEVICE;
            takeIdentity(model, status.getAnswerByte2());
            return REQUEST_DONE;
        }
        XCYuskTransaction reset;
        reset.buildCommandZero(stationNumber);
        runOn(line, reset);
    }
    return REQUEST_NO_ANSWER;
}

bool XCDriverDeviceTAGREADER::isBaudRateSupported(int speedCode) const {
    return speedCode == 12 || speedCode == 13 || speedCode == 14;
}

int XCDriverDeviceTAGREADER::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    const XCWString type(L"TAGREADER");
    if (newStation != stationNumber && newStation >= getMinStationNumber(type) &&
        newStation <= getMaxStationNumber(type)) {
        bool changed = false;
        for (int tries = 0; tries < 3 && !changed; ++tries) {
            XCYuskTransaction change;
            change.buildCommandZero(newStation);
            changed = runOn(line, change);
        }
        if (!changed)
            return 0;
        stationNumber = newStation;
    }
    if (speedCode < 1)
        speedCode = 1;
    const int index = speedCode == 12 ? 2 : speedCode == 13 ? 3 : speedCode == 14 ? 4 : 0;
    for (int tries = 0; tries < 3; ++tries) {
        XCYuskTransaction speed;
        speed.buildSimpleCommand(stationNumber, index);
        if (runOn(line, speed))
            return 1;
    }
    return 0;
}

// ----------------------------------------------------------------- tag reads

bool XCDriverDeviceTAGREADER::checkBlock(XCDriverConnection* line, double tag) {
    if (!blockReadable || keys.empty())
        return false;
    const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(tag) & 0xFFFFFFFFu);
    const uint8_t serial[4] = {static_cast<uint8_t>(low >> 24), static_cast<uint8_t>(low >> 16),
                               static_cast<uint8_t>(low >> 8), static_cast<uint8_t>(low)};
    for (const Key& key : keys) {
        XCYuskTransaction load;
        load.buildLoadKey(stationNumber, key.bytes);
        if (!runOn(line, load) || load.getAnswerByte1() != 0)
            return false;
        XCYuskTransaction read;
        if (read.buildReadBlocks(stationNumber, key.type == 1, creditsBlock, 1, serial) == 0)
            return false;
        uint8_t answer[XCYuskTransaction::FRAME_SIZE];
        int length = 0;
        if (!runOn(line, read) || !read.copyAnswer(answer, length) || length < 23)
            continue;
        // The block's 16 bytes stand before the closing sum.
        std::memcpy(lastBlock, answer + length - 17, 16);
        lastBlockLength = 16;
        noTag = 0;
        return true;
    }
    return false;
}

bool XCDriverDeviceTAGREADER::readAndPublish(XCDriverConnection* line, bool withBuzzer) {
    XCYuskTransaction read;
    read.buildReadTag(stationNumber, longUid);
    if (!runOn(line, read))
        return false;
    double number = 0.0;
    XCWString text;
    // An answer short of its tag bytes holds no tag.
    const bool present = read.getTagNumber(number) && read.getTagTextWide(text);
    const bool passes = present && (!restrictedMode() || checkBlock(line, number));
    CSyncLock values(&driverMutex);
    if (!values.lock(kTagWaitForever))
        return true;
    XCVSVariable* tagVariable = findVariableByCode(TagVars::kTAG);
    XCVSVariable* textVariable = findVariableByCode(TagVars::kTAGEX);
    const uint64_t now = XCClock::monotonicMs();
    if (present) {
        if (tagVariable)
            tagVariable->setValueDouble(passes ? number : 0.0);
        if (textVariable)
            textVariable->setValueWText(passes ? text : XCWString());
        if (passes)
            noTag = 0;
        if (withBuzzer) {
            double bell = 0;
            if (XCVSVariable* b = findVariableByCode(TagVars::kBUZZER))
                b->getValueDouble(bell);
            XCYuskTransaction option;
            option.buildCommand24(stationNumber, bell != 0 ? 0x02 : 0);
            line->execute(&option, false);
        }
    } else if (now >= tagHoldUntil) {
        noTag = 1;
        if (tagVariable)
            tagVariable->setValueDouble(0.0);
        if (textVariable)
            textVariable->setValueWText(XCWString());
    } else {
        return true;
    }
    double hold = 0;
    if (XCVSVariable* time = findVariableByCode(TagVars::kTIME))
        time->getValueDouble(hold);
    tagHoldUntil = now + static_cast<uint64_t>(hold > 0 ? hold * 1000.0 : 0.0);
    return true;
}

int XCDriverDeviceTAGREADER::restrictedMode() {
    CSyncLock values(&driverMutex);
    if (!values.lock(kTagWaitForever))
        return 0;
    double mode = 0;
    if (XCVSVariable* v = findVariableByCode(TagVars::kRESTRICTED))
        v->getValueDouble(mode);
    return mode != 0 ? 1 : 0;
}

int XCDriverDeviceTAGREADER::pollStep(XCDriverConnection* line) {
    if (!checkLine(line))
        return 2;
    if (checkMaxErrors())
        return 2;
    if (const int identified = identifyIfNeeded(line))
        return identified;
    if (isWritePending())
        writePendingValues(line);
    if (!readAndPublish(line, true)) {
        ++errorCount;
        return 1;
    }
    errorCount = 0;
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    setStatus(STATUS_OK);
    return 2;
}

int XCDriverDeviceTAGREADER::prepareCycle(XCDriverConnection* line) {
    if (getStatus() != STATUS_OK || needsIdentification())
        return 2;
    return readAndPublish(line, false) ? 1 : 2;
}

int XCDriverDeviceTAGREADER::writePendingValues(XCDriverConnection* line) {
    (void)line;
    CSyncLock values(&driverMutex);
    if (!values.lock(kTagWaitForever))
        return 0;
    if (XCVSVariable* time = findVariableByCode(TagVars::kTIME))
        if (time->hasForcedValue()) {
            double v = 0;
            time->getForcedDouble(v);
            time->setValueInt(v > kTagMaxHold ? kTagMaxHold : static_cast<int32_t>(v));
            time->clearForcedValue();
        }
    if (XCVSVariable* mode = findVariableByCode(TagVars::kRESTRICTED))
        if (mode->hasForcedValue()) {
            double v = 0;
            mode->getForcedDouble(v);
            mode->setValueInt(v >= 1 ? 1 : 0);
            mode->clearForcedValue();
        }
    setPendingWrites(false);
    return 1;
}

// ------------------------------------------------------------------ requests

int XCDriverDeviceTAGREADER::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                           XmlDocument* document) {
    const int base = XCDriverDevice::deviceRequest(line, type, progress, document);
    if (base != REQUEST_UNSUPPORTED)
        return base;
    tagProgress(progress, 0.0);
    if (type == 1) {
        const int identity = verifyIdentity(line);
        if (identity != REQUEST_DONE)
            return identity;
        if (document == nullptr)
            return REQUEST_UNSUPPORTED;
        document->clear();
        XmlNode* information = document->createRoot(L"deviceCfg")->addChild(L"information");
        wchar_t version[32];
        std::swprintf(version, 32, L"%.1f", firmware.load() / 10.0);
        information->setChildText(L"version", version);
        information->setChildText(L"model", modelName(modelCode));
        tagProgress(progress, 100.0);
        return REQUEST_DONE;
    }
    if (type == 49) {
        // The tag is given time to be held to the reader.
        XCClock::sleepMs(3000);
        XCYuskTransaction read;
        read.buildReadTag(stationNumber, false);
        if (!runOn(line, read))
            return REQUEST_NO_ANSWER;
        XCWString text;
        read.getTagTextWide(text);
        if (document != nullptr) {
            if (!document->hasRoot())
                document->createRoot(L"deviceCfg");
            document->getRoot()->setChildText(L"tagReaded", text);
        }
        tagProgress(progress, 100.0);
        return REQUEST_DONE;
    }
    return REQUEST_UNSUPPORTED;
}

// ---------------------------------------------------------------- simulation

int XCDriverDeviceTAGREADER::simulatedStart() {
    modelCode = 0;
    firmware = 0;
    longUid = true;
    {
        CSyncLock values(&driverMutex);
        if (values.lock(kTagWaitForever)) {
            if (XCVSVariable* status = findVariable(L"STATUS"))
                status->setFlagBits(2, 4, 3, -1);
            if (XCVSVariable* text = findVariableByCode(TagVars::kTAGEX))
                text->setFlagBits(2, 4, 3, -1);
            if (XCVSVariable* time = findVariableByCode(TagVars::kTIME))
                time->setValueInt(2);
        }
    }
    setSelectionFlagBits(2, 4, 3, -1);
    return 1;
}

int XCDriverDeviceTAGREADER::simulatedPollStep() {
    if (identifyFirst) {
        simulatedStart();
        identifyFirst = false;
        setStatus(STATUS_OK);
        markChanged();
    }
    if (isWritePending())
        simulatedWritePendingValues();
    {
        CSyncLock values(&driverMutex);
        if (!values.lock(kTagWaitForever))
            return 1;
        double hold = 0;
        if (XCVSVariable* time = findVariableByCode(TagVars::kTIME))
            time->getValueDouble(hold);
        if (hold >= 0 && XCClock::monotonicMs() >= tagHoldUntil) {
            if (XCVSVariable* tag = findVariableByCode(TagVars::kTAG))
                tag->setValueDouble(0.0);
            if (XCVSVariable* text = findVariableByCode(TagVars::kTAGEX))
                text->setValueWText(XCWString());
            noTag = 1;
        }
    }
    if (getStatus() == STATUS_OK) {
        XCDateTime now;
        now.setToNowUtc();
        setLastReadingTime(now);
    }
    return 2;
}

int XCDriverDeviceTAGREADER::simulatedPrepareCycle() {
    if (getStatus() != STATUS_OK || identifyFirst)
        return 2;
    simulatedWritePendingValues();
    {
        CSyncLock values(&driverMutex);
        if (!values.lock(kTagWaitForever))
            return 1;
        if (XCClock::monotonicMs() >= tagHoldUntil) {
            if (XCVSVariable* tag = findVariableByCode(TagVars::kTAG))
                tag->setValueDouble(0.0);
            if (XCVSVariable* text = findVariableByCode(TagVars::kTAGEX))
                text->setValueWText(XCWString());
            noTag = 1;
        }
    }
    XCDateTime now;
    now.setToNowUtc();
    setLastReadingTime(now);
    return 2;
}

int XCDriverDeviceTAGREADER::simulatedWritePendingValues() {
    writePendingValues(nullptr);
    CSyncLock values(&driverMutex);
    if (!values.lock(kTagWaitForever))
        return 0;
    XCVSVariable* text = findVariableByCode(TagVars::kTAGEX);
    if (text && text->hasForcedValue()) {
        XCWString forced;
        text->getForcedWText(forced);
        text->setValueWText(forced);
        if (XCVSVariable* tag = findVariableByCode(TagVars::kTAG))
            tag->setValueDouble(tagTextNumber(forced));
        double hold = 0;
        if (XCVSVariable* time = findVariableByCode(TagVars::kTIME))
            time->getValueDouble(hold);
        tagHoldUntil = XCClock::monotonicMs() + static_cast<uint64_t>(hold > 0 ? hold * 1000.0 : 0.0);
        text->clearForcedValue();
    }
    setPendingWrites(false);
    return 1;
}

int XCDriverDeviceTAGREADER::simulatedRequest(int type, XCHttpTaskProgress* progress, XmlDocument* document) {
    const int answer = defaultSimulatedRequest(type);
    if (answer == REQUEST_UNSUPPORTED && type == 1)
        return simulatedReadSetup(progress, document);
    return answer;
}

int XCDriverDeviceTAGREADER::simulatedReadSetup(XCHttpTaskProgress* progress, XmlDocument* document) {
    return writeSimulatedSetup(progress, document);
}
