/*
 * Reads a regulator through six single-register polls and turns each answer into sampled
 * variables. Identification reads the primary current first, because the scale derived from it is
 * what decodeStep later applies to the current, and then enables as many outputs as the device
 * reports. The index into kGasolSteps ties readSteps to decodeStep, so the table and the switch
 * must keep the same order. Separately from polling, readDeviceCfg copies eleven set-up registers
 * into a "deviceCfg" document.
 */
#include "drivers/regulators/XCDriverDeviceGASOL.h"

#include <cmath>
#include <cstdio>

#include "drivers/framework/XCDriverConnection.h"
#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/regulators/XCDriverVarsDeviceGASOL.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceGASOL GasolVars;

// The poll cycle: one input register a read.
const AnalyserReadStep kGasolSteps[6] = {{4, 1, 1, 0, false}, {4, 2, 1, 0, false}, {4, 3, 1, 0, false},
                                         {4, 4, 1, 0, false}, {4, 7, 1, 0, false}, {4, 113, 1, 0, false}};

// Any answer from this register serves as proof of presence, and its value sets the current scale.
const int kGasolPrimaryRegister = 101;
const int kGasolStepsRegister = 110;
// The largest power of ten a current factor may have.
const unsigned kGasolLargestFactorPower = 9;

// Identification reads only register 101; the kit's serial and text
// identities are not used.
const AnalyserIdentity kGasolIdentity = {0, 0, 0, 0, 0};

} // namespace

// Until identify has read the primary current, the scale is 1.0 and the current register is taken
// as it stands.
XCDriverDeviceGASOL::XCDriverDeviceGASOL()
    : XCDriverDeviceAnalyser(new XCDriverVarsDeviceGASOL()), currentScale(1.0) {}

XCDriverDeviceGASOL::~XCDriverDeviceGASOL() = default;

int XCDriverDeviceGASOL::start() {
    // The base start runs first and its result is not used. The selection flags follow it and are
    // set once more at the end of identify.
    XCDriverDeviceAnalyser::start();
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return 1;
}

const AnalyserIdentity& XCDriverDeviceGASOL::identity() const {
    return kGasolIdentity;
}

const AnalyserReadStep* XCDriverDeviceGASOL::readSteps(int& count) const {
    // Must equal the length of kGasolSteps. A seventh step would also need its own case in
    // decodeStep, where the default branch decodes the output bits.
    count = 6;
    return kGasolSteps;
}

double XCDriverDeviceGASOL::currentScaleOf(unsigned primary) {
    // The smaller the primary current, the finer the register's unit: 5 gives 0.01, 50 gives 0.1
    // and 400 gives 1.0. With a primary of 50, a reading of 250 therefore means 25.0. A primary of
    // 0 falls into the finest range.
    return primary <= 9 ? 0.01 : primary <= 99 ? 0.1 : 1.0;
}

bool XCDriverDeviceGASOL::isBaudRateSupported(int speedCode) const {
    // As Linux termios codes these are 1200, 2400, 4800 and 9600 baud. Code 10, which is 1800
    // baud, is left out.
    return speedCode == 9 || speedCode == 11 || speedCode == 12 || speedCode == 13;
}

bool XCDriverDeviceGASOL::identify(XCDriverConnection* line, bool presenceOnly) {
    XCModBusTransaction t(40, 0);
    // A single try, and the value itself is not compared with anything: a station that answers
    // counts as present.
    if (!readRegistersWithRetry(t, line, stationNumber, kGasolPrimaryRegister, 1, 4, 1))
        return false;
    // A presence check ends here and leaves the scale and the enabled outputs as they were.
    if (presenceOnly)
        return true;
    currentScale = currentScaleOf(t.getRegister(kGasolPrimaryRegister));
    XCModBusTransaction steps(40, 0);
    // A failed read of the step count does not fail the identification. The outputs then keep
    // their earlier enabled state.
    if (readRegistersWithRetry(steps, line, stationNumber, kGasolStepsRegister, 1, 4, 1)) {
        // With a result of 6, DO1 to DO6 are enabled and DO7 to DO14 disabled. The codes are
        // formed by adding n to kCodeDO0, so they must be consecutive.
        const int outputs = stepOutputsOf(steps.getRegister(kGasolStepsRegister));
        // DO0 stays in use whatever the count.
        for (int n = 1; n <= 14; ++n)
            enableCode(GasolVars::kCodeDO0 + static_cast<uint32_t>(n), n <= outputs);
    }
    setSelectionFlagBits(2, 4, 5, 6, -1);
    return true;
}

int XCDriverDeviceGASOL::verifyIdentity(XCDriverConnection* line) {
    // An unusable line is told apart from a device that stays silent. The read gets three tries
    // here, against one in identify.
    if (!line || !line->isOpen())
        return REQUEST_LINE_UNUSABLE;
    XCModBusTransaction t(40, 0);
    return readRegistersWithRetry(t, line, stationNumber, kGasolPrimaryRegister, 1, 4, 3) ? REQUEST_DONE
                                                                                          : REQUEST_NO_ANSWER;
}

void XCDriverDeviceGASOL::decodeStep(int step, const XCModBusTransaction& answer) {
    // The answer is looked up by the address in the poll table, so step must be a valid index of
    // kGasolSteps.
    const int reg = kGasolSteps[step].address;
    const unsigned value = answer.getRegister(reg);
    switch (step) {
    case 0:
        // The register holds hundredths: 98 is sampled as 0.98.
        sampleCode(GasolVars::kCodeCOSI, value * 0.01);
        break;
    case 1:
        sampleCode(GasolVars::kCodeAI, value * currentScale.load());
        break;
    case 2:
        sampleCode(GasolVars::kCodeDAI, value);
        break;
    case 3:
        sampleCode(GasolVars::kCodeQuadrant, value);
        break;
    case 4:
        sampleCode(GasolVars::kCodeAlarm, value);
        break;
    default:
        // Bits 0 to 13: outputs 1 to 14; bit 15: output 0; bit 14 unused.
        for (uint32_t bit = 0; bit < 14; ++bit)
            sampleCode(GasolVars::kCodeDO0 + 1 + bit, (value >> bit) & 1u ? 1.0 : 0.0);
        // Example: 0x8005 has bits 0, 2 and 15 set, which turns on DO1, DO3 and DO0 and leaves the
        // others at 0.
        sampleCode(GasolVars::kCodeDO0, value & 0x8000u ? 1.0 : 0.0);
        break;
    }
}

void XCDriverDeviceGASOL::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    items.push_back({1, 321, -3.0});
    items.push_back({1, 495, -2.0});
    items.push_back({1, 307, 0.0});
    items.push_back({1, 392, 1.0});
}

const AnalyserUnitEntry* XCDriverDeviceGASOL::unitEntries(size_t& count) const {
    static const AnalyserUnitEntry entries[] = {
        {L"A", false, {}, {GasolVars::kCodeAI}},
        {L"D", true, {}, {GasolVars::kCodeDAI}},
    };
    count = sizeof entries / sizeof entries[0];
    return entries;
}

const AnalyserHistoryTable* XCDriverDeviceGASOL::historyTable() const {
    // Static, so the address handed out stays valid after the call.
    static const AnalyserHistoryTable table = {0, {}, {}, {}, 0.0};
    return &table;
}

int XCDriverDeviceGASOL::deviceRequest(XCDriverConnection* line, int type, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    // Only type 1 goes through the analysers' handling. For the other types the qualified call
    // goes straight to XCDriverDevice and bypasses it.
    if (type != 1)
        return XCDriverDevice::deviceRequest(line, type, progress, document);
    return XCDriverDeviceAnalyser::deviceRequest(line, type, progress, document);
}

XCWString XCDriverDeviceGASOL::currentFactorText(unsigned power, double& factor) {
    // A power above 9 sets the factor to 0, which readDeviceCfg takes as the mark of an unusable
    // factor. A power of 2 gives 100 and the text "100.000000".
    if (power > kGasolLargestFactorPower) {
        factor = 0.0;
        return XCWString(L"invalid");
    }
    factor = std::pow(10.0, static_cast<double>(power));
    wchar_t text[32];
    std::swprintf(text, 32, L"%f", factor);
    return XCWString(text);
}

int XCDriverDeviceGASOL::readDeviceCfg(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    // The document must not be null, while progress may be. If a register fails, the values put in
    // before it stay in the document.
    XmlNode* root = document->createRoot(L"deviceCfg");
    XmlNode* info = root->addChild(L"information", nullptr);
    XmlNode* ratios = root->addChild(L"transformationRelation", nullptr);
    if (progress)
        progress->setPercentDone(0.0);
    // Runs parallel to the name list below: entry k of one belongs to entry k of the other. The
    // first four names are null because those registers have their own cases in the switch.
    static const int registers[11] = {5, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
    static const wchar_t* const plain[11] = {nullptr,
                                             nullptr,
                                             nullptr,
                                             nullptr,
                                             L"voltagePhase",
                                             L"connectionSequence",
                                             L"cosPhi",
                                             L"distortionFactor",
                                             L"connectionTime",
                                             L"disconnectionTime",
                                             L"capacitorsNumber"};
    XCModBusTransaction t(40, 0);
    // Carried from one pass to the next: register 102 sets it and register 103 is divided by it,
    // so 102 must come first in the list.
    double factor = 1.0;
    for (int k = 0; k < 11; ++k) {
        if (!readRegistersWithRetry(t, line, stationNumber, registers[k], 1, 4, 3))
            return REQUEST_NO_ANSWER;
        if (progress)
            progress->setPercentDone((k + 1) * 100.0 / 11.0);
        const unsigned value = t.getRegister(registers[k]);
        wchar_t text[32];
        switch (k) {
        case 0:
            std::swprintf(text, 32, L"%u", value);
            info->setChildText(L"version", text);
            break;
        case 1:
            ratios->setChildUnsigned(L"primaryCurrent", value);
            // The secondary current is not read from the device but entered as the fixed text "5".
            ratios->setChildText(L"secondaryCurrent", L"5");
            break;
        case 2:
            info->setChildText(L"currentFactor", currentFactorText(value, factor));
            break;
        case 3:
            // Guards the division against the zero left by an invalid power. With a factor of 100,
            // a reading of 350 becomes "3.500000".
            if (factor > 0.0) {
                std::swprintf(text, 32, L"%f", value / factor);
                info->setChildText(L"firstCapacitorCurrent", text);
            } else {
                info->setChildText(L"firstCapacitorCurrent", L"invalid");
            }
            break;
        default:
            std::swprintf(text, 32, L"%d", static_cast<int>(value));
            info->setChildText(plain[k], text);
            break;
        }
    }
    return REQUEST_DONE;
}
