/*
 * Reads a MAMON filter: six register blocks for the poll cycle, and two further blocks of settings
 * that are sampled only while identifying. The step list sets both what is read and how decodeStep
 * interprets it, since the harmonics take their base address from the list itself. The same
 * settings blocks are read again, with the same masks, to fill the set-up document. Values from
 * identify are stored under driverMutex, one lock for each block.
 */
#include "drivers/filters/XCDriverDeviceMAMON.h"

#include "drivers/filters/XCDriverVarsDeviceMAMON.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

typedef XCDriverVarsDeviceMAMON MamonVars;

// Steps 0 and 2 take two phases in one read: 60 to 72 is phase 1, 80 to 92 phase 2, and the
// registers between them are not decoded. Step 4 ends at 180 + 56 - 1 = 235, the second
// temperature.
const AnalyserReadStep kMamonSteps[6] = {{3, 60, 33, 0, false},  {3, 101, 13, 0, false},
                                         {3, 120, 33, 0, false}, {3, 160, 13, 0, false},
                                         {3, 180, 56, 0, false}, {3, 15, 2, 0, false}};

// The serial divided by a million: 802123456 gives 802. The JOFOR driver divides by 100000
// instead, so the codes of the two are not comparable.
const uint32_t kMamonModel = 802;

} // namespace

XCDriverDeviceMAMON::XCDriverDeviceMAMON()
    : XCDriverDeviceActiveFilter(new XCDriverVarsDeviceMAMON()), modelCode(0) {}

XCDriverDeviceMAMON::~XCDriverDeviceMAMON() = default;

uint32_t XCDriverDeviceMAMON::lastMeasuredCode() const {
    return MamonVars::kCodeLastMeasured;
}

uint32_t XCDriverDeviceMAMON::firstTemperatureCode() const {
    return MamonVars::kCodeAII1;
}

bool XCDriverDeviceMAMON::acceptsSerial(uint32_t serial) {
    // Unlike the JOFOR test this one stores nothing; modelCode changes only in identify.
    return serial / 1000000u == kMamonModel;
}

const AnalyserReadStep* XCDriverDeviceMAMON::readSteps(int& count) const {
    count = 6;
    return kMamonSteps;
}

bool XCDriverDeviceMAMON::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t serial = 0;
    if (!readSerial(line, 1, serial))
        return false;
    // A presence check accepts any device that answers, before the model is looked at and without
    // sampling a value.
    if (presenceOnly)
        return true;
    // Stored before the comparison, so after a refusal it holds the code of the device that
    // answered.
    modelCode = serial / 1000000u;
    if (modelCode.load() != kMamonModel) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction head(40, 0);
    if (!readHolding(head, line, 0, 3, 3))
        return false;
    {
        // The lock ends with this block, so the second exchange below runs without it. If that
        // exchange fails, the three values stored here remain.
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        sampleCode(MamonVars::kCodeSTATE, head.getRegister(0) & 1u);
        // The mode is the low half of the high byte, where writeSetup puts it: 0x0305 gives 3.
        sampleCode(MamonVars::kCodeMODE, (head.getRegister(1) >> 8) & 0x0Fu);
        sampleCode(MamonVars::kCodeFILTERS, head.getRegister(2) & 0x0FFFu);
    }
    XCModBusTransaction info(40, 0);
    if (!readHolding(info, line, 20, 9, 3))
        return false;
    {
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        sampleCode(MamonVars::kCodeTRANSRATIO, info.getRegister(20));
        sampleCode(MamonVars::kCodeMINCURRENT, info.getRegister(21));
        // High word first, from the same block as the settings. A double holds every 32-bit number
        // exactly, so no digit of the serial is lost.
        sampleCode(
            MamonVars::kCodeSERIAL,
            static_cast<double>(static_cast<uint32_t>(info.getRegister(27)) << 16 | info.getRegister(28)));
        sampleCode(MamonVars::kCodeGAMMA, info.getRegister(22));
        sampleCode(MamonVars::kCodeVERSION, info.getRegister(24));
        sampleCode(MamonVars::kCodeALGORITHM, info.getRegister(25));
        sampleCode(MamonVars::kCodeNUMMAMON, info.getRegister(26));
    }
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

void XCDriverDeviceMAMON::decodeStep(int step, const XCModBusTransaction& a) {
    switch (step) {
    case 0: // phases 1 and 2 of side N
    case 2: // phases 1 and 2 of side L
        for (uint32_t i = 0; i < 13; ++i) {
            // The codes run by order, three phases to each, while the registers run by phase. For
            // i = 2, order 5, step 0 puts register 62 into first + 6 and register 82 into first +
            // 7.
            const uint32_t first = step == 0 ? MamonVars::kCodeHarmonicsN : MamonVars::kCodeHarmonicsL;
            const int base = kMamonSteps[step].address;
            sampleCode(first + 3 * i, a.getRegister(base + static_cast<int>(i)));
            sampleCode(first + 3 * i + 1, a.getRegister(base + 20 + static_cast<int>(i)));
        }
        break;
    case 1: // phase 3 of side N
    case 3: // phase 3 of side L
        // Fills the third place of each group of three that the step before left open: for i = 2,
        // step 1 puts register 103 into first + 8.
        for (uint32_t i = 0; i < 13; ++i)
            sampleCode((step == 1 ? MamonVars::kCodeHarmonicsN : MamonVars::kCodeHarmonicsL) + 3 * i + 2,
                       a.getRegister(kMamonSteps[step].address + static_cast<int>(i)));
        break;
    case 4:
        // Register order and code order differ: side L comes first in the registers but has the
        // higher codes, so the two cannot be paired by one common offset.
        for (uint32_t p = 0; p < 3; ++p) {
            const int r = static_cast<int>(p);
            sampleCode(18 + p, a.getRegister(180 + r)); // DAI L
            sampleCode(15 + p, a.getRegister(183 + r)); // DAI N
            sampleCode(6 + p, a.getRegister(200 + r));  // AI L
            sampleCode(3 + p, a.getRegister(203 + r));  // AI N
            sampleCode(0 + p, a.getRegister(206 + r));  // VI N
            // From 209 to 226 the registers go phase by phase with three quantities each, hence 3
            // * r: phase 2 has 212, 213 and 214. The first nine are taken as they are, the second
            // nine are in tenths.
            sampleCode(25 + p, a.getRegister(209 + 3 * r));
            sampleCode(31 + p, a.getRegister(210 + 3 * r));
            sampleCode(37 + p, a.getRegister(211 + 3 * r));
            sampleCode(22 + p, a.getRegister(218 + 3 * r) * 0.1);
            sampleCode(28 + p, a.getRegister(219 + 3 * r) * 0.1);
            sampleCode(34 + p, a.getRegister(220 + 3 * r) * 0.1);
            // Hundredths: a register of 98 is a power factor of 0.98.
            sampleCode(12 + p, a.getRegister(227 + r) * 0.01); // PF L
            sampleCode(9 + p, a.getRegister(230 + r) * 0.01);  // PF N
        }
        // Tenths of a hertz: 499 is 49.9 Hz.
        sampleCode(21, a.getRegister(233) * 0.1);
        sampleCode(MamonVars::kCodeAII1, a.getRegister(234));
        sampleCode(MamonVars::kCodeAII1 + 1, a.getRegister(235));
        break;
    // Step 5 comes here, and so would any step added to the list without a case of its own; its
    // answer would then be asked for registers 15 and 16.
    default:
        sampleCode(MamonVars::kCodeSTMSG, a.getRegister(15));
        sampleCode(MamonVars::kCodeINCMSG, a.getRegister(16));
        break;
    }
}

const AnalyserUnitEntry* XCDriverDeviceMAMON::unitEntries(size_t& count) const {
    // Together the lists cover codes 22 to 39, the values decodeStep takes from registers 209 to
    // 226. They have to follow any change of those codes.
    static const AnalyserUnitEntry entries[] = {
        {L"AP-VA", false, {}, {22, 23, 24, 25, 26, 27, 34, 35, 36, 37, 38, 39}},
        {L"RP", false, {}, {28, 29, 30, 31, 32, 33}},
    };
    count = sizeof entries / sizeof entries[0];
    return entries;
}

int XCDriverDeviceMAMON::readDeviceCfg(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    XmlNode* info = document->createRoot(L"deviceCfg")->addChild(L"information", nullptr);
    if (progress)
        progress->setPercentDone(0.0);
    XCModBusTransaction head(40, 0);
    if (!readHolding(head, line, 0, 3, 3))
        return REQUEST_NO_ANSWER;
    if (progress)
        progress->setPercentDone(100.0 / 6.0);
    // The masks are those of identify, so the document and the variables show the same numbers.
    info->setChildUnsigned(L"status", head.getRegister(0) & 1u);
    info->setChildUnsigned(L"mode", (head.getRegister(1) >> 8) & 0x0Fu);
    info->setChildUnsigned(L"filters", head.getRegister(2) & 0x0FFFu);
    XCModBusTransaction t(40, 0);
    // If this read fails, the status, mode and filters already entered stay in the document.
    if (!readHolding(t, line, 20, 9, 3))
        return REQUEST_NO_ANSWER;
    info->setChildUnsigned(L"transRatio", t.getRegister(20));
    // "mode", "filters" and "minCurrent" have the names and the parent element writeSetup looks
    // for, so a document read here can be edited and written back; renaming one here would make
    // the writer pass over it.
    info->setChildUnsigned(L"minCurrent", t.getRegister(21));
    info->setChildUnsigned(L"serialNum", static_cast<uint32_t>(t.getRegister(27)) << 16 | t.getRegister(28));
    info->setChildUnsigned(L"gamma", t.getRegister(22));
    info->setChildUnsigned(L"version", t.getRegister(24));
    info->setChildUnsigned(L"algorithm", t.getRegister(25));
    info->setChildUnsigned(L"numMAMON", t.getRegister(26));
    return REQUEST_DONE;
}
