// The BATOL set-up document "deviceCfg": read from the device's registers
// and coils, and written back section by section where the client marked
// a section changed.
#include <cwchar>

#include "drivers/compact/XCDriverDeviceBATOL.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

// A null progress is accepted, so readSetup and writeSetup report each stage without testing the
// pointer themselves.
void batolProgress(XCHttpTaskProgress* progress, double percent) {
    if (progress)
        progress->setPercentDone(percent);
}

// The position in this table is the code held in the high byte of register 1104. readSetup indexes
// it with that byte and batolInstallationCode turns a text back into its position, so the order
// must not change: 0x0203 reads as "3W-ARON" with default page 3.
const wchar_t* const kBatolInstallations[6] = {L"4W-3Ph", L"3W-3Ph", L"3W-ARON",
                                               L"3W-2Ph", L"2W-2Ph", L"2W-1Ph"};

// Registers 1100-1105 without the installation type (high byte of 1104).
const AnalyserSetupField kBatolRatioFields[] = {{L"primaryVoltage", 0, AnalyserU32, 1},
                                                {L"secondaryVoltage", 2, AnalyserU16, 1},
                                                {L"primaryCurrent", 3, AnalyserU16, 5},
                                                {L"defaultPage", 4, AnalyserLow8, 0},
                                                {L"backlightTime", 5, AnalyserLow8, 0}};
// Registers 1250-1251.
const AnalyserSetupField kBatolDemandFields[] = {{L"varCode", 0, AnalyserU16, 0},
                                                 {L"period", 1, AnalyserU16, 0}};
// Registers 1150-1155.
const AnalyserSetupField kBatolAlarmFields[] = {{L"max", 0, AnalyserU32, 0},
                                                {L"min", 2, AnalyserU32, 0},
                                                {L"delay", 4, AnalyserU16, 0},
                                                {L"varCode", 5, AnalyserHigh8, 0}};
// Registers 5010-5013: CO2 of tariffs 1 and 2 at 0 and 2, cost at 1 and 3.
const AnalyserSetupField kBatolKgCO2Fields[] = {{L"tariff1", 0, AnalyserU16, 0},
                                                {L"tariff2", 2, AnalyserU16, 0}};
const AnalyserSetupField kBatolCostFields[] = {{L"tariff1", 1, AnalyserU16, 0},
                                               {L"tariff2", 3, AnalyserU16, 0}};

// The code of an installation type text: 0 for none, -1 for a text the
// device does not list.
int batolInstallationCode(const XmlNode* ratios) {
    XCWString text;
    ratios->getChildText(text, L"installationType", L"");
    // An empty text shares code 0 with "4W-3Ph", so a changed section without a type is written as
    // that installation.
    if (text.isEmpty())
        return 0;
    for (int i = 0; i < 6; ++i)
        if (text.equals(kBatolInstallations[i]))
            return i;
    // writeSetup refuses the document on this value before it builds a block; shifted into
    // register 1104, -1 would fill the whole high byte.
    return -1;
}

} // namespace

// ------------------------------------------------------------------ read

int XCDriverDeviceBATOL::readSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                   XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    // The document is filled while the reads go on, so after an early return it holds only the
    // sections gathered until then. Callers must go by the result, not by the presence of a root.
    document->clear();
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* setup = root->addChild(L"setup");
    batolProgress(progress, 0.0);
    XmlNode* info = root->addChild(L"information");
    // Whether a password is asked for; the password itself never leaves
    // the device.
    if (!readSetupPassword(line, info))
        return REQUEST_NO_ANSWER;
    batolProgress(progress, 100.0 / 7);
    XCModBusTransaction bits(40, 0);
    // One read of 96 bits from 10000 ends at 10095. It covers both the alarm flag at 10003 and the
    // eight model bits at 10088-10095, so moving either beyond that range needs a longer read.
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 96, 1, 3))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"model", bits.getBitsValue(10088, 8) == 2 ? L"BATOL" : L"UNKNOWN");
    // This flag is used twice: it goes into the document as hasAlarm, which writeSetup consults,
    // and it decides below whether the alarm registers are read at all.
    const bool alarmOutput = bits.isBitSetMsbFirst(10003);
    info->setChildText(L"hasAlarm", setupFlag(alarmOutput));
    batolProgress(progress, 200.0 / 7);
    XCString version;
    // The firmware number has to be read before the tariff section, because the test against 105
    // further down depends on it.
    if (!readVersionText(line, version) || !readFirmwareNumber(line))
        return REQUEST_NO_ANSWER;
    // The version's characters as the device holds them; control bytes,
    // which XML cannot carry, are left out.
    XCWString versionText;
    // The cast to unsigned char matters where char is signed: a byte such as 0xB0 would otherwise
    // compare as negative, fall below 0x20 and be dropped.
    for (int i = 0; i < version.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(version.data()[i]);
        if (c >= 0x20)
            versionText.appendChar(static_cast<wchar_t>(c));
    }
    info->setChildText(L"version", versionText);
    wchar_t number[16];
    swprintf(number, 16, L"%d", firmwareNumber);
    info->setAttribute(L"version", number);
    batolProgress(progress, 300.0 / 7);

    std::vector<uint16_t> block;
    XmlNode* ratios = setup->addChild(L"transformationRelation");
    if (!readSetupRegisters(line, 1100, 6, block))
        return REQUEST_NO_ANSWER;
    // The first three fields go in before the installation type and the last two after it, which
    // fixes the order of the child elements. Adding a field to the table means adjusting the 3,
    // the + 3 and the 2 here.
    putSetupFields(ratios, block, kBatolRatioFields, 3);
    // The table has codes 0 to 5, so this test guards the index below: 0x05FF still gives entry 5,
    // while 0x0600 would read past the end.
    if (block[4] >= 0x0600)
        return REQUEST_BAD_INSTALLATION;
    ratios->setChildText(L"installationType", kBatolInstallations[block[4] >> 8]);
    putSetupFields(ratios, block, kBatolRatioFields + 3, 2);
    batolProgress(progress, 400.0 / 7);
    XmlNode* demand = setup->addChild(L"maxDemand");
    if (!readSetupRegisters(line, 1250, 2, block))
        return REQUEST_NO_ANSWER;
    putSetupFields(demand, block, kBatolDemandFields, 2);
    batolProgress(progress, 500.0 / 7);
    if (alarmOutput) {
        XmlNode* alarms = setup->addChild(L"alarms");
        if (!readSetupRegisters(line, 1150, 6, block))
            return REQUEST_NO_ANSWER;
        putSetupFields(alarms->addChild(L"alarm"), block, kBatolAlarmFields, 4);
    }
    batolProgress(progress, 600.0 / 7);
    // The limit of 105 must match hasRatios in writeSetup. With a lower number the document has no
    // ratios section, and writeSetup does not ask for one.
    if (firmwareNumber >= 105) {
        XmlNode* tariffs = setup->addChild(L"ratios");
        if (!readSetupRegisters(line, 5010, 4, block))
            return REQUEST_NO_ANSWER;
        putSetupFields(tariffs->addChild(L"ratioKgCO2"), block, kBatolKgCO2Fields, 2);
        putSetupFields(tariffs->addChild(L"ratioCost"), block, kBatolCostFields, 2);
        batolProgress(progress, 100.0);
    }
    return REQUEST_DONE;
}

// ----------------------------------------------------------------- write

int XCDriverDeviceBATOL::writeSetup(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                    XmlDocument* document) {
    if (!document || !document->getRoot())
        return REQUEST_BAD_DOCUMENT;
    const XmlNode* root = document->getRoot();
    // This document is declared at function level because setup may point into it until the end of
    // the method.
    XmlDocument empty;
    const XmlNode* setup = root->findNode(L"setup");
    if (!setup)
        setup = empty.createRoot(L"setup");
    batolProgress(progress, 0.0);
    // The number is read afresh from the device rather than taken from the document, as it decides
    // whether the tariff section is required and written.
    if (!readFirmwareNumber(line))
        return REQUEST_NO_ANSWER;

    // The whole document is checked before anything is written: a section
    // the device needs is present, and every number of a changed section
    // fits its register.
    const XmlNode* info = root->findNode(L"information");
    if (!info)
        return REQUEST_BAD_DOCUMENT;
    const XmlNode* password = info->findNode(L"password");
    unsigned number = 0;
    // Only success counts here, and number is not used again; the write further down starts from
    // the information node.
    if (analyserSetupChanged(password) && !restoreSetupPassword(info, number))
        return REQUEST_BAD_DOCUMENT;
    const XmlNode* ratios = setup->findNode(L"transformationRelation");
    if (!ratios)
        return REQUEST_BAD_DOCUMENT;
    // Numbers are checked only in a section marked changed, so a bad value in an unmarked section
    // does not stop the others from being written.
    if (analyserSetupChanged(ratios) &&
        (!checkSetupFields(ratios, kBatolRatioFields, 5) || batolInstallationCode(ratios) < 0))
        return REQUEST_BAD_DOCUMENT;
    // The alarm section is needed only from a device with its alarm output
    // (a device without it reads back none).
    const XmlNode* alarms = setup->findNode(L"alarms");
    const XmlNode* alarm = alarms ? alarms->findNode(L"alarm") : nullptr;
    // hasAlarm is taken from the client's document, not from the device. An alarms element without
    // an alarm inside is refused even when hasAlarm is not set.
    if ((alarms || setupIsTrue(info, L"hasAlarm")) && !alarm)
        return REQUEST_BAD_DOCUMENT;
    if (analyserSetupChanged(alarm) && !checkSetupFields(alarm, kBatolAlarmFields, 4))
        return REQUEST_BAD_DOCUMENT;
    const XmlNode* demand = setup->findNode(L"maxDemand");
    if (analyserSetupChanged(demand) && !checkSetupFields(demand, kBatolDemandFields, 2))
        return REQUEST_BAD_DOCUMENT;
    const XmlNode* tariffs = setup->findNode(L"ratios");
    const XmlNode* kgCO2 = tariffs ? tariffs->findNode(L"ratioKgCO2") : nullptr;
    const XmlNode* cost = tariffs ? tariffs->findNode(L"ratioCost") : nullptr;
    const bool hasRatios = firmwareNumber >= 105;
    if (hasRatios && !tariffs)
        return REQUEST_BAD_DOCUMENT;
    // Both children are required even if just one was edited, because CO2 and cost values
    // alternate in the same four registers and go out in one write.
    if (hasRatios && analyserSetupChanged(tariffs) &&
        (!kgCO2 || !cost || !checkSetupFields(kgCO2, kBatolKgCO2Fields, 2) ||
         !checkSetupFields(cost, kBatolCostFields, 2)))
        return REQUEST_BAD_DOCUMENT;

    // The sections in order; each write is final.
    if (analyserSetupChanged(password) && !writeSetupPassword(line, info))
        return REQUEST_NO_ANSWER;
    batolProgress(progress, 20.0);
    if (analyserSetupChanged(ratios)) {
        std::vector<uint16_t> block(6, 0);
        takeSetupFields(ratios, block, kBatolRatioFields, 5);
        // This must follow takeSetupFields, which supplies the default page in the low byte. For
        // "3W-2Ph" and page 2 the result is 3 << 8 | 2, that is 0x0302.
        block[4] = static_cast<uint16_t>((batolInstallationCode(ratios) << 8) | (block[4] & 0xFF));
        if (!writeSetupRegisters(line, 1100, block))
            return REQUEST_NO_ANSWER;
    }
    batolProgress(progress, 40.0);
    if (analyserSetupChanged(alarm)) {
        // The block starts at zero, so the low byte of the last register, which no field of the
        // table covers, is sent as 0.
        std::vector<uint16_t> block(6, 0);
        takeSetupFields(alarm, block, kBatolAlarmFields, 4);
        if (!writeSetupRegisters(line, 1150, block))
            return REQUEST_NO_ANSWER;
    }
    batolProgress(progress, 60.0);
    if (analyserSetupChanged(demand)) {
        std::vector<uint16_t> block(2, 0);
        takeSetupFields(demand, block, kBatolDemandFields, 2);
        if (!writeSetupRegisters(line, 1250, block))
            return REQUEST_NO_ANSWER;
        // The new demand set-up is applied on this side only after the device has taken its
        // registers; a failed write returns before this.
        applyDemandSetup(document);
    }
    batolProgress(progress, 80.0);
    if (hasRatios && analyserSetupChanged(tariffs)) {
        std::vector<uint16_t> block(4, 0);
        // The two calls fill alternate registers of one block, CO2 at 0 and 2 and cost at 1 and 3,
        // so neither overwrites the other.
        takeSetupFields(kgCO2, block, kBatolKgCO2Fields, 2);
        takeSetupFields(cost, block, kBatolCostFields, 2);
        if (!writeSetupRegisters(line, 5010, block))
            return REQUEST_NO_ANSWER;
    }
    batolProgress(progress, 100.0);
    // The device takes the new set-up on coil 2000; its answer does not
    // change the result.
    sleepMs(1000);
    // The coil is sent after a pause of one second, and also when no section was marked changed.
    sendCommandCoilOnce(line, 2000);
    batolProgress(progress, 100.0);
    markChanged();
    return REQUEST_DONE;
}
