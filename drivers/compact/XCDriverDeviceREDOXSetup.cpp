// The REDOX set-up document "deviceCfg": read from the device's registers
// and coils, and written back group by group where the client marked a
// group changed.

#include <cstdlib>

#include "drivers/compact/XCBaseREDOX.h"
#include "drivers/compact/XCDriverDeviceREDOX.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const double kRedoxReadStep = 100.0 / 23.0;
const double kRedoxWriteStep = 100.0 / 19.0;

void redoxProgress(XCHttpTaskProgress* progress, double step, int steps) {
    if (progress)
        progress->setPercentDone(steps * step);
}

const AnalyserCodeText kRedoxCurrentInputs[] = {{0, L"1A"}, {1, L"5A"}, {2, L"2A"}, {7, L"ITF OUT"}};
const AnalyserCodeText kRedoxVoltageInputs[] = {{0, L"300V"}, {1, L"110V"}, {2, L"500V"}};
const AnalyserCodeText kRedoxInstallations[] = {
    {0, L"4W-3Ph"}, {1, L"3W-3Ph"}, {2, L"3W-ARON"}, {3, L"3W-2Ph"}, {4, L"S-Ph"}};
const AnalyserCodeText kRedoxProfiles[] = {{0, L"Analyzer"}, {1, L"User"}, {2, L"e3"}};

// The flags of the display word, in the order the document lists them.
const AnalyserCodeText kRedoxDisplay[] = {
    {0x1, L"vpp"},       {0x2, L"vpn"},       {0x4, L"a"},        {0x8, L"kW"},        {0x10, L"kVA"},
    {0x20, L"kVarL"},    {0x40, L"kVarC"},    {0x80, L"thdV"},    {0x100, L"thdA"},    {0x200, L"pf"},
    {0x400, L"cosPhi"},  {0x800, L"kWh"},     {0x8000, L"cost"},  {0x10000, L"kgCO2"}, {0x1000, L"kVAh"},
    {0x2000, L"kVarLh"}, {0x4000, L"kVarCh"}, {0x20000, L"hours"}};

// Set-up numbers and their registers in their group's block.
const AnalyserSetupField kRedoxRatioFields[] = {{L"primaryVoltage", 0, AnalyserU32, 1},
                                                {L"secondaryVoltage", 2, AnalyserU16, 1},
                                                {L"primaryCurrent", 3, AnalyserU16, 5},
                                                {L"secondaryCurrent", 4, AnalyserU16, 5}};
const AnalyserSetupField kRedoxNeutralFields[] = {{L"primaryCurrentNeutral", 0, AnalyserU16, 5},
                                                  {L"secundaryCurrentNeutral", 1, AnalyserU16, 5}};
const AnalyserSetupField kRedoxTariffFields[] = {
    {L"tariff1", 0, AnalyserU16, 0}, {L"tariff2", 1, AnalyserU16, 0}, {L"tariff3", 2, AnalyserU16, 0}};
const AnalyserSetupField kRedoxDemandFields[] = {{L"period", 0, AnalyserU16, 0}};
const AnalyserSetupField kRedoxAlarmFields[] = {{L"varCode", 4, AnalyserU16, 0},
                                                {L"delay", 5, AnalyserU16, 0},
                                                {L"hysteresis", 6, AnalyserU16, 0},
                                                {L"delayOFF", 8, AnalyserU16, 0}};
const AnalyserSetupField kRedoxBacklightField[] = {{L".", 0, AnalyserU16, 0}};

// The group element's own text as a 16-bit number.
bool redoxOwnNumber(const XmlNode* node, unsigned& out) {
    XmlDocument probe;
    probe.createRoot(L"p")->setChildText(L"v", node->getText());
    return XCDriverDeviceAnalyser::parseSetupNumber(probe.getRoot(), L"v", AnalyserU16, 0, out);
}

std::vector<uint16_t> redoxWords(uint32_t value) {
    return {static_cast<uint16_t>(value >> 16), static_cast<uint16_t>(value & 0xFFFF)};
}

} // namespace

// ------------------------------------------------------------------ read

int XCDriverDeviceREDOX::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* setup = root->addChild(L"setup");
    XmlNode* info = root->addChild(L"information");
    const double step = kRedoxReadStep;
    redoxProgress(progress, step, 0);

    // Whether a password is set; the password itself never leaves the
    // device.
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 11120, 2, block))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"hasPassword", setupFlag(block[1] != 0));
    redoxProgress(progress, step, 1);

    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 96, 1, 3))
        return REQUEST_NO_ANSWER;
    const bool flex = bits.isBitSetMsbFirst(10030);
    info->setChildText(L"model",
                       flex ? L"REDOX FLEX" : (bits.getBitsValue(10088, 8) == 1 ? L"REDOX" : L"UNKNOWN"));
    info->setChildText(L"currentInput", analyserTextOf(kRedoxCurrentInputs, 4, bits.getBitsValue(10013, 3)));
    info->setChildText(L"voltageInput", analyserTextOf(kRedoxVoltageInputs, 3, bits.getBitsValue(10009, 3)));
    unsigned outputs = 0;
    for (int i = 0; i < 4; ++i)
        if (bits.isBitSetMsbFirst(10003 - i))
            outputs |= 1u << i;
    info->setChildUnsigned(L"hasAlarm", outputs);
    const bool neutralMeasured = bits.isBitSetMsbFirst(10031);
    info->setChildText(L"neutralCurrent", neutralMeasured ? L"MEASURED" : L"CALCULATED");
    const bool secondaryCurrent = !bits.isBitSetMsbFirst(10012);
    info->setChildText(L"canSetupSecondaryCurrent", setupFlag(secondaryCurrent));
    redoxProgress(progress, step, 2);

    if (!readSetupRegisters(line, 1500, 2, block))
        return REQUEST_NO_ANSWER;
    redoxProgress(progress, step, 3);
    const wchar_t versionText[5] = {
        static_cast<wchar_t>(block[0] >> 8), static_cast<wchar_t>(block[0] & 0xFF),
        static_cast<wchar_t>(block[1] >> 8), static_cast<wchar_t>(block[1] & 0xFF), 0};
    const char narrow[5] = {static_cast<char>(block[0] >> 8), static_cast<char>(block[0] & 0xFF),
                            static_cast<char>(block[1] >> 8), static_cast<char>(block[1] & 0xFF), 0};
    const double version = std::strtod(narrow, nullptr);
    info->setChildText(L"version", versionText);
    const bool energyRange = version >= 9992.09;
    info->setChildText(L"canSetupEnergyRange", setupFlag(energyRange));
    redoxProgress(progress, step, 4);

    if (!readSetupRegisters(line, 10000, 5, block))
        return REQUEST_NO_ANSWER;
    XmlNode* ratios = setup->addChild(L"transformationRelation");
    putSetupFields(ratios, block, kRedoxRatioFields, 4);
    if (!secondaryCurrent)
        ratios->setChildText(L"secondaryCurrent", L"MC or 333");
    redoxProgress(progress, step, 5);

    if (neutralMeasured) {
        if (!readSetupRegisters(line, 10010, 2, block))
            return REQUEST_NO_ANSWER;
        putSetupFields(setup->addChild(L"transformationRelationCurrentNeutral"), block, kRedoxNeutralFields,
                       2);
        redoxProgress(progress, step, 6);
    }

    int ratioStep = 6;
    if (!readSetupRatioSections(line, setup, kRedoxTariffFields, 3, progress, step, ratioStep))
        return REQUEST_NO_ANSWER;

    if (!readSetupRegisters(line, 10060, 2, block))
        return REQUEST_NO_ANSWER;
    XmlNode* demand = setup->addChild(L"maxDemand");
    demand->setChildUnsigned(L"period", block[0]);
    demand->setChildText(L"window", block[1] != 0 ? L"Fixed" : L"Slicing");
    redoxProgress(progress, step, 9);

    if (!readSetupRegisters(line, 10100, 1, block))
        return REQUEST_NO_ANSWER;
    setup->addChild(L"thd")->setText(block[0] != 0 ? L"Fundamental" : L"RMS");
    redoxProgress(progress, step, 10);

    if (outputs != 0) {
        XmlNode* alarms = setup->addChild(L"alarms");
        alarms->setChildText(L"canSetupMaxDemandReactivePower",
                             setupFlag(XCBaseREDOX::supportsReactiveMaxDemand(version, flex)));
        for (int num = 0; num < 4; ++num) {
            if ((outputs >> num) & 1) {
                if (!readSetupRegisters(line, 11000 + 10 * num, 10, block))
                    return REQUEST_NO_ANSWER;
                XmlNode* alarm = alarms->addChild(L"alarm");
                alarm->setChildInt(L"num", num);
                alarm->setChildInt(L"max",
                                   static_cast<int32_t>((static_cast<uint32_t>(block[0]) << 16) | block[1]));
                alarm->setChildInt(L"min",
                                   static_cast<int32_t>((static_cast<uint32_t>(block[2]) << 16) | block[3]));
                putSetupFields(alarm, block, kRedoxAlarmFields, 4);
                alarm->setChildText(L"latch", block[7] == 1 ? L"Yes" : L"No");
                alarm->setChildText(L"contactState", block[9] == 1 ? L"NC" : L"NO");
                alarm->setChildText(L"pulseSetupAllowed", setupFlag(num >= 2));
                alarmContactNC[num] = block[9];
            }
            redoxProgress(progress, step, 11 + num);
        }
    } else {
        redoxProgress(progress, step, 14);
    }
    const int k = 15;

    const struct {
        const wchar_t* name;
        int address;
    } words[4] = {{L"installationType", 11100},
                  {L"backlightTime", 11102},
                  {L"profile", 11104},
                  {L"showHarmonics", 11106}};
    for (int i = 0; i < 4; ++i) {
        if (!readSetupRegisters(line, words[i].address, 1, block))
            return REQUEST_NO_ANSWER;
        XmlNode* node = setup->addChild(words[i].name);
        if (i == 0)
            node->setText(analyserTextOf(kRedoxInstallations, 5, block[0]));
        else if (i == 1)
            node->setTextUnsigned(block[0]);
        else if (i == 2)
            node->setText(analyserTextOf(kRedoxProfiles, 3, block[0]));
        else
            node->setText(block[0] == 1 ? L"Yes" : L"No");
        redoxProgress(progress, step, k + i);
    }
    if (!readSetupRegisters(line, 11108, 1, block))
        return REQUEST_NO_ANSWER;
    setup->addChild(L"quadrants")->setText(block[0] == 1 ? L"2Q" : L"4Q");
    redoxProgress(progress, step, k + 4);
    if (!readSetupRegisters(line, 11110, 2, block))
        return REQUEST_NO_ANSWER;
    XmlNode* inputs = setup->addChild(L"inputMode");
    inputs->setChildText(L"input1", block[0] == 1 ? L"Logic" : L"Tariff");
    inputs->setChildText(L"input2", block[1] == 1 ? L"Logic" : L"Tariff");
    redoxProgress(progress, step, k + 5);
    if (!readSetupRegisters(line, 11130, 2, block))
        return REQUEST_NO_ANSWER;
    const uint32_t display = (static_cast<uint32_t>(block[0]) << 16) | block[1];
    XmlNode* displayNode = setup->addChild(L"display");
    for (const AnalyserCodeText& flag : kRedoxDisplay)
        displayNode->setChildText(flag.text, setupFlag((display & flag.code) != 0));
    redoxProgress(progress, step, k + 6);
    if (!readSetupRegisters(line, 3010, 1, block))
        return REQUEST_NO_ANSWER;
    analyserPutChannels(setup->addChild(L"channels"), block[0]);
    redoxProgress(progress, step, k + 7);
    if (energyRange) {
        if (!readSetupRegisters(line, 11140, 1, block))
            return REQUEST_NO_ANSWER;
        setup->addChild(L"energyRange")->setText(block[0] == 1 ? L"Short" : L"Auto");
    }
    redoxProgress(progress, step, k + 8);
    return REQUEST_DONE;
}

// ----------------------------------------------------------------- write

namespace {

// Whether every number of the changed groups fits its register: the
// document is refused as a whole before anything is written.
bool redoxDocumentFits(const XmlNode* root, const XmlNode* setup) {
    const XmlNode* info = root->findNode(L"information");
    const XmlNode* password = info ? info->findNode(L"password") : nullptr;
    unsigned number = 0;
    if (analyserSetupChanged(password) && !XCDriverDeviceAnalyser::restoreSetupPassword(info, number))
        return false;
    const XmlNode* ratios = setup->findNode(L"transformationRelation");
    if (analyserSetupChanged(ratios)) {
        // "MC or 333" stands for the device's own secondary current.
        const bool own = !XCWString(analyserSetupText(ratios, L"secondaryCurrent")).equals(L"MC or 333");
        if (!XCDriverDeviceAnalyser::checkSetupFields(ratios, kRedoxRatioFields, own ? 4 : 3))
            return false;
    }
    const XmlNode* neutral = setup->findNode(L"transformationRelationCurrentNeutral");
    if (analyserSetupChanged(neutral) &&
        !XCDriverDeviceAnalyser::checkSetupFields(neutral, kRedoxNeutralFields, 2))
        return false;
    for (const wchar_t* group : {L"ratioKgCO2", L"ratioCost"}) {
        const XmlNode* node = setup->findNode(group);
        for (const wchar_t* side : {L"consumed", L"generated"}) {
            const XmlNode* part = node ? node->findNode(side) : nullptr;
            if (analyserSetupChanged(part) &&
                !XCDriverDeviceAnalyser::checkSetupFields(part, kRedoxTariffFields, 3))
                return false;
        }
    }
    const XmlNode* demand = setup->findNode(L"maxDemand");
    if (analyserSetupChanged(demand) &&
        !XCDriverDeviceAnalyser::checkSetupFields(demand, kRedoxDemandFields, 1))
        return false;
    const XmlNode* backlight = setup->findNode(L"backlightTime");
    if (analyserSetupChanged(backlight) && !redoxOwnNumber(backlight, number))
        return false;
    if (const XmlNode* alarms = setup->findNode(L"alarms")) {
        for (auto it = alarms->childrenBegin(); it != alarms->childrenEnd(); ++it) {
            const XmlNode* alarm = *it;
            if (!alarm->getName().equals(L"alarm") || !analyserSetupChanged(alarm))
                continue;
            int32_t limit = 0;
            if (!XCDriverDeviceAnalyser::parseSetupSigned(alarm, L"max", limit) ||
                !XCDriverDeviceAnalyser::parseSetupSigned(alarm, L"min", limit) ||
                !XCDriverDeviceAnalyser::checkSetupFields(alarm, kRedoxAlarmFields, 4))
                return false;
        }
    }
    return true;
}

} // namespace

int XCDriverDeviceREDOX::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    if (!document || !document->getRoot())
        return REQUEST_BAD_DOCUMENT;
    const XmlNode* root = document->getRoot();
    XmlDocument empty;
    const XmlNode* setup = root->findNode(L"setup");
    if (!setup)
        setup = empty.createRoot(L"setup");
    if (!redoxDocumentFits(root, setup))
        return REQUEST_BAD_DOCUMENT;
    const int attempts = getMaxErrors() > 0 ? getMaxErrors() : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
        if (writeSetupAttempt(line, progress, root, setup))
            return REQUEST_DONE;
    return REQUEST_NO_ANSWER;
}

bool XCDriverDeviceREDOX::writeSetupAttempt(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                            const XmlNode* root, const XmlNode* setup) {
    const double step = kRedoxWriteStep;
    redoxProgress(progress, step, 0);
    const XmlNode* info = root->findNode(L"information");

    if (!writeCompactSetupPassword(line, info))
        return false;
    redoxProgress(progress, step, 1);

    const XmlNode* ratios = setup->findNode(L"transformationRelation");
    if (analyserSetupChanged(ratios)) {
        std::vector<uint16_t> block(5, 0);
        const XCWString allowed = analyserSetupText(info, L"canSetupSecondaryCurrent");
        const bool own = allowed.isEmpty() || allowed.equals(L"T");
        if (!own && !readSetupRegisters(line, 10000, 5, block))
            return false;
        takeSetupFields(ratios, block, kRedoxRatioFields, own ? 4 : 3);
        if (!writeSetupRegisters(line, 10000, block))
            return false;
    }
    const XmlNode* neutral = setup->findNode(L"transformationRelationCurrentNeutral");
    if (analyserSetupChanged(neutral)) {
        std::vector<uint16_t> block(2, 0);
        takeSetupFields(neutral, block, kRedoxNeutralFields, 2);
        if (!writeSetupRegisters(line, 10010, block))
            return false;
    }
    redoxProgress(progress, step, 2);

    int ratioStep = 2;
    if (!writeSetupRatioSections(line, setup, kRedoxTariffFields, 3, progress, step, ratioStep))
        return false;

    const XmlNode* demand = setup->findNode(L"maxDemand");
    if (analyserSetupChanged(demand)) {
        std::vector<uint16_t> block(2, 0);
        takeSetupFields(demand, block, kRedoxDemandFields, 1);
        block[1] = analyserSetupText(demand, L"window").equals(L"Slicing") ? 0 : 1;
        if (!writeSetupRegisters(line, 10060, block))
            return false;
    }
    redoxProgress(progress, step, 5);
    const XmlNode* thd = setup->findNode(L"thd");
    if (analyserSetupChanged(thd) &&
        !writeSetupRegisters(line, 10100, {static_cast<uint16_t>(thd->getText().equals(L"RMS") ? 0 : 1)}))
        return false;
    redoxProgress(progress, step, 6);

    int c = 7;
    if (const XmlNode* alarms = setup->findNode(L"alarms")) {
        for (auto it = alarms->childrenBegin(); it != alarms->childrenEnd(); ++it) {
            const XmlNode* alarm = *it;
            const int num = alarm->getChildInt(L"num", -1);
            if (alarm->getName().equals(L"alarm") && analyserSetupChanged(alarm) && num >= 0 && num <= 3) {
                int32_t max = 0, min = 0;
                parseSetupSigned(alarm, L"max", max);
                parseSetupSigned(alarm, L"min", min);
                std::vector<uint16_t> block(10, 0);
                const std::vector<uint16_t> maxWords = redoxWords(static_cast<uint32_t>(max));
                const std::vector<uint16_t> minWords = redoxWords(static_cast<uint32_t>(min));
                block[0] = maxWords[0];
                block[1] = maxWords[1];
                block[2] = minWords[0];
                block[3] = minWords[1];
                takeSetupFields(alarm, block, kRedoxAlarmFields, 4);
                block[7] = analyserSetupText(alarm, L"latch").equals(L"Yes") ? 1 : 0;
                block[9] = analyserSetupText(alarm, L"contactState").equals(L"NC") ? 1 : 0;
                alarmContactNC[num] = block[9];
                // A refused alarm is not tried again and does not abandon
                // the other groups.
                if (!writeSetupRegisters(line, 11000 + 10 * num, block))
                    continue;
            }
            redoxProgress(progress, step, c++);
        }
    } else {
        redoxProgress(progress, step, 10);
        c = 11;
    }

    auto ownText = [&](const wchar_t* name, const XmlNode*& node) {
        node = setup->findNode(name);
        return analyserSetupChanged(node);
    };
    const XmlNode* node = nullptr;
    if (ownText(L"installationType", node) &&
        !writeSetupRegisters(line, 11100, {analyserCodeOf(kRedoxInstallations, 5, node->getText())}))
        return false;
    redoxProgress(progress, step, c);
    unsigned backlight = 0;
    if (ownText(L"backlightTime", node) &&
        (!redoxOwnNumber(node, backlight) ||
         !writeSetupRegisters(line, 11102, {static_cast<uint16_t>(backlight)})))
        return false;
    redoxProgress(progress, step, c + 1);
    if (ownText(L"profile", node) &&
        !writeSetupRegisters(line, 11104, {analyserCodeOf(kRedoxProfiles, 3, node->getText())}))
        return false;
    redoxProgress(progress, step, c + 2);
    if (ownText(L"showHarmonics", node) &&
        !writeSetupRegisters(line, 11106, {static_cast<uint16_t>(node->getText().equals(L"Yes") ? 1 : 0)}))
        return false;
    redoxProgress(progress, step, c + 3);
    if (ownText(L"quadrants", node)) {
        if (!writeSetupRegisters(line, 11108, {static_cast<uint16_t>(node->getText().equals(L"2Q") ? 1 : 0)}))
            return false;
        identifyFirst = true;
    }
    redoxProgress(progress, step, c + 4);
    if (ownText(L"inputMode", node)) {
        const std::vector<uint16_t> modes = {
            static_cast<uint16_t>(analyserSetupText(node, L"input1").equals(L"Logic") ? 1 : 0),
            static_cast<uint16_t>(analyserSetupText(node, L"input2").equals(L"Logic") ? 1 : 0)};
        if (!writeSetupRegisters(line, 11110, modes))
            return false;
        identifyFirst = true;
    }
    redoxProgress(progress, step, c + 5);
    if (ownText(L"display", node)) {
        uint32_t display = 0;
        for (const AnalyserCodeText& flag : kRedoxDisplay)
            if (setupIsTrue(node, flag.text))
                display |= flag.code;
        if (!writeSetupRegisters(line, 11130, redoxWords(display)))
            return false;
    }
    redoxProgress(progress, step, c + 6);
    if (ownText(L"channels", node) &&
        !writeSetupRegisters(line, 3010, {static_cast<uint16_t>(analyserChannelWord(node))}))
        return false;
    redoxProgress(progress, step, c + 7);
    if (ownText(L"energyRange", node) && setupIsTrue(info, L"canSetupEnergyRange") &&
        !writeSetupRegisters(line, 11140, {static_cast<uint16_t>(node->getText().equals(L"Short") ? 1 : 0)}))
        return false;

    sleepMs(1000);
    sendCommandCoilOnce(line, 2000);
    redoxProgress(progress, step, c + 8);
    markChanged();
    return true;
}
