/*
 * Reads a JOFOR filter and turns its register blocks into variable values. The step list and
 * decodeStep form a pair: the step number picks the decoding, so a change to one needs the
 * matching change in the other. Identification checks the model code taken from the serial number,
 * then samples the state words, which the poll cycle later refreshes through the same helper. The
 * model code is kept in an atomic for getModelName, and the set-up is read separately into an XML
 * document.
 */
#include "drivers/filters/XCDriverDeviceJOFOR.h"

#include <cstdio>

#include "drivers/filters/XCDriverVarsDeviceJOFOR.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

typedef XCDriverVarsDeviceJOFOR JoforVars;

// Steps 0 to 2 are the harmonics of side N, 3 to 5 those of side L, 6 the measurements, 7 the
// state words and 8 the voltage distortions. Each block must reach the last register its decoding
// uses: step 6 covers 140 + 93 - 1 = 232, the register of the last temperature.
const AnalyserReadStep kJoforSteps[9] = {
    {3, 61, 12, 0, false},  {3, 74, 12, 0, false},  {3, 87, 12, 0, false},
    {3, 101, 12, 0, false}, {3, 114, 12, 0, false}, {3, 127, 12, 0, false},
    {3, 140, 93, 0, false}, {3, 260, 5, 0, false},  {3, 390, 3, 0, false}};

// The order-1 harmonics of each phase and side and AII3 to AII5.
const uint32_t kJoforUnread[9] = {55, 68, 81, 94, 107, 120, 136, 137, 138};

// A 32-bit value whose low word is in the lower register.
uint32_t joforU32(const XCModBusTransaction& a, int low) {
    // Registers holding 0x0010 and then 0x0001 give 0x00010010, which is 65552. The serial number
    // and the network addresses have the opposite word order, so this helper does not fit them.
    return static_cast<uint32_t>(a.getRegister(low + 1)) << 16 | a.getRegister(low);
}

// An IPv4 address of two registers, most significant byte first.
XCWString joforAddress(const XCModBusTransaction& a, int first) {
    const uint32_t v = static_cast<uint32_t>(a.getRegister(first)) << 16 | a.getRegister(first + 1);
    // The longest dotted address has 15 characters, so 24 leave room for it and the closing null.
    wchar_t text[24];
    std::swprintf(text, 24, L"%u.%u.%u.%u", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return XCWString(text);
}

} // namespace

XCDriverDeviceJOFOR::XCDriverDeviceJOFOR()
    : XCDriverDeviceActiveFilter(new XCDriverVarsDeviceJOFOR()), modelCode(0) {
    // The codes are disabled from the start, before any device has answered. Until a serial has
    // been tested the model code is 0, which getModelName reports as "UNKNOWN".
    disableUnread();
}

XCDriverDeviceJOFOR::~XCDriverDeviceJOFOR() = default;

void XCDriverDeviceJOFOR::disableUnread() {
    for (uint32_t code : kJoforUnread)
        enableCode(code, false);
}

uint32_t XCDriverDeviceJOFOR::lastMeasuredCode() const {
    return JoforVars::kCodeLastMeasured;
}

uint32_t XCDriverDeviceJOFOR::firstTemperatureCode() const {
    return JoforVars::kCodeAII0;
}

bool XCDriverDeviceJOFOR::acceptsSerial(uint32_t serial) {
    // Serial 804512345 gives 8045 and is accepted. The code is stored before the test, so a
    // refused device can be named too: 804112345 gives 8041, which fails here but has an entry in
    // modelNameOf.
    modelCode = serial / 100000u;
    return modelCode.load() >= 8043 && modelCode.load() <= 8045;
}

const wchar_t* XCDriverDeviceJOFOR::modelNameOf(uint32_t code) {
    static const struct {
        uint32_t code;
        const wchar_t* name;
    } variants[] = {{8041, L"MAMON_EVO30"},
                    {8042, L"MAMON_EVO100"},
                    {8043, L"MAMON_M30"},
                    {8044, L"MAMON_M60"},
                    {8045, L"MAMON_M100"}};
    for (const auto& v : variants)
        if (v.code == code)
            return v.name;
    return L"UNKNOWN";
}

XCWString XCDriverDeviceJOFOR::getModelName(XCDriverConnection*) {
    // Answers from the stored code without using the line, so it names the device whose serial was
    // tested last.
    return XCWString(modelNameOf(modelCode.load()));
}

const AnalyserReadStep* XCDriverDeviceJOFOR::readSteps(int& count) const {
    count = 9;
    return kJoforSteps;
}

bool XCDriverDeviceJOFOR::identify(XCDriverConnection* line, bool presenceOnly) {
    uint32_t serial = 0;
    if (!readSerial(line, 1, serial))
        return false;
    // Sampled before the model is tested, so the variable shows the serial of a refused device as
    // well. A presence check ends right after this: it accepts whatever device answers and leaves
    // the model code alone.
    sampleLocked(JoforVars::kCodeSERIAL, static_cast<double>(serial));
    if (presenceOnly)
        return true;
    if (!acceptsSerial(serial)) {
        setStatus(STATUS_OTHER_MODEL);
        return false;
    }
    XCModBusTransaction t(40, 0);
    if (!readHolding(t, line, 260, 5, 3))
        return false;
    {
        // The exchange is over before the mutex is taken, so a slow line does not keep others from
        // the values. All five words are stored under one lock.
        CSyncLock values(&driverMutex);
        if (!lockOrReport(values, L"variable"))
            return false;
        takeStateWords(t);
    }
    // Disabled anew after each successful identification, so the codes no block delivers do not
    // stay enabled if they were switched on since.
    disableUnread();
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

void XCDriverDeviceJOFOR::takeStateWords(const XCModBusTransaction& a) {
    // The answer must hold registers 260 to 264, as both the read in identify and step 7 provide.
    sampleCode(JoforVars::kCodeSTATE, a.getRegister(260));
    sampleCode(JoforVars::kCodeALARMHIMSG, a.getRegister(261));
    sampleCode(JoforVars::kCodeALARMLOMSG, a.getRegister(262));
    sampleCode(JoforVars::kCodeCONFIGMSG, a.getRegister(263));
    sampleCode(JoforVars::kCodeMARGINWORKMSG, a.getRegister(264));
}

void XCDriverDeviceJOFOR::decodeStep(int step, const XCModBusTransaction& a) {
    if (step <= 5) {
        // Orders 3 to 25 of one phase and side: codes first .. first + 11
        // from register code + 5 (side N) or code + 6 (side L).
        const uint32_t first = JoforVars::kCodeHarmonicsN + 1 + 13 * static_cast<uint32_t>(step);
        const int shift = step < 3 ? 5 : 6;
        for (uint32_t c = first; c < first + 12; ++c)
            sampleCode(c, a.getRegister(static_cast<int>(c) + shift) * 0.1);
        return;
    }
    if (step == 7) {
        takeStateWords(a);
        return;
    }
    if (step == 8) {
        for (uint32_t p = 0; p < 3; ++p)
            sampleCode(30 + p, a.getRegister(390 + static_cast<int>(p)) * 0.1);
        return;
    }
    // Step 6 arrives here. Single registers of the three phases lie side by side, while 32-bit
    // values take two registers each, hence the 2 * r.
    for (uint32_t j = 0; j < 3; ++j) {
        const int r = static_cast<int>(j);
        sampleCode(24 + j, a.getRegister(140 + r) * 0.1);
        sampleCode(27 + j, a.getRegister(143 + r) * 0.1);
        sampleCode(0 + j, a.getRegister(170 + r) * 0.1);
        sampleCode(3 + j, a.getRegister(222 + r) * 0.1);
        // The cast to a signed type keeps negative values: 0xFFFFFF9C becomes -100 and is sampled
        // as -1.00. Without it the result would be a huge positive number.
        sampleCode(37 + j, static_cast<int32_t>(joforU32(a, 173 + 2 * r)) * 0.01);
        sampleCode(43 + j, static_cast<int32_t>(joforU32(a, 179 + 2 * r)) * 0.01);
        sampleCode(49 + j, static_cast<int32_t>(joforU32(a, 185 + 2 * r)) * 0.01);
        sampleCode(40 + j, static_cast<int32_t>(joforU32(a, 191 + 2 * r)) * 0.01);
        sampleCode(46 + j, static_cast<int32_t>(joforU32(a, 197 + 2 * r)) * 0.01);
        sampleCode(52 + j, static_cast<int32_t>(joforU32(a, 203 + 2 * r)) * 0.01);
        sampleCode(18 + j, a.getRegister(209 + r) * 0.1);
        sampleCode(21 + j, a.getRegister(212 + r) * 0.1);
        sampleCode(34 + j, a.getRegister(216 + r));
        sampleCode(JoforVars::kCodeAII0 + j, a.getRegister(219 + r) * 0.1);
    }
    // The currents of the phases and the neutral (j = 3).
    for (uint32_t j = 0; j < 4; ++j) {
        const int r = static_cast<int>(j);
        // Unsigned, unlike the values above. The neutral's pair follows phase 3: for j = 3 the
        // registers are 152 and 153, and the next quantity starts at 154.
        sampleCode(6 + j, joforU32(a, 146 + 2 * r) * 0.1);
        sampleCode(10 + j, joforU32(a, 154 + 2 * r) * 0.1);
        sampleCode(14 + j, joforU32(a, 162 + 2 * r) * 0.1);
    }
    sampleCode(33, a.getRegister(215) * 0.1);
    // The loop above filled temperatures 0 to 2; numbers 3 to 5 have no register here and stay
    // disabled, so the list goes on with 6.
    sampleCode(JoforVars::kCodeAII0 + 6, a.getRegister(231) * 0.1);
    sampleCode(JoforVars::kCodeAII0 + 7, a.getRegister(232) * 0.1);
}

const AnalyserUnitEntry* XCDriverDeviceJOFOR::unitEntries(size_t& count) const {
    // The lists go by variable code and together cover 37 to 54, the signed values in hundredths
    // of step 6. Moving one of those codes in the table means changing it here and in decodeStep.
    static const AnalyserUnitEntry entries[] = {
        {L"AP-VA", false, {}, {37, 38, 39, 40, 41, 42, 49, 50, 51, 52, 53, 54}},
        {L"RP", false, {}, {43, 44, 45, 46, 47, 48}},
    };
    count = sizeof entries / sizeof entries[0];
    return entries;
}

int XCDriverDeviceJOFOR::readDeviceCfg(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    // The document's frame is built before the first read, so it is there even when the device
    // does not answer.
    XmlNode* info = document->createRoot(L"deviceCfg")->addChild(L"information", nullptr);
    if (progress)
        progress->setPercentDone(0.0);
    XCModBusTransaction t(40, 0);
    if (!readHolding(t, line, 10000, 3, 3))
        return REQUEST_NO_ANSWER;
    info->setChildUnsigned(L"serialNum",
                           static_cast<uint32_t>(t.getRegister(10000)) << 16 | t.getRegister(10001));
    info->setChildUnsigned(L"model", t.getRegister(10002));
    if (!readHolding(t, line, 265, 1, 3))
        return REQUEST_NO_ANSWER;
    // Only the low 12 bits count: 0xF00F is written as 15.
    info->setChildUnsigned(L"filters", t.getRegister(265) & 0x0FFFu);
    if (!readHolding(t, line, 267, 1, 3))
        return REQUEST_NO_ANSWER;
    const unsigned type = t.getRegister(267);
    info->setChildText(L"type", type == 1 ? L"MAMON Evo" : type == 2 ? L"Jofor" : L"");
    if (!readHolding(t, line, 3001, 7, 3))
        return REQUEST_NO_ANSWER;
    info->setChildText(L"ipAddress", joforAddress(t, 3001));
    info->setChildText(L"gatewayAddress", joforAddress(t, 3003));
    info->setChildText(L"maskAddress", joforAddress(t, 3005));
    // Any word other than 0 counts as enabled.
    info->setChildText(L"dhcp", t.getRegister(3007) != 0 ? L"Enable" : L"Disable");
    return REQUEST_DONE;
}
