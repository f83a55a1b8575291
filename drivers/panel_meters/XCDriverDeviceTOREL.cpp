#include "drivers/panel_meters/XCDriverDeviceTOREL.h"

#include "drivers/lines/XCModBusTransaction.h"
#include "drivers/panel_meters/XCDriverVarsDeviceTOREL.h"
#include "foundation/xml/XmlNode.h"
#include "http/wire/XCHttpTaskProgress.h"

namespace {

const uint32_t kTorelPAE = XCDriverVarsDeviceTOREL::kCodePartial;

// The totals, the partial counters and the outputs.
const AnalyserReadStep kTorelSteps[] = {
    {4, 0, 12, 0, false},
    {4, 48, 12, 0, false},
    {1, 0, 8, 0, false},
};
const int kTorelStepCount = sizeof(kTorelSteps) / sizeof(kTorelSteps[0]);

const AnalyserIdentity kTorelIdentity = {10000, 4260000000u, 4269999999u, 10000, 96};

const AnalyserUnitEntry kTorelUnits[] = {
    {L"AE", false, {}, {0, 3, kTorelPAE, kTorelPAE + 3}},
    {L"CE-IE", false, {}, {1, 2, 4, 5, kTorelPAE + 1, kTorelPAE + 2, kTorelPAE + 4, kTorelPAE + 5}},
};

} // namespace

XCDriverDeviceTOREL::XCDriverDeviceTOREL()
    : XCDriverDevicePulseMeter(new XCDriverVarsDeviceTOREL(), kTorelPAE, XCDriverVarsDeviceTOREL::kCodeDO1) {}

XCDriverDeviceTOREL::~XCDriverDeviceTOREL() {}

const AnalyserIdentity& XCDriverDeviceTOREL::identity() const {
    return kTorelIdentity;
}

const AnalyserReadStep* XCDriverDeviceTOREL::readSteps(int& count) const {
    count = kTorelStepCount;
    return kTorelSteps;
}

bool XCDriverDeviceTOREL::stepVisited(int step) const {
    if (step == 1)
        return codeEnabled(kTorelPAE);
    if (step == 2)
        return outputCount.load() > 0;
    return true;
}

void XCDriverDeviceTOREL::decodeStep(int step, const XCModBusTransaction& a) {
    if (step == 0)
        decodeEnergyBlock(a, {0, 0, kTotalsOrder});
    else if (step == 1)
        decodeEnergyBlock(a, {48, kTorelPAE, kTotalsOrder});
    else if (step == 2)
        decodeOutputs(a);
}

const std::vector<PulseMeterSetupItem>& XCDriverDeviceTOREL::setupItems() const {
    static const std::vector<PulseMeterSetupItem> items = [] {
        std::vector<PulseMeterSetupItem> all = {
            {1100, 2, L"transformationRelation", L"primaryVoltage", nullptr, 0, nullptr, 0, false},
            {1102, 1, L"transformationRelation", L"secondaryVoltage", nullptr, 0, nullptr, 0, false},
            {1103, 2, L"transformationRelation", L"primaryCurrent", nullptr, 0, nullptr, 0, false},
            {1105, 1, L"transformationRelation", L"secondaryCurrent", nullptr, 0, nullptr, 0, false},
        };
        const std::vector<PulseMeterSetupItem>& shared = sharedSetupItems();
        all.insert(all.end(), shared.begin(), shared.end());
        return all;
    }();
    return items;
}

bool XCDriverDeviceTOREL::readSetupExtras(XCDriverConnection* line, XmlNode* root,
                                          XCHttpTaskProgress* progress, int& k, int total) {
    XCModBusTransaction bits(40, 0);
    if (!readBitsWithRetry(bits, line, stationNumber, 10000, 96, 1, 3))
        return false;
    if (progress)
        progress->setPercentDone(++k * 100.0 / total);
    static const wchar_t* const inputs[3] = {L"300V", L"110V", L"500V"};
    const unsigned code = bits.getBitsValue(10009, 3);
    root->findNode(L"information")->setChildText(L"voltageInput", code < 3 ? inputs[code] : L"UNKNOWN");
    return true;
}

void XCDriverDeviceTOREL::addHeaderItems(std::vector<AnalyserHeaderItem>& items) {
    XCDriverDevicePulseMeter::addHeaderItems(items);
    items.push_back({0, 322, 3.0});
}

const AnalyserUnitEntry* XCDriverDeviceTOREL::unitEntries(size_t& count) const {
    count = sizeof(kTorelUnits) / sizeof(kTorelUnits[0]);
    return kTorelUnits;
}

const AnalyserHistoryTable* XCDriverDeviceTOREL::historyTable() const {
    static const AnalyserHistoryTable table = [] {
        // The counters wrap after 9,999,999: one that went down from
        // above 98 % of it rolled over.
        AnalyserHistoryTable t = {0, {}, {}, {}, 9999999.0};
        // AE, CE, IE, NAE, NCE, NIE with their readings at the start (from
        // 12) and the end (from 18) of the period.
        for (uint32_t c = 0; c < 6; ++c)
            t.counters.push_back(
                {c, XCDriverVarsDeviceTOREL::kCodeBegin + c, XCDriverVarsDeviceTOREL::kCodeEnd + c});
        return t;
    }();
    return &table;
}
