#include "drivers/panel_meters/XCDriverDeviceZEFOK.h"

#include <climits>
#include <cwchar>
#include <vector>

#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceZEFOK.h"
#include "foundation/sys/CSyncLock.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariable.h"

namespace {

typedef XCDriverVarsDeviceZEFOK ZefokVars;

const TransducerModel kZefokModel = {"DrvZEFOK",
                                     1120000000u,
                                     1129999999u,
                                     15,
                                     22,
                                     8,
                                     ZefokVars::kCodesPerBlock,
                                     16,
                                     3,
                                     16,
                                     19,
                                     21,
                                     ZefokVars::kOffsetVI,
                                     ZefokVars::kOffsetDI1,
                                     ZefokVars::kOffsetNPER,
                                     2,
                                     true,
                                     20,
                                     20200};

const int kZefokTemperatureWord = 17;
const int kZefokAnalogWord = 18;
const int kZefokPrimaryRegister = 1100;
const int kZefokPrimaries = 16;

// A signed decimal from the start of the text; 0 when it starts with none.
int32_t zefokLeadingNumber(const XCWString& text) {
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.data(), &end, 10);
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

} // namespace

XCDriverDeviceZEFOK::XCDriverDeviceZEFOK()
    : XCDriverDeviceTransducer(new XCDriverVarsDeviceZEFOK(), kZefokModel) {}

XCDriverDeviceZEFOK::~XCDriverDeviceZEFOK() = default;

double XCDriverDeviceZEFOK::scaleAnalogInput(uint32_t block, double raw) {
    if (block >= ZefokVars::kBlocks)
        return 0.0;
    const CAnalogInputCfg& cfg = analogInputs[block];
    const double zero = cfg.zero, fullScale = cfg.fullScale;
    const double low = cfg.type == 1 ? zero + (fullScale - zero) * -0.25 : zero;
    return low + raw * (fullScale - low) / 1024.0;
}

XCDriverDeviceZEFOK::CAnalogInputCfg XCDriverDeviceZEFOK::getAnalogInput(uint32_t block) {
    CSyncLock values(&driverMutex);
    values.lock(0xFFFFFFFFu);
    return block < ZefokVars::kBlocks ? analogInputs[block] : CAnalogInputCfg();
}

void XCDriverDeviceZEFOK::decodeModuleExtras(uint32_t block, const XCModBusTransaction& answer, int first) {
    const unsigned temperature = answer.getRegister(first + kZefokTemperatureWord);
    if (temperature != 0xFFFF) {
        const int t = static_cast<int16_t>(temperature);
        XCVSVariable* ti = findVariableByCode(codeOf(block, ZefokVars::kOffsetTI));
        if (ti && t >= -200 && t <= 200)
            ti->setValueDoubleAlias(t);
        else if (ti)
            ti->invalidateValue();
    }
    // The analog input is always taken.
    sampleCode(codeOf(block, ZefokVars::kOffsetAII),
               scaleAnalogInput(block, answer.getRegister(first + kZefokAnalogWord)));
}

void XCDriverDeviceZEFOK::decodeSensors(const XCModBusTransaction& answer, bool baseAnswered) {
    if (!baseAnswered)
        return;
    for (uint32_t j = 0; j < ZefokVars::kSensors / 2; ++j) {
        const unsigned word = answer.getRegister(static_cast<int>(20200 + j));
        sampleCode(ZefokVars::kCodeSensor1 + 2 * j, word >> 8);
        sampleCode(ZefokVars::kCodeSensor1 + 2 * j + 1, word & 0xFF);
    }
}

void XCDriverDeviceZEFOK::loadInputDescriptions(const XmlNode* inputs) {
    XCDriverDeviceTransducer::loadInputDescriptions(inputs);
    for (uint32_t n = 0; n < ZefokVars::kBlocks; ++n) {
        const XmlNode* module = findNumbered(inputs, L"module?num=%d?", static_cast<int>(n));
        const XmlNode* analog = module ? module->findNode(L"analogInputs/analogInput") : nullptr;
        if (!analog)
            continue;
        describeInput(codeOf(n, ZefokVars::kOffsetAII), analog);
        CAnalogInputCfg cfg;
        XCWString text;
        analog->getChildText(text, L"type", L"0");
        cfg.type = zefokLeadingNumber(text);
        analog->getChildText(text, L"zero", L"0");
        cfg.zero = zefokLeadingNumber(text);
        analog->getChildText(text, L"fullScale", L"0");
        cfg.fullScale = zefokLeadingNumber(text);
        analog->getChildText(cfg.description, L"description", L"");
        analog->getChildText(cfg.units, L"units", L"");
        const int32_t unit = cfg.units.length() > 0 ? getUserUnitCode(cfg.units) : 0;
        CSyncLock values(&driverMutex);
        values.lock(0xFFFFFFFFu);
        analogInputs[n] = cfg;
        if (cfg.units.length() > 0)
            if (XCVSVariable* v = findVariableByCode(codeOf(n, ZefokVars::kOffsetAII)))
                v->setUnits(unit);
    }
}

void XCDriverDeviceZEFOK::applyUnits(const XmlNode* units) {
    XCDriverDeviceTransducer::applyUnits(units);
    const XmlNode* node = units ? units->findNode(L"unit?name=AII?") : nullptr;
    if (!node)
        return;
    const int decimals = node->getChildInt(L"decimals", 500);
    CSyncLock values(&driverMutex);
    if (!lockOrReport(values, L"variable"))
        return;
    for (uint32_t block : presentBlocks())
        setUnitDisplayFormat(codeOf(block, ZefokVars::kOffsetAII), 0, decimals);
}

int XCDriverDeviceZEFOK::writeSetupXml(XCDriverConnection* line, XCHttpTaskProgress* progress,
                                       XmlDocument* document) {
    XCModBusTransaction coils(40, 0);
    if (!readBitsWithRetry(coils, line, stationNumber, 10000, 96, 1, 3))
        return REQUEST_NO_ANSWER;
    if (progress)
        progress->setPercentDone(0.0);
    const XmlNode* root = document ? document->getRoot() : nullptr;
    const XmlNode* primaries = root ? root->findNode(L"transformationRelation/primaryCurrent") : nullptr;
    if (coils.isBitSetMsbFirst(10012) && primaries) {
        // Every primary is checked before any is written: a number the
        // device has no register for, or a value its register cannot hold,
        // refuses the whole document.
        std::vector<std::pair<unsigned, unsigned>> writes;
        for (auto it = primaries->childrenBegin(); it != primaries->childrenEnd(); ++it) {
            if ((*it)->getName() != XCWString(L"primary"))
                continue;
            unsigned num = 0, value = 0;
            if (isSetupTextEmpty(*it, L"num") || !parseSetupNumber(*it, L"num", AnalyserU16, 0, num) ||
                num < 1 || num > kZefokPrimaries || !parseSetupNumber(*it, L"value", AnalyserU16, 0, value))
                return REQUEST_BAD_DOCUMENT;
            writes.push_back({num, value});
        }
        int written = 0;
        for (const auto& w : writes) {
            if (!writeSetupRegisters(line, kZefokPrimaryRegister + static_cast<int>(w.first) - 1,
                                     {static_cast<uint16_t>(w.second)}))
                return REQUEST_NO_ANSWER;
            ++written;
            if (progress)
                progress->setPercentDone(written * 100.0 / 17.0);
        }
    }
    markChanged();
    return REQUEST_DONE;
}
