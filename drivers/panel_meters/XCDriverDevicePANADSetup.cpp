// The configuration side of the PANAD meter: the demand window key, the
// set-up document read from and written to the meter, and its station and
// speed.

#include <cstdint>
#include <vector>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverDevicePANAD.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/tables/BuilderParts.h"
#include "model/variables/XCVSVariable.h"

namespace {

const AnalyserCodeText kPanadLinePhases[] = {{0, L"L1"}, {1, L"L2"}, {2, L"L3"}};
const AnalyserCodeText kPanadTripCurrents[] = {{0, L"300 mA"}, {1, L"500 mA"}, {2, L"1 A"}, {3, L"3 A"}};
const AnalyserCodeText kPanadTripTimes[] = {{0, L"20 ms"}, {1, L"100 ms"}, {2, L"300 ms"}, {3, L"500 ms"},
                                            {4, L"1 s"},   {5, L"3 s"},    {6, L"5 s"}};

#define PANAD_LIST(a) a, sizeof(a) / sizeof((a)[0])

// The code of a text of the list; -1 for a text the list does not have.
int panadCodeOf(const AnalyserCodeText* list, size_t count, const XCWString& text) {
    for (size_t i = 0; i < count; ++i)
        if (text.equals(list[i].text))
            return static_cast<int>(list[i].code);
    return -1;
}

// An alarm: +0 maximum, +2 minimum (signed 32-bit), +4 delay, +5 variable
// code (high byte) and output port (low byte).
const AnalyserSetupField kPanadAlarmFields[] = {
    {L"delay", 4, AnalyserU16, 0},
    {L"varCode", 5, AnalyserHigh8, 0},
    {L"port", 5, AnalyserLow8, 0},
};
// An analog channel: +0 minimum, +2 maximum (signed 32-bit), +4 variable
// code (high byte) and type (low byte).
const AnalyserSetupField kPanadAnalogFields[] = {
    {L"varCode", 4, AnalyserHigh8, 0},
    {L"type", 4, AnalyserLow8, 0},
};
const AnalyserSetupField kPanadPulseFields[] = {
    {L"aEPulseRate", 2, AnalyserU16, 0},
    {L"rEPulseRate", 3, AnalyserU16, 0},
    {L"pulseWidth", 4, AnalyserU16, 0},
};
const AnalyserSetupField kPanadDemandFields[] = {
    {L"varCode", 0, AnalyserU16, 0},
    {L"period", 1, AnalyserU16, 0},
};

int32_t panadS32(const std::vector<uint16_t>& block, size_t at) {
    return static_cast<int32_t>((static_cast<uint32_t>(block.at(at)) << 16) | block.at(at + 1));
}

void panadPutS32(std::vector<uint16_t>& block, size_t at, int32_t value) {
    const uint32_t raw = static_cast<uint32_t>(value);
    block.at(at) = static_cast<uint16_t>(raw >> 16);
    block.at(at + 1) = static_cast<uint16_t>(raw & 0xFFFF);
}

// The maximum and minimum of an entry at their offsets, then its fields.
void panadPutEntry(XmlNode* entry, const std::vector<uint16_t>& block, size_t maxAt, size_t minAt,
                   const AnalyserSetupField* fields, size_t count) {
    entry->setChildInt(L"max", panadS32(block, maxAt));
    entry->setChildInt(L"min", panadS32(block, minAt));
    XCDriverDeviceAnalyser::putSetupFields(entry, block, fields, count);
}

// Whether an entry holds numbers its registers can take.
bool panadEntryFits(const XmlNode* entry, const AnalyserSetupField* fields, size_t count) {
    int32_t value = 0;
    return XCDriverDeviceAnalyser::checkSetupFields(entry, fields, count) &&
           XCDriverDeviceAnalyser::parseSetupSigned(entry, L"max", value) &&
           XCDriverDeviceAnalyser::parseSetupSigned(entry, L"min", value);
}

// The registers of an entry from the document.
std::vector<uint16_t> panadEntryBlock(const XmlNode* entry, size_t size, size_t maxAt, size_t minAt,
                                      const AnalyserSetupField* fields, size_t count) {
    std::vector<uint16_t> block(size, 0);
    int32_t value = 0;
    XCDriverDeviceAnalyser::parseSetupSigned(entry, L"max", value);
    panadPutS32(block, maxAt, value);
    value = 0;
    XCDriverDeviceAnalyser::parseSetupSigned(entry, L"min", value);
    panadPutS32(block, minAt, value);
    XCDriverDeviceAnalyser::takeSetupFields(entry, block, fields, count);
    return block;
}

XCWString panadText(const XmlNode* node, const wchar_t* path, const wchar_t* fallback = L"") {
    XCWString text;
    node->getChildText(text, path, fallback);
    return text;
}

// Progress of a request in `total` steps, never above 100.
void panadProgress(XCHttpTaskProgress* progress, int step, int total) {
    if (progress)
        progress->setPercentDone(step >= total ? 100.0 : step * 100.0 / total);
}

} // namespace

// ------------------------------------------------------------ configuration

int XCDriverDevicePANAD::loadConfig(const XmlNode* element) {
    if (!XCDriverDeviceAnalyser::loadConfig(element))
        return 0;
    // Any text other than "Fixed" is the slicing window.
    mdWindowKind = childTextOr(element, L"mdWindow", L"Fixed") == XCWString(L"Fixed") ? 2 : 1;
    return 1;
}

int XCDriverDevicePANAD::saveConfig(XmlNode* element) const {
    if (!XCDriverDeviceAnalyser::saveConfig(element))
        return 0;
    element->setChildText(L"mdWindow", mdWindowKind == 2 ? L"Fixed" : L"Slicing");
    return 1;
}

// ------------------------------------------------------- station and speed

bool XCDriverDevicePANAD::isBaudRateSupported(int speedCode) const {
    return speedCode >= 13 && speedCode <= 15;
}

int XCDriverDevicePANAD::setDeviceBaudRate(XCDriverConnection* line, int newStation, int speedCode) {
    // The meter's speed index: 0 9600, 1 19200, 2 38400 baud.
    return setAnalyserBaudRate(line, newStation, speedCode, 0, 2);
}

// -------------------------------------------------------------- set-up read

bool XCDriverDevicePANAD::readSetupAnalogs(XCDriverConnection* line, XmlNode* root) {
    XmlNode* analogs = root->addChild(L"analogs");
    for (int m = 0; m < 2; ++m) {
        std::vector<uint16_t> block;
        if (!readSetupRegisters(line, 20000 + 10 * m, 5, block))
            return false;
        XmlNode* analog = analogs->addChild(L"analog");
        analog->setChildInt(L"num", m);
        panadPutEntry(analog, block, 2, 0, PANAD_LIST(kPanadAnalogFields));
    }
    return true;
}

int XCDriverDevicePANAD::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    // Eleven steps, published as a share of 100.
    const int total = 11;
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* info = root->addChild(L"information");
    XmlNode* demand = root->addChild(L"maxDemand");
    panadProgress(progress, 0, total);

    // The same digit reading as identification: "10.23" is 1023.
    if (!readFirmwareVersion(line, 3))
        return REQUEST_NO_ANSWER;
    info->setChildInt(L"version", firmwareVersion.load());

    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 16, 1, 3))
        return REQUEST_NO_ANSWER;
    panadProgress(progress, 1, total);
    info->setChildText(L"model", modelFamily.load() != 800 ? L"UNKNOWN"
                                 : bits.getBit(10000)      ? L"ZAJAS"
                                                           : L"PANAD");
    info->setChildText(L"modelNumber", bits.getBit(10001) ? L"630 A" : L"300 A");
    hasDifProtection = bits.getBit(10002);
    const int cardCoils[2][5] = {{10003, 10004, 10006, 10007, 20000}, {10010, 10011, 10013, 10014, 20010}};
    for (int s = 0; s < 2; ++s) {
        const int* coils = cardCoils[s];
        const wchar_t* relays = bits.getBit(coils[0]) ? L"2" : bits.getBit(coils[1]) ? L"4" : nullptr;
        if (relays)
            info->setChildText(s == 0 ? L"numReleSlot1" : L"numReleSlot2", relays);
        const wchar_t* io = L"F";
        if (bits.getBit(coils[2])) {
            std::vector<uint16_t> mode;
            if (!readSetupRegisters(line, coils[4], 1, mode))
                return REQUEST_NO_ANSWER;
            // Slot 1 works as outputs at 0; slot 2 by its bit 0.
            const bool inputs = s == 0 ? mode[0] != 0 : (mode[0] & 1) != 0;
            io = inputs ? L"2" : L"1";
        }
        info->setChildText(s == 0 ? L"ioSlot1" : L"ioSlot2", io);
        const bool analog = bits.getBit(coils[3]);
        info->setChildText(s == 0 ? L"analogicSlot1" : L"analogicSlot2", setupFlag(analog));
        if (analog && !readSetupAnalogs(line, root))
            return REQUEST_NO_ANSWER;
    }
    XmlNode* protection = root->addChild(L"difProtection");
    protection->setChildText(L"hasDifProtection", setupFlag(hasDifProtection.load()));

    // A meter whose password protection is on refuses its password
    // registers. The password itself never leaves the driver.
    std::vector<uint16_t> block;
    passwordProtected = !readSetupRegisters(line, 1050, 2, block);
    info->setChildText(L"hasPasswordPANAD", setupFlag(passwordProtected.load()));
    panadProgress(progress, 2, total);

    if (!readSetupRegisters(line, 1101, 5, block))
        return REQUEST_NO_ANSWER;
    panadProgress(progress, 3, total);
    const unsigned phase = block[0] & 0xFF;
    if (phase <= 2)
        info->setChildText(L"lineFrequency", kPanadLinePhases[phase].text);
    putSetupFields(info, block, PANAD_LIST(kPanadPulseFields));

    if (!readSetupRegisters(line, 1300, 2, block))
        return REQUEST_NO_ANSWER;
    panadProgress(progress, 4, total);
    info->setChildText(L"hasPhasePhaseVoltage", setupFlag((block[0] & 1) != 0));
    info->setChildText(L"isCurrentInv", setupFlag((block[1] & 1) != 0));
    info->setChildText(L"isPhaseInv", setupFlag((block[1] & 2) != 0));

    if (!readSetupRegisters(line, 20000, 1, block))
        return REQUEST_NO_ANSWER;
    const unsigned current = block[0] >> 8, time = block[0] & 0xFF;
    if (current < sizeof(kPanadTripCurrents) / sizeof(kPanadTripCurrents[0]))
        protection->setChildText(L"firedCurrent", kPanadTripCurrents[current].text);
    if (time < sizeof(kPanadTripTimes) / sizeof(kPanadTripTimes[0]))
        protection->setChildText(L"firedTime", kPanadTripTimes[time].text);

    XmlNode* alarms = root->addChild(L"alarms");
    for (int n = 0; n < 6; ++n) {
        if (!readSetupRegisters(line, 1150 + 10 * n, 6, block))
            return REQUEST_NO_ANSWER;
        XmlNode* alarm = alarms->addChild(L"alarm");
        alarm->setChildInt(L"num", n);
        panadPutEntry(alarm, block, 0, 2, PANAD_LIST(kPanadAlarmFields));
        panadProgress(progress, n + 5, total);
    }

    if (!readSetupRegisters(line, 1250, 2, block))
        return REQUEST_NO_ANSWER;
    putSetupFields(demand, block, PANAD_LIST(kPanadDemandFields));
    panadProgress(progress, total, total);
    return REQUEST_DONE;
}

// ------------------------------------------------------------- set-up write

int XCDriverDevicePANAD::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    const XmlNode* root = document ? document->getRoot() : nullptr;
    if (!root)
        return REQUEST_BAD_DOCUMENT;
    // Every value is checked before anything is written: a text the meter
    // has no code for is refused, never sent as an undefined value.
    const XmlNode* info = root->findNode(L"information");
    if (!info || panadCodeOf(PANAD_LIST(kPanadLinePhases), panadText(info, L"lineFrequency")) < 0 ||
        !checkSetupFields(info, PANAD_LIST(kPanadPulseFields)))
        return REQUEST_BAD_DOCUMENT;
    if (const XmlNode* demand = root->findNode(L"maxDemand")) {
        if (!checkSetupFields(demand, PANAD_LIST(kPanadDemandFields)))
            return REQUEST_BAD_DOCUMENT;
    }
    if (hasDifProtection.load() &&
        (panadCodeOf(PANAD_LIST(kPanadTripCurrents), panadText(root, L"difProtection/firedCurrent")) < 0 ||
         panadCodeOf(PANAD_LIST(kPanadTripTimes), panadText(root, L"difProtection/firedTime")) < 0))
        return REQUEST_BAD_DOCUMENT;
    const struct {
        const wchar_t* list;
        const wchar_t* entry;
        int count;
        const AnalyserSetupField* fields;
        size_t fieldCount;
    } groups[] = {{L"alarms", L"alarm?num=%d?", 6, PANAD_LIST(kPanadAlarmFields)},
                  {L"analogs", L"analog?num=%d?", 2, PANAD_LIST(kPanadAnalogFields)}};
    for (const auto& g : groups) {
        XmlNode* list = const_cast<XmlNode*>(root)->findNode(g.list);
        for (int n = 0; list && n < g.count; ++n) {
            const XmlNode* entry = list->findNodeFormat(g.entry, n);
            if (entry && !panadEntryFits(entry, g.fields, g.fieldCount))
                return REQUEST_BAD_DOCUMENT;
        }
    }
    unsigned password = 0;
    if (!restoreSetupPassword(info, password, AnalyserU16, L"password") ||
        !restoreSetupPassword(info, password, AnalyserU16, L"password2"))
        return REQUEST_BAD_DOCUMENT;

    int result = REQUEST_NO_ANSWER;
    for (int attempt = 0; attempt < maxErrors; ++attempt) {
        bool unlockFailed = false;
        result = writeSetupAttempt(line, progress, root, unlockFailed);
        if (result == REQUEST_DONE)
            return REQUEST_DONE;
        result = unlockFailed ? REQUEST_UNLOCK_FAILED : REQUEST_NO_ANSWER;
    }
    return result;
}

int XCDriverDevicePANAD::writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                           const XmlNode* root, bool& unlockFailed) {
    // Fourteen steps with the alarms, published as a share of 100.
    const int total = 14;
    const XmlNode* info = root->findNode(L"information");
    panadProgress(progress, 0, total);
    if (passwordProtected.load()) {
        unsigned password = 0;
        restoreSetupPassword(info, password, AnalyserU16, L"password2");
        if (!writeSetupRegisters(line, 1050, {static_cast<uint16_t>(password), 0}, 1)) {
            unlockFailed = true;
            return REQUEST_NO_ANSWER;
        }
    }
    const int phase = panadCodeOf(PANAD_LIST(kPanadLinePhases), panadText(info, L"lineFrequency"));
    if (!writeSetupRegisters(line, 1101, {static_cast<uint16_t>(phase)}, 1))
        return REQUEST_NO_ANSWER;
    panadProgress(progress, 1, total);
    for (size_t i = 0; i < sizeof(kPanadPulseFields) / sizeof(kPanadPulseFields[0]); ++i) {
        unsigned value = 0;
        parseSetupNumber(info, kPanadPulseFields[i].path, AnalyserU16, 0, value);
        if (!writeSetupRegisters(line, 1101 + kPanadPulseFields[i].offset, {static_cast<uint16_t>(value)}, 1))
            return REQUEST_NO_ANSWER;
        panadProgress(progress, 2 + static_cast<int>(i), total);
    }
    const bool phasePhase = setupIsTrue(info, L"hasPhasePhaseVoltage");
    const uint16_t inversions = static_cast<uint16_t>((setupIsTrue(info, L"isCurrentInv") ? 1 : 0) +
                                                      (setupIsTrue(info, L"isPhaseInv") ? 2 : 0));
    if (!writeSetupRegisters(line, 1300, {static_cast<uint16_t>(phasePhase ? 1 : 0), inversions}, 1))
        return REQUEST_NO_ANSWER;
    // Another voltage measurement: the next poll identifies the meter again.
    if (phasePhase != phasePhaseVoltage.load())
        identifyFirst = true;
    panadProgress(progress, 5, total);

    std::vector<uint16_t> demand(2, 0);
    const XmlNode* demandNode = root->findNode(L"maxDemand");
    if (demandNode)
        takeSetupFields(demandNode, demand, PANAD_LIST(kPanadDemandFields));
    if (!writeSetupRegisters(line, 1250, demand, 1))
        return REQUEST_NO_ANSWER;
    applyMaxDemandConfig(root);
    panadProgress(progress, 6, total);

    if (hasDifProtection.load()) {
        const int current =
            panadCodeOf(PANAD_LIST(kPanadTripCurrents), panadText(root, L"difProtection/firedCurrent"));
        const int time =
            panadCodeOf(PANAD_LIST(kPanadTripTimes), panadText(root, L"difProtection/firedTime"));
        if (!writeSetupRegisters(line, 20000, {static_cast<uint16_t>(current * 256 + time)}, 1))
            return REQUEST_NO_ANSWER;
    }

    int steps = 10;
    if (XmlNode* alarms = const_cast<XmlNode*>(root)->findNode(L"alarms")) {
        for (int n = 0; n < 6; ++n) {
            if (const XmlNode* alarm = alarms->findNodeFormat(L"alarm?num=%d?", n)) {
                if (!writeSetupRegisters(line, 1150 + 10 * n,
                                         panadEntryBlock(alarm, 6, 0, 2, PANAD_LIST(kPanadAlarmFields)), 1))
                    return REQUEST_NO_ANSWER;
            }
            panadProgress(progress, n + 7, total);
        }
        steps = 13;
    } else {
        panadProgress(progress, 9, total);
    }

    const bool analogSlot[2] = {setupIsTrue(info, L"analogicSlot1"), setupIsTrue(info, L"analogicSlot2")};
    if (XmlNode* analogs = const_cast<XmlNode*>(root)->findNode(L"analogs")) {
        for (int m = 0; m < 2; ++m) {
            const XmlNode* analog = analogSlot[m] ? analogs->findNodeFormat(L"analog?num=%d?", m) : nullptr;
            if (analog &&
                !writeSetupRegisters(line, 20000 + 10 * m,
                                     panadEntryBlock(analog, 5, 2, 0, PANAD_LIST(kPanadAnalogFields)), 1))
                return REQUEST_NO_ANSWER;
        }
    }

    bool ioFailed = false;
    for (int s = 0; s < 2; ++s) {
        const XCWString io = panadText(info, s == 0 ? L"ioSlot1" : L"ioSlot2", L"F");
        if (io.equals(L"F"))
            continue;
        if (!writeSetupRegisters(line, s == 0 ? 20000 : 20010,
                                 {static_cast<uint16_t>(io.equals(L"1") ? 0 : 1)}, 1))
            ioFailed = true;
    }
    if (ioFailed)
        return REQUEST_NO_ANSWER;

    // The password is written only when the client gave one; otherwise only
    // whether the meter asks for it.
    const uint16_t protection = setupIsTrue(info, L"hasPasswordPANAD") ? 0x0100 : 0;
    unsigned password = 0;
    const bool given = !isSetupTextEmpty(info, L"password") || !isSetupTextEmpty(info, L"password2");
    restoreSetupPassword(info, password, AnalyserU16,
                         isSetupTextEmpty(info, L"password") ? L"password2" : L"password");
    if (given ? !writeSetupRegisters(line, 1050, {static_cast<uint16_t>(password), protection}, 1)
              : !writeSetupRegisters(line, 1051, {protection}, 1))
        return REQUEST_NO_ANSWER;

    panadProgress(progress, steps, total);
    sendCommandCoilOnce(line, 2000);
    panadProgress(progress, total, total);
    markChanged();
    return REQUEST_DONE;
}

void XCDriverDevicePANAD::applyMaxDemandConfig(const XmlNode* root) {
    // Identification configures everything when it comes first.
    if (identifyFirst)
        return;
    unsigned code = 0;
    parseSetupNumber(root, L"maxDemand/varCode", AnalyserU16, 0, code);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    // Any other code than the ones of identification counts as active
    // power here. A change of the stored demand variables or of the
    // demanded quantity starts a new month file with the next record.
    configureDemand(code, true);
}
