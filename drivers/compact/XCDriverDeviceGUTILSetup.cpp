// The GUTIL set-up document "deviceCfg": read from the device's input
// registers and written back section by section where the client marked a
// section changed.

#include <cstdio>

#include "drivers/compact/XCDriverDeviceGUTIL.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const double kGutilReadStep = 100.0 / 22.0;
const double kGutilWriteStep = 100.0 / 19.0;

void gutilProgress(XCHttpTaskProgress* progress, double step, int steps) {
    if (progress)
        progress->setPercentDone(steps * step);
}

const AnalyserCodeText kGutilSupplies[] = {{0, L"230Vac"},    {1, L"400Vac"},    {2, L"480Vac"},
                                           {3, L"24-120Vcc"}, {4, L"85-265Vac"}, {5, L"127Vac/60Hz"}};
const AnalyserCodeText kGutilComms[] = {
    {0, L"None"}, {1, L"RS232"}, {2, L"RS485 Modbus"}, {3, L"RS485 Modbus+Bacnet"}};
const AnalyserCodeText kGutilCurrentInputs[] = {{0, L"In/1"},    {1, L"In/5"},   {2, L"In/1 y In/5"},
                                                {3, L"Shunt/5"}, {4, L"In/250"}, {5, L"333mV"},
                                                {6, L"Rogowsky"}};
const AnalyserCodeText kGutilVoltageInputs[] = {{0, L"300V"}, {1, L"110V"}, {2, L"500V"}};
const AnalyserCodeText kGutilInstallations[] = {{0, L"4W-3Ph"}, {1, L"3W-3Ph"}, {2, L"3W-ARON"},
                                                {3, L"3W-2Ph"}, {4, L"2W-2Ph"}, {5, L"2W-1Ph"}};

// Set-up numbers and their registers in their section's block.
const AnalyserSetupField kGutilRatioFields[] = {{L"primaryVoltage", 0, AnalyserU32, 1},
                                                {L"secondaryVoltage", 2, AnalyserU16, 1},
                                                {L"primaryCurrent", 3, AnalyserU16, 5}};
const AnalyserSetupField kGutilTariffFields[] = {{L"tariff1", 0, AnalyserU16, 0},
                                                 {L"tariff2", 1, AnalyserU16, 0}};
const AnalyserSetupField kGutilDemandFields[] = {{L"period", 0, AnalyserU16, 0}};
// An alarm's block of ten registers from R, and its pulse width at R + 42
// (offset 2 of the pulse block from R + 40).
const AnalyserSetupField kGutilAlarmFields[] = {{L"varCode", 4, AnalyserU16, 0},
                                                {L"delay", 5, AnalyserU16, 0},
                                                {L"hysteresis", 6, AnalyserU16, 0},
                                                {L"delayOFF", 8, AnalyserU16, 0}};
const AnalyserSetupField kGutilPulseFields[] = {{L"pulseWidth", 2, AnalyserU16, 0}};
const AnalyserSetupField kGutilBacklightField[] = {{L"backlightTime", 0, AnalyserU16, 0}};

int32_t gutilSigned(const std::vector<uint16_t>& block, size_t at) {
    return static_cast<int32_t>((static_cast<uint32_t>(block[at]) << 16) | block[at + 1]);
}

void gutilPutSigned(std::vector<uint16_t>& block, size_t at, int32_t value) {
    block[at] = static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16);
    block[at + 1] = static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF);
}

// Whether every number of the changed sections fits its register: a
// document that does not is refused as a whole before anything is written.
bool gutilDocumentFits(const XmlNode* root, const XmlNode* setup) {
    const XmlNode* info = root->findNode(L"information");
    const XmlNode* password = info ? info->findNode(L"password") : nullptr;
    unsigned number = 0;
    if (analyserSetupChanged(password) && !XCDriverDeviceAnalyser::restoreSetupPassword(info, number))
        return false;
    const XmlNode* ratios = setup->findNode(L"transformationRelation");
    if (analyserSetupChanged(ratios) &&
        !XCDriverDeviceAnalyser::checkSetupFields(ratios, kGutilRatioFields, 3))
        return false;
    for (const wchar_t* section : {L"ratioKgCO2", L"ratioCost"}) {
        const XmlNode* node = setup->findNode(section);
        for (const wchar_t* side : {L"consumed", L"generated"}) {
            const XmlNode* part = node ? node->findNode(side) : nullptr;
            if (analyserSetupChanged(part) &&
                !XCDriverDeviceAnalyser::checkSetupFields(part, kGutilTariffFields, 2))
                return false;
        }
    }
    const XmlNode* demand = setup->findNode(L"maxDemand");
    if (analyserSetupChanged(demand) &&
        !XCDriverDeviceAnalyser::checkSetupFields(demand, kGutilDemandFields, 1))
        return false;
    if (analyserSetupChanged(setup->findNode(L"backlightTime")) &&
        !XCDriverDeviceAnalyser::checkSetupFields(setup, kGutilBacklightField, 1))
        return false;
    if (const XmlNode* alarms = setup->findNode(L"alarms")) {
        for (auto it = alarms->childrenBegin(); it != alarms->childrenEnd(); ++it) {
            const XmlNode* alarm = *it;
            if (!alarm->getName().equals(L"alarm") || !analyserSetupChanged(alarm))
                continue;
            int32_t value = 0;
            if (!XCDriverDeviceAnalyser::parseSetupSigned(alarm, L"max", value) ||
                !XCDriverDeviceAnalyser::parseSetupSigned(alarm, L"min", value) ||
                !XCDriverDeviceAnalyser::parseSetupSigned(alarm, L"pulseEnergy", value) ||
                !XCDriverDeviceAnalyser::checkSetupFields(alarm, kGutilAlarmFields, 4) ||
                !XCDriverDeviceAnalyser::checkSetupFields(alarm, kGutilPulseFields, 1))
                return false;
        }
    }
    return true;
}

} // namespace

// ------------------------------------------------------------------ read

int XCDriverDeviceGUTIL::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* setup = root->addChild(L"setup");
    XmlNode* info = root->addChild(L"information");
    const double step = kGutilReadStep;
    int k = 0;
    gutilProgress(progress, step, k);

    // Whether a password is set; the password itself never leaves the
    // device.
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 11120, 2, block))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"hasPassword", setupFlag(block[1] != 0));
    gutilProgress(progress, step, ++k);

    // Two digits after the point, so that 105 and 150 read apart.
    if (!readSetupRegisters(line, 1500, 1, block))
        return REQUEST_NO_ANSWER;
    wchar_t version[24];
    std::swprintf(version, 24, L"V%d.%02d", block[0] / 100, block[0] % 100);
    info->setChildText(L"version", version);
    gutilProgress(progress, step, ++k);

    if (hasWifiModule()) {
        if (!readSetupRegisters(line, 14009, 2, block))
            return REQUEST_NO_ANSWER;
        info->setChildUnsigned(L"firmwareModESP32", (static_cast<uint32_t>(block[0]) << 16) | block[1]);
        gutilProgress(progress, step, ++k);
    }

    if (!readSetupRegisters(line, 1600, 10, block))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"Alim", analyserTextOf(kGutilSupplies, 6, block[0]));
    info->setChildUnsigned(L"inputs", block[1]);
    info->setChildUnsigned(L"outputs", block[2]);
    info->setChildText(L"comms", analyserTextOf(kGutilComms, 4, block[3]));
    info->setChildText(L"neutralCurrent", L"CALCULATED");
    info->setChildText(L"currentInput", analyserTextOf(kGutilCurrentInputs, 7, block[4]));
    info->setChildText(L"voltageInput", analyserTextOf(kGutilVoltageInputs, 3, block[5]));
    info->setChildText(L"model", block[6] == 1 ? L"LIZO" : L"UNKNOWN");
    const int outputs = getAlarmCount() < 4 ? getAlarmCount() : 4;
    const unsigned hasAlarm = outputs > 0 ? (1u << outputs) - 1 : 0u;
    info->setChildUnsigned(L"hasAlarm", hasAlarm);
    info->setChildText(L"canSetupSecondaryCurrent", setupFlag(true));
    gutilProgress(progress, step, ++k);

    if (!readSetupRegisters(line, 10000, 5, block))
        return REQUEST_NO_ANSWER;
    XmlNode* ratios = setup->addChild(L"transformationRelation");
    putSetupFields(ratios, block, kGutilRatioFields, 3);
    ratios->setChildUnsigned(L"secondaryCurrent", block[4] != 0 ? 5 : 1);
    gutilProgress(progress, step, ++k);

    if (!readSetupRatioSections(line, setup, kGutilTariffFields, 2, progress, step, k))
        return REQUEST_NO_ANSWER;

    if (!readSetupRegisters(line, 10060, 1, block))
        return REQUEST_NO_ANSWER;
    setup->addChild(L"maxDemand")->setChildUnsigned(L"period", block[0]);
    gutilProgress(progress, step, ++k);
    if (!readSetupRegisters(line, 10100, 1, block))
        return REQUEST_NO_ANSWER;
    setup->addChild(L"thd")->setText(block[0] != 0 ? L"Fundamental" : L"RMS");
    gutilProgress(progress, step, ++k);

    if (hasAlarm != 0) {
        XmlNode* alarms = setup->addChild(L"alarms");
        for (int num = 0; num < outputs; ++num) {
            const int r = 11000 + 10 * num;
            std::vector<uint16_t> limits, fields, pulse, width;
            if (!readSetupRegisters(line, r, 4, limits) || !readSetupRegisters(line, r + 4, 6, fields) ||
                !readSetupRegisters(line, r + 40, 2, pulse) || !readSetupRegisters(line, r + 42, 1, width))
                return REQUEST_NO_ANSWER;
            std::vector<uint16_t> alarmBlock = limits;
            alarmBlock.insert(alarmBlock.end(), fields.begin(), fields.end());
            XmlNode* alarm = alarms->addChild(L"alarm");
            alarm->setChildInt(L"num", num);
            alarm->setChildInt(L"max", gutilSigned(alarmBlock, 0));
            alarm->setChildInt(L"min", gutilSigned(alarmBlock, 2));
            putSetupFields(alarm, alarmBlock, kGutilAlarmFields, 4);
            alarm->setChildText(L"latch", alarmBlock[7] == 1 ? L"Yes" : L"No");
            alarm->setChildText(L"contactState", alarmBlock[9] == 1 ? L"NC" : L"NO");
            alarm->setChildText(L"pulseSetupAllowed", setupFlag(num < 3));
            alarm->setChildInt(L"pulseEnergy", gutilSigned(pulse, 0));
            alarm->setChildUnsigned(L"pulseWidth", width[0]);
            alarmContactNC[num] = alarmBlock[9];
            gutilProgress(progress, step, ++k);
        }
    } else {
        k += 5;
        gutilProgress(progress, step, k);
    }

    if (!readSetupRegisters(line, 11100, 1, block))
        return REQUEST_NO_ANSWER;
    setup->addChild(L"installationType")->setText(analyserTextOf(kGutilInstallations, 6, block[0]));
    gutilProgress(progress, step, ++k);
    if (!readSetupRegisters(line, 11102, 2, block))
        return REQUEST_NO_ANSWER;
    setup->addChild(L"backlightTime")->setTextUnsigned(block[0]);
    setup->addChild(L"backlightIntensity")->setTextUnsigned(block[1]);
    gutilProgress(progress, step, ++k);
    if (!readSetupRegisters(line, 11106, 1, block))
        return REQUEST_NO_ANSWER;
    setup->addChild(L"showHarmonics")->setText(block[0] == 1 ? L"Yes" : L"No");
    gutilProgress(progress, step, ++k);
    if (!readSetupRegisters(line, 11108, 1, block))
        return REQUEST_NO_ANSWER;
    setup->addChild(L"quadrants")->setText(block[0] == 1 ? L"2Q" : L"4Q");
    gutilProgress(progress, step, ++k);
    if (!readSetupRegisters(line, 11110, 1, block))
        return REQUEST_NO_ANSWER;
    setup->addChild(L"inputMode")->setChildText(L"input1", block[0] == 1 ? L"Logic" : L"Tariff");
    gutilProgress(progress, step, ++k);
    if (!readSetupRegisters(line, 3010, 1, block))
        return REQUEST_NO_ANSWER;
    analyserPutChannels(setup->addChild(L"channels"), block[0]);
    gutilProgress(progress, step, ++k);
    return REQUEST_DONE;
}

// ----------------------------------------------------------------- write

int XCDriverDeviceGUTIL::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    if (!document || !document->getRoot())
        return REQUEST_BAD_DOCUMENT;
    const XmlNode* root = document->getRoot();
    XmlDocument empty;
    const XmlNode* setup = root->findNode(L"setup");
    if (!setup)
        setup = empty.createRoot(L"setup");
    if (!gutilDocumentFits(root, setup))
        return REQUEST_BAD_DOCUMENT;
    const int attempts = getMaxErrors() > 0 ? getMaxErrors() : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!writeSetupAttempt(line, progress, root, setup))
            continue;
        gutilProgress(progress, kGutilWriteStep, 18);
        sleepMs(1000);
        sendCommandCoilOnce(line, 2000);
        gutilProgress(progress, kGutilWriteStep, 19);
        markChanged();
        return REQUEST_DONE;
    }
    return REQUEST_NO_ANSWER;
}

bool XCDriverDeviceGUTIL::writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                            const XmlNode* root, const XmlNode* setup) {
    const double step = kGutilWriteStep;
    gutilProgress(progress, step, 0);
    const XmlNode* info = root->findNode(L"information");
    if (!writeCompactSetupPassword(line, info))
        return false;
    gutilProgress(progress, step, 1);

    const XmlNode* ratios = setup->findNode(L"transformationRelation");
    if (analyserSetupChanged(ratios)) {
        std::vector<uint16_t> block(5, 0);
        const XCWString allowed = analyserSetupText(info, L"canSetupSecondaryCurrent");
        const bool own = allowed.isEmpty() || allowed.equals(L"T");
        if (!own && !readSetupRegisters(line, 10000, 5, block))
            return false;
        takeSetupFields(ratios, block, kGutilRatioFields, 3);
        if (own)
            block[4] = ratios->getChildInt(L"secondaryCurrent", 5) != 1 ? 1 : 0;
        if (!writeSetupRegisters(line, 10000, block))
            return false;
    }

    int k = 1;
    if (!writeSetupRatioSections(line, setup, kGutilTariffFields, 2, progress, step, k))
        return false;

    const XmlNode* demand = setup->findNode(L"maxDemand");
    if (analyserSetupChanged(demand)) {
        std::vector<uint16_t> block(1, 0);
        takeSetupFields(demand, block, kGutilDemandFields, 1);
        if (!writeSetupRegisters(line, 10060, block))
            return false;
    }
    gutilProgress(progress, step, 4);
    const XmlNode* thd = setup->findNode(L"thd");
    if (analyserSetupChanged(thd) &&
        !writeSetupRegisters(line, 10100, {static_cast<uint16_t>(thd->getText().equals(L"RMS") ? 0 : 1)}))
        return false;
    gutilProgress(progress, step, 5);

    k = 6;
    if (const XmlNode* alarms = setup->findNode(L"alarms")) {
        for (auto it = alarms->childrenBegin(); it != alarms->childrenEnd(); ++it) {
            const XmlNode* alarm = *it;
            if (!alarm->getName().equals(L"alarm"))
                continue;
            const int num = alarm->getChildInt(L"num", 0);
            if (analyserSetupChanged(alarm) && num >= 0 && num <= 3) {
                int32_t max = 0, min = 0, energy = 0;
                parseSetupSigned(alarm, L"max", max);
                parseSetupSigned(alarm, L"min", min);
                parseSetupSigned(alarm, L"pulseEnergy", energy);
                std::vector<uint16_t> block(10, 0);
                gutilPutSigned(block, 0, max);
                gutilPutSigned(block, 2, min);
                takeSetupFields(alarm, block, kGutilAlarmFields, 4);
                block[7] = analyserSetupText(alarm, L"latch").equals(L"Yes") ? 1 : 0;
                block[9] = analyserSetupText(alarm, L"contactState").equals(L"NC") ? 1 : 0;
                alarmContactNC[num] = block[9];
                std::vector<uint16_t> pulse(3, 0);
                gutilPutSigned(pulse, 0, energy);
                takeSetupFields(alarm, pulse, kGutilPulseFields, 1);
                const int r = 11000 + 10 * num;
                if (!writeSetupRegisters(line, r, block) || !writeSetupRegisters(line, r + 40, pulse))
                    return false;
            }
            gutilProgress(progress, step, k++);
        }
    } else {
        k = 16;
        gutilProgress(progress, step, k - 1);
    }

    const XmlNode* node = setup->findNode(L"installationType");
    if (analyserSetupChanged(node) &&
        !writeSetupRegisters(line, 11100, {analyserCodeOf(kGutilInstallations, 6, node->getText())}))
        return false;
    node = setup->findNode(L"backlightTime");
    if (analyserSetupChanged(node)) {
        std::vector<uint16_t> block(1, 0);
        takeSetupFields(setup, block, kGutilBacklightField, 1);
        if (!writeSetupRegisters(line, 11102, block))
            return false;
    }
    node = setup->findNode(L"showHarmonics");
    if (analyserSetupChanged(node) &&
        !writeSetupRegisters(line, 11106, {static_cast<uint16_t>(node->getText().equals(L"Yes") ? 1 : 0)}))
        return false;
    node = setup->findNode(L"quadrants");
    if (analyserSetupChanged(node)) {
        if (!writeSetupRegisters(line, 11108, {static_cast<uint16_t>(node->getText().equals(L"2Q") ? 1 : 0)}))
            return false;
        identifyFirst = true;
    }
    node = setup->findNode(L"inputMode");
    if (analyserSetupChanged(node)) {
        if (!writeSetupRegisters(
                line, 11110,
                {static_cast<uint16_t>(analyserSetupText(node, L"input1").equals(L"Logic") ? 1 : 0)}))
            return false;
        identifyFirst = true;
    }
    node = setup->findNode(L"channels");
    if (analyserSetupChanged(node) &&
        !writeSetupRegisters(line, 3010, {static_cast<uint16_t>(analyserChannelWord(node))}))
        return false;
    gutilProgress(progress, step, 17);
    return true;
}
