#include "selections/XCSelectionXmlCreatorJANON.h"

#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRSLineModule.h"
#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionOffer.h"
#include "selections/XCSelectionXmlCreatorREDOX.h"
#include "selections/XCSelectionXmlCreatorRSLINEModuleFactory.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int {
    kJanonTariffs = 4,
    kJanonHarmonicSplit = 20,
    kJanonHarmonicOrders = 40,
    kJanonHarmonicRows = 20,
    kJanonCounters = 8,
    kJanonCounterKind = 60
};

// The maximum demand rows: present and maximum lines, the toggle holding
// the phases and the total.
const XCSelectionColumnStyle& janonDemandStyle() {
    static const XCSelectionColumnStyle style = [] {
        XCSelectionColumnStyle demand = XCSelectionAnalyserPages::kFullValueStyle;
        demand.togglePlaces = 15u;
        return demand;
    }();
    return style;
}

XCWString janonPrefix(XCDriver* line, XCDriverRSLineModule* module) {
    XCWString prefix;
    if (line != nullptr && !line->getName().isEmpty()) {
        prefix = line->getName();
        prefix += L".";
    }
    if (module != nullptr)
        prefix += module->getName();
    return prefix;
}

XCWString janonTariff(int tariff) {
    return tariff > 0 ? XCWString(L"T") + XCWString(std::to_wstring(tariff).c_str()) : XCWString();
}

} // namespace

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorJANON::kGeneralRows[] = {
    {0, 342, nullptr, AnalyserRowStandard},
    {1, 343, nullptr, AnalyserRowStandard},
    {3, 346, nullptr, AnalyserRowStandard},
    {4, 135, nullptr, AnalyserRowFrequency},
    {5, 24510, nullptr, AnalyserRowStandard},
    {8, 347, nullptr, AnalyserRowStandard},
    // The digital output as its numbered row: DO1 under III, captioned 573
    // with the number, for SCADA and EVENT requests.
    {55, 573, nullptr, AnalyserRowNumberedState, 1},
    {-1, 0, nullptr, -1},
};

const XCSelectionAnalyserRowDef XCSelectionXmlCreatorJANON::kPowerRows[] = {
    {9, 24535, L" (+)", AnalyserRowStandard},
    {11, 344, L" (+)", AnalyserRowStandard},
    {13, 345, L" (+)", AnalyserRowStandard},
    {15, 241, nullptr, AnalyserRowStandard},
    {17, 133, L" (+)", AnalyserRowStandard},
    {19, 32961, L" (+)", AnalyserRowStandard},
    {10, 24535, L" (-)", AnalyserRowStandard},
    {12, 344, L" (-)", AnalyserRowStandard},
    {14, 345, L" (-)", AnalyserRowStandard},
    {18, 133, L" (-)", AnalyserRowStandard},
    {20, 32961, L" (-)", AnalyserRowStandard},
    {143, 35053, nullptr, AnalyserRowStandard},
    {145, 35053, L" (+)", AnalyserRowStandard},
    {147, 35053, L" (-)", AnalyserRowStandard},
    {-1, 0, nullptr, -1},
};

const XCSelectionRowDef XCSelectionXmlCreatorJANON::kDemandRows[] = {
    {33, 33931, nullptr, -1}, {23, 33929, nullptr, -1}, {29, 39871, nullptr, -1}, {27, 39938, nullptr, -1},
    {25, 37404, nullptr, -1}, {31, 33930, nullptr, -1}, {-1, 0, nullptr, -1},
};

// The last row repeats the positive TIME: the time has no negative side.
const XCSelectionRowDef XCSelectionXmlCreatorJANON::kEnergyRows[] = {
    {34, 566, L" (+)", -1},   {44, 568, L" (+)", -1},    {38, 567, L" (+)", -1},    {287, 35517, L" (+)", -1},
    {50, 32235, L" (+)", -1}, {337, 38133, L" (+)", -1}, {137, 25010, L" (+)", -1}, {339, 666, L" (+)", -1},
    {35, 566, L" (-)", -1},   {45, 568, L" (-)", -1},    {39, 567, L" (-)", -1},    {288, 35517, L" (-)", -1},
    {51, 32235, L" (-)", -1}, {338, 38133, L" (-)", -1}, {340, 25010, L" (-)", -1}, {339, 666, L" (-)", -1},
    {-1, 0, nullptr, -1},
};

const XCSelectionRowDef XCSelectionXmlCreatorJANON::kQualityRows[] = {
    {380, 39800, nullptr, -1},
    {381, 39801, nullptr, -1},
    {382, 39802, nullptr, -1},
    {-1, 0, nullptr, -1},
};

XCSelectionXmlCreatorJANON::XCSelectionXmlCreatorJANON(XCDriver* device, const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorJANON(nullptr, dynamic_cast<XCDriverRSLineModule*>(device), metrics) {}

XCSelectionXmlCreatorJANON::XCSelectionXmlCreatorJANON(XCDriver* line, XCDriverRSLineModule* module,
                                                       const XCDriverLayoutMetrics* metrics)
    : XCSelectionXmlCreatorRSLINEModule(line, module, metrics), referencePrefix(janonPrefix(line, module)),
      pages(module, metrics) {
    pages.offer().setDeviceName(referencePrefix);
    pages.setValueRowStyle(XCSelectionAnalyserPages::kFullValueStyle);
    setFrame(true);
}

XCSelectionXmlCreatorJANON::~XCSelectionXmlCreatorJANON() = default;

XCSelectionXmlCreatorRSLINEModule* XCSelectionXmlCreatorJANON::create(XCDriver* line,
                                                                      XCDriverRSLineModule* module,
                                                                      const XCDriverLayoutMetrics* metrics) {
    return new XCSelectionXmlCreatorJANON(line, module, metrics);
}

void XCSelectionXmlCreatorJANON::setFrame(bool secondHeader) {
    // The lines stand near the top: 5 % above them, 95 % below.
    XCSelectionColumnFrame frame;
    frame.topShare = 5;
    frame.bottomShare = 95;
    frame.secondHeader = secondHeader;
    pages.form().setFrame(frame);
}

XCDriverLayout* XCSelectionXmlCreatorJANON::buildGeneralGroup() {
    return pages.buildGeneralPage(kGeneralRows, XCSelectionAnalyserPages::kFullValueStyle);
}

XCDriverLayout* XCSelectionXmlCreatorJANON::buildPowerGroup() {
    return pages.buildGeneralPage(kPowerRows, XCSelectionAnalyserPages::kFullValueStyle);
}

void XCSelectionXmlCreatorJANON::buildDemandRow(const SVariableData& record, int tariff) {
    const XCWString suffix = janonTariff(tariff);
    std::vector<XCWString> cells;
    XCWString base;
    for (int c = XCSelectionAnalyserPages::kColumnI; c <= XCSelectionAnalyserPages::kColumnMX; ++c) {
        buildVariableMnemonic(base, record.kind, c, -1, false, XCWString());
        for (int p = 1; p <= 4; ++p) {
            XCWString mnemonic = base;
            if (p < 4)
                mnemonic += std::to_wstring(p).c_str();
            mnemonic += suffix;
            XCWString reference;
            const bool offered = pages.outcomeOf(mnemonic, reference) == XCSelectionOffer::Selectable;
            cells.push_back(offered ? reference : XCWString());
        }
    }
    pages.form().setRowStyle(janonDemandStyle());
    pages.form().addRow(record.texts, cells);
}

XCDriverLayout* XCSelectionXmlCreatorJANON::buildDemandGroup() {
    return pages.buildTariffTab(kJanonTariffs, [this](int t) {
        pages.form().clear();
        SVariableData record;
        for (const XCSelectionRowDef* row = kDemandRows; row->kind >= 0; ++row) {
            record.refill(row->kind, 0, row->captionId, row->extraCaption);
            buildDemandRow(record, t);
        }
        return pages.buildTariffSheetPage();
    });
}

XCDriverLayout* XCSelectionXmlCreatorJANON::buildEnergyGroup() {
    return pages.buildEnergyTab(kEnergyRows, kJanonTariffs);
}

XCDriverLayout* XCSelectionXmlCreatorJANON::buildHarmonicsGroup(bool voltage) {
    return pages.buildHarmonicSplitSheet(voltage ? 57 : 56, kJanonHarmonicSplit, kJanonHarmonicOrders,
                                         kJanonHarmonicRows);
}

XCDriverLayout* XCSelectionXmlCreatorJANON::buildSpectrumGroup() {
    return pages.buildSpectrumPage(XCSelectionXmlCreatorREDOX::kSpectrumRows,
                                   XCSelectionXmlCreatorREDOX::kSpectrumRowCount);
}

XCDriverLayout* XCSelectionXmlCreatorJANON::buildQualityGroup() {
    return pages.buildEnergySheet(kQualityRows, 0);
}

void XCSelectionXmlCreatorJANON::buildCounterRow(int n) {
    XCWString mnemonic;
    XCWString reference;
    buildVariableMnemonic(mnemonic, kJanonCounterKind, -1, n, false, XCWString());
    if (pages.outcomeOf(mnemonic, reference) != XCSelectionOffer::Selectable)
        return;
    // The counter's own description captions its row.
    const char* description = pages.offer().info().description;
    XCDriverControlCheck caption;
    caption.addTextFromXml(description != nullptr ? description : "");
    SVariableData record;
    record.refill(kJanonCounterKind, 0, 0, nullptr);
    record.clearTexts();
    for (const XCDriverControl::XCText* text : caption.getTexts())
        record.texts.push_back(new XCDriverControl::XCText(*text));
    pages.buildTotalRow(record, n, -1, 1);
}

XCDriverLayout* XCSelectionXmlCreatorJANON::buildCounterGroup() {
    pages.form().clear();
    setFrame(false);
    for (int n = 1; n <= kJanonCounters; ++n)
        buildCounterRow(n);
    XCDriverLayout* page = pages.buildTariffSheetPage();
    setFrame(true);
    return page;
}

XCDriverLayoutHorizontal* XCSelectionXmlCreatorJANON::buildModuleSelection(const SelectionTypeSet& request) {
    mask = request;
    pages.setRequest(request);
    // The groups are built in this order; their sheets stand in the order
    // below (the spectrum before the quality events and the counters).
    XCDriverLayout* general = buildGeneralGroup();
    XCDriverLayout* power = buildPowerGroup();
    XCDriverLayout* demand = buildDemandGroup();
    XCDriverLayout* energy = buildEnergyGroup();
    XCDriverLayout* voltage = buildHarmonicsGroup(true);
    XCDriverLayout* current = buildHarmonicsGroup(false);
    XCDriverLayout* quality = buildQualityGroup();
    XCDriverLayout* counters = buildCounterGroup();
    XCDriverLayout* spectrum = buildSpectrumGroup();
    const XCSelectionSheet sheets[] = {
        {general, L"SYSTEM-var_general.png", 825},
        {power, L"SYSTEM-var_power.png", 24534},
        {demand, L"SYSTEM-var_maxdemand.png", 294},
        {energy, L"SYSTEM-var_energy.png", 181},
        {voltage, L"SYSTEM-var_armonic_voltage.png", 808},
        {current, L"SYSTEM-var_armonic_current.png", 809},
        {spectrum, L"SYSTEM-var_armonic.png", 562},
        {quality, L"", 33045},
        {counters, L"", 487},
    };
    XCDriverControlTab* tab = nullptr;
    for (const XCSelectionSheet& sheet : sheets) {
        if (sheet.page == nullptr)
            continue;
        if (tab == nullptr)
            tab = new XCDriverControlTab();
        XCSelectionDocument::addSheet(*tab, sheet.page, sheet.icon, sheet.captionId);
    }
    if (tab != nullptr)
        return frame(tab);
    // Nothing offered: the frame's gaps only.
    XCDriverLayoutVertical* vertical = new XCDriverLayoutVertical(metrics);
    vertical->addGap(kSizeSymbol0);
    vertical->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* layout = new XCDriverLayoutHorizontal(metrics);
    layout->addGap(kSizeSymbol0);
    layout->addOwnedLayout(vertical, 100);
    layout->addGap(kSizeSymbol0);
    return layout;
}

int XCSelectionXmlCreatorJANON::build(XmlDocument& document, const SelectionTypeSet& request) {
    XmlNode* root = pages.startDocument(document, request);
    XCDriverLayoutHorizontal* layout = buildModuleSelection(request);
    layout->writeXml(root);
    delete layout;
    return 1;
}

void registerSelectionsJANONModule() {
    subscribeModuleSelection(XCSelectionXmlCreatorJANON::kModuleCode, &XCSelectionXmlCreatorJANON::create);
}
