// The BOKOS set-up document "deviceCfg": read from the regulator's input
// registers; only its alarm set-up is written back.

#include <cwchar>

#include "drivers/regulators/XCDriverDeviceBOKOS.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/sys/ThreadSupport.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

// The alarm blocks: alarm n (0 to 10) at 12800 + 16 n, 10 registers; 9 is
// the leakage alarm (12944), 10 the lost-capacitor-current alarm (12960).
const AnalyserSetupField kBokosAlarmFields[] = {
    {L"max", 0, AnalyserU32, kAnalyserKeepDeviceValue},
    {L"min", 2, AnalyserU32, kAnalyserKeepDeviceValue},
    {L"delay", 4, AnalyserU32, kAnalyserKeepDeviceValue},
};
// Output and relay stay out of the field table because the document shows them as words, not
// numbers. Each offset is the high word, and the low word follows it.
const int kBokosOutputOffset = 6;
const int kBokosRelayOffset = 8;
// The count of 11 must not exceed kAlarmCount, since writeSetupXml uses the same n to index
// alarmConfigs.
const AnalyserSetupGroup kBokosAlarms = {L"alarms", L"alarm?num=%d?",  11, 12800, 16,
                                         10,        kBokosAlarmFields, 3,  -1};

// Fields of the transformation block (12400, 8 registers).
const AnalyserSetupField kBokosRatioFields[] = {
    {L"primaryVoltage", 0, AnalyserU32, 0},
    {L"secondaryVoltage", 2, AnalyserU32, 0},
    {L"primaryCurrent", 4, AnalyserU32, 0},
    {L"secondaryCurrent", 6, AnalyserU32, 0},
};

// Indexed by the result of variantOf, so the order is fixed. Entries 3, 4, 5 and 9 are the ones
// isCurrentVariant accepts. The value -1 must be caught before indexing.
const wchar_t* const kBokosVariantNames[10] = {L"PIKA",      L"LORU",         L"MESO",     L"PIKA-VOND",
                                               L"LORU-VOND", L"MESO-VOND",    L"PIKA-RIM", L"LORU-RIM",
                                               L"MESO-RIM",  L"MESO-VOND-TAL"};

// The progress of the read: block n of 19.
void bokosProgress(XCHttpTaskProgress* progress, double percent) {
    // The progress object is optional, and a null pointer simply skips the report.
    if (progress)
        progress->setPercentDone(percent > 100.0 ? 100.0 : percent);
}

// The register holds hundredths: 305 becomes "3.05".
void bokosHundredths(XmlNode* node, const wchar_t* name, unsigned value) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%.2f", value / 100.0);
    node->setChildText(name, text);
}

// The output code of an alarm: 0 off, 1 normally open, 2 normally closed.
const wchar_t* bokosOutputText(unsigned code) {
    // writeSetupXml translates these words back to 0, 1 and 2, so both places must change
    // together. A code above 1 also reads as "NC".
    return code == 0 ? L"DISABLE" : code == 1 ? L"NO" : L"NC";
}

// The wiring of a phase: 0 "V1 I<p>", 1 "V2 I1", other "V3 I1" (the
// phase's current).
void bokosWiring(XmlNode* info, const wchar_t* name, unsigned value, int phase) {
    wchar_t text[16];
    // Example: value 2 for phase 3 gives "V3 I3".
    const int voltage = value == 0 ? 1 : value == 1 ? 2 : 3;
    std::swprintf(text, 16, L"V%d I%d", voltage, phase);
    info->setChildText(name, text);
}

} // namespace

int XCDriverDeviceBOKOS::readSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                      XmlDocument* document) {
    if (!document)
        return REQUEST_NO_ANSWER;
    document->clear();
    // All four sections are created before the first read, so their order in the document is fixed
    // although the capacitors are read before the alarms, and a read that fails half-way still
    // leaves every section present.
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* info = root->addChild(L"information");
    XmlNode* ratios = root->addChild(L"transformationRelation");
    XmlNode* alarms = root->addChild(L"alarms");
    XmlNode* capacitors = root->addChild(L"capacitors");
    bokosProgress(progress, 0.0);
    const double step = 100.0 / 19.0;

    if (!readSetupIdentity(line, info))
        return REQUEST_NO_ANSWER;
    bokosProgress(progress, 4 * step);
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 12400, 8, block))
        return REQUEST_NO_ANSWER;
    putSetupFields(ratios, block, kBokosRatioFields, 4);
    bokosProgress(progress, 5 * step);
    // This uses the variant stored in the driver, not the one readSetupIdentity has just read for
    // the model name.
    const bool currents = isCurrentVariant(variantCode);
    if (currents && !readSetupCurrentWiring(line, info, ratios))
        return REQUEST_NO_ANSWER;
    // Counts the blocks read so far: four for the identity and one for the ratios, plus three for
    // the current wiring where it is measured.
    int done = currents ? 8 : 5;
    if (!readSetupCapacitors(line, capacitors))
        return REQUEST_NO_ANSWER;
    bokosProgress(progress, ++done * step);

    for (int n = 0; n < kBokosAlarms.count; ++n) {
        if (!readSetupRegisters(line, kBokosAlarms.first + kBokosAlarms.stride * n, kBokosAlarms.registers,
                                block))
            return REQUEST_NO_ANSWER;
        XmlNode* alarm = alarms->addChild(L"alarm");
        alarm->setChildInt(L"num", n);
        // The high word is cast to unsigned before the shift, because a 16-bit value would
        // otherwise be promoted to int and 0x8000 shifted by 16 would not fit. Words 0 and 2
        // combine to 2, shown as "NC".
        const unsigned output =
            (static_cast<unsigned>(block[kBokosOutputOffset]) << 16) | block[kBokosOutputOffset + 1];
        const unsigned relay =
            (static_cast<unsigned>(block[kBokosRelayOffset]) << 16) | block[kBokosRelayOffset + 1];
        alarm->setChildText(L"output", bokosOutputText(output));
        // The field table is used in two parts so that the relay stands between min and delay in
        // the document. Reordering kBokosAlarmFields would change which values appear here and
        // below.
        putSetupFields(alarm, block, kBokosAlarmFields, 2); // max, min
        alarm->setChildText(L"relay", relay != 0 ? L"ON" : L"OFF");
        putSetupFields(alarm, block, kBokosAlarmFields + 2, 1); // delay
        bokosProgress(progress, ++done * step);
    }
    return REQUEST_DONE;
}

bool XCDriverDeviceBOKOS::readSetupIdentity(XCDriverConnection* line, XmlNode* info) {
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 12304, 1, block))
        return false;
    // Kept beyond its own block, because variantOf needs the firmware number together with
    // register 12368, and the vector is reused for the next read.
    const unsigned version = block[0];
    bokosHundredths(info, L"version", version);
    if (!readSetupRegisters(line, 12368, 1, block))
        return false;
    const int variant = variantOf(block[0], static_cast<int>(version));
    // An unknown variant is -1 and must not reach the name table.
    info->setChildText(L"model", variant < 0 ? L"UNKNOWN" : kBokosVariantNames[variant]);
    if (!readSetupRegisters(line, 12576, 3, block))
        return false;
    info->setChildInt(L"timeOff", block[1]);
    info->setChildInt(L"timeRecord", block[2]);
    if (!readSetupRegisters(line, 12592, 2, block))
        return false;
    bokosHundredths(info, L"valueCosine", block[0]);
    info->setChildText(L"typeCosine", block[1] != 0 ? L"CAPACITIVE" : L"INDUCTIVE");
    return true;
}

bool XCDriverDeviceBOKOS::readSetupCurrentWiring(XCDriverConnection* line, XmlNode* info, XmlNode* ratios) {
    std::vector<uint16_t> block;
    if (!readSetupRegisters(line, 12480, 4, block))
        return false;
    ratios->setChildUnsigned(L"primaryCurrentCapacitor", block[0]);
    ratios->setChildUnsigned(L"secondaryCurrentCapacitor", block[2]);
    if (!readSetupRegisters(line, 12484, 4, block))
        return false;
    ratios->setChildUnsigned(L"primaryCurrentLeakage", block[0]);
    ratios->setChildUnsigned(L"secondaryCurrentLeakage", block[2]);
    // Words 0 to 2 choose the voltage for each phase, 3 to 5 the current direction for each phase,
    // and 6 the voltage direction. Zero selects the first wording of each pair.
    if (!readSetupRegisters(line, 12496, 7, block))
        return false;
    bokosWiring(info, L"currentL1", block[0], 1);
    bokosWiring(info, L"currentL2", block[1], 2);
    bokosWiring(info, L"currentL3", block[2], 3);
    info->setChildText(L"directionL1", block[3] != 0 ? L"S2-S1" : L"S1-S2");
    info->setChildText(L"directionL2", block[4] != 0 ? L"S2-S1" : L"S1-S2");
    info->setChildText(L"directionL3", block[5] != 0 ? L"S2-S1" : L"S1-S2");
    info->setChildText(L"directionVoltage", block[6] != 0 ? L"INDIRECT" : L"DIRECT");
    return true;
}

bool XCDriverDeviceBOKOS::readSetupCapacitors(XCDriverConnection* line, XmlNode* capacitors) {
    std::vector<uint16_t> block;
    // One read covers 16 powers, 16 decimals and six common values. Step 3, for example, has its
    // power in 12531 and its decimals in 12547.
    if (!readSetupRegisters(line, 12528, 38, block))
        return false;
    // All 16 entries are listed, also for a variant with only 8 or 14 steps.
    for (int i = 0; i < 16; ++i) {
        XmlNode* c = capacitors->addChild(L"capacitor");
        c->setChildInt(L"num", i);
        c->setChildUnsigned(L"power", block[static_cast<size_t>(i)]);
        c->setChildUnsigned(L"decimals", block[static_cast<size_t>(16 + i)]);
    }
    capacitors->setChildText(L"powerUnits", block[32] != 0 ? L"MVAr" : L"kVAr");
    capacitors->setChildUnsigned(L"voltage", block[33]);
    capacitors->setChildUnsigned(L"voltageDecimals", block[34]);
    capacitors->setChildText(L"voltageUnits", block[35] != 0 ? L"kV" : L"V");
    capacitors->setChildText(L"connection", block[36] != 0 ? L"WYE" : L"DELTA");
    capacitors->setChildText(L"compensation", block[37] != 0 ? L"TRIPH" : L"PH-PH");
    return true;
}

// Works in two passes: the first only checks, the second reads, merges and writes one alarm after
// another. A bad value in the last alarm therefore stops the request before the first one is
// touched.
int XCDriverDeviceBOKOS::writeSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    bokosProgress(progress, 0.0);
    XmlNode* root = document ? document->getRoot() : nullptr;
    // The document may be a whole "deviceCfg" or have "alarms" itself as its root.
    XmlNode* alarms =
        root ? (std::wcscmp(root->getName().data(), L"alarms") == 0 ? root : root->findNode(L"alarms"))
             : nullptr;
    // Having nothing to write counts as success, and so does a null document or one without a
    // root.
    if (!alarms) {
        bokosProgress(progress, 100.0);
        markChanged();
        return REQUEST_DONE;
    }
    // Every value is checked before anything is written.
    for (int n = 0; n < kBokosAlarms.count; ++n) {
        // An alarm missing from the document is passed over here and is neither read nor written
        // below. The check covers max, min and delay.
        const XmlNode* entry = alarms->findNodeFormat(kBokosAlarms.entry, n);
        if (entry && !checkSetupFields(entry, kBokosAlarmFields, 3))
            return REQUEST_BAD_DOCUMENT;
    }
    for (int n = 0; n < kBokosAlarms.count; ++n) {
        const XmlNode* entry = alarms->findNodeFormat(kBokosAlarms.entry, n);
        if (entry) {
            const int first = kBokosAlarms.first + kBokosAlarms.stride * n;
            std::vector<uint16_t> block;
            // The block goes back whole, so it is read first: a value the document leaves out is
            // then written back as the device had it.
            if (!readSetupRegisters(line, first, kBokosAlarms.registers, block))
                return REQUEST_NO_ANSWER;
            takeSetupFields(entry, block, kBokosAlarmFields, 3);
            XCWString text;
            if (!isSetupTextEmpty(entry, L"output")) {
                entry->getChildText(text, L"output", L"");
                // The comparison is exact and case-sensitive: "DISABLE" gives 0, "NO" gives 1 and
                // any other text gives 2. An empty text does not get here and keeps the device's
                // code.
                const unsigned output = std::wcscmp(text.data(), L"DISABLE") == 0 ? 0
                                        : std::wcscmp(text.data(), L"NO") == 0    ? 1
                                                                                  : 2;
                // The code fits the low word, so the high word is cleared to keep an old value
                // there from becoming part of the new one.
                block[kBokosOutputOffset] = 0;
                block[kBokosOutputOffset + 1] = static_cast<uint16_t>(output);
            }
            if (!isSetupTextEmpty(entry, L"relay")) {
                entry->getChildText(text, L"relay", L"");
                block[kBokosRelayOffset] = 0;
                block[kBokosRelayOffset + 1] = std::wcscmp(text.data(), L"OFF") == 0 ? 0 : 1;
            }
            if (!writeSetupRegisters(line, first, block))
                return REQUEST_NO_ANSWER;
            {
                // The inner braces end the lock's scope before the pause below, so other threads
                // do not wait out those 100 ms for the driver lock.
                CSyncLock values(&driverMutex);
                if (lockOrReport(values, L"variable")) {
                    // The cached set-up follows what was written; its read
                    // flag stays as identification left it.
                    CAlarmCfg& cfg = alarmConfigs[n];
                    // Joins two registers, high word first: 0x0001 and 0x86A0 give 100000.
                    auto word = [&block](int at) {
                        return (static_cast<uint32_t>(block[static_cast<size_t>(at)]) << 16) |
                               block[static_cast<size_t>(at + 1)];
                    };
                    cfg.max = word(0);
                    cfg.min = word(2);
                    cfg.delay = word(4);
                    cfg.output = word(kBokosOutputOffset);
                    cfg.relay = word(kBokosRelayOffset);
                }
            }
            // The device takes its time to store an alarm block.
            sleepMs(100);
        }
        // Alarms left out of the document count as well, so the progress reaches 100 after the
        // eleventh pass however few were written.
        bokosProgress(progress, (n + 1) * 100.0 / kBokosAlarms.count);
    }
    markChanged();
    return REQUEST_DONE;
}
