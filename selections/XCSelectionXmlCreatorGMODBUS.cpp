#include "selections/XCSelectionXmlCreatorGMODBUS.h"

#include <algorithm>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/ResolveTextXml.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSVariableModBus.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int {
    GmodbusSelection_kNumericCaption = 34206,
    GmodbusSelection_kBinaryCaption = 34207,
    GmodbusSelection_kModbusKind = 2,
};

// A Modbus variable of the table: its name and whether it is numeric.
struct GmodbusSelectionVariable {
    XCWString name;
    bool numeric;
};

// The tab between gaps: vertical [G, horizontal [G, tab 100, G] 100, G].
XCDriverLayout* gmodbusSelectionFrame(XCDriverControlTab* tab, const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutHorizontal* middle = new XCDriverLayoutHorizontal(metrics);
    middle->addGap(kSizeSymbol0);
    middle->addControl(tab, 100, true);
    middle->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* frame = new XCDriverLayoutVertical(metrics);
    frame->addGap(kSizeSymbol0);
    frame->addOwnedLayout(middle, 100);
    frame->addGap(kSizeSymbol0);
    return frame;
}

} // namespace

XCSelectionXmlCreatorGMODBUS::XCSelectionXmlCreatorGMODBUS(XCDriver* d, const XCDriverLayoutMetrics* m)
    : driver(d), metrics(m), rowsPerPage(kDefaultRowsPerPage) {}

XCSelectionXmlCreatorGMODBUS::~XCSelectionXmlCreatorGMODBUS() = default;

int XCSelectionXmlCreatorGMODBUS::rowsForCount(int n) {
    if (n <= 0)
        return 0;
    int rows = n;
    for (int divisor = 2; rows > kDefaultRowsPerPage; ++divisor)
        rows = n / divisor;
    return rows;
}

XCDriverLayout* XCSelectionXmlCreatorGMODBUS::buildPages(const std::vector<Record>& records) {
    if (records.empty())
        return nullptr;
    const size_t perPage = static_cast<size_t>(std::max(rowsPerPage, 1));
    std::vector<std::pair<XCDriverLayout*, XCWString>> pages;
    for (size_t first = 0; first < records.size(); first += perPage) {
        const size_t end = std::min(first + perPage, records.size());
        XCDriverLayoutVertical* page = new XCDriverLayoutVertical(metrics);
        page->addGap(50);
        for (size_t i = first; i < end; ++i) {
            const Record& record = records[i];
            XCDriverControlCheck* label = XCSelectionChecks::multi();
            label->addVariable(record.reference.data());
            label->addTextFromXml(record.description.data());
            XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
            row->addGap(kSizeSymbol0);
            row->addControl(label, 80, true);
            row->addGap(kSizeSymbol0);
            row->addControl(XCSelectionChecks::cell(record.reference), 20, true);
            row->addGap(kSizeSymbol0);
            page->addGap(kSizeSymbol0);
            page->addOwnedLayout(row, kSizeSymbol4);
        }
        page->addGap(kSizeSymbol0);
        page->addGap(50);
        XCWString title(records[first].text);
        if (end - first > 1) {
            title += L" - ";
            title += records[end - 1].text;
        }
        pages.emplace_back(page, title);
    }
    if (pages.size() == 1)
        return pages.front().first;
    XCDriverControlTab* tab = new XCDriverControlTab();
    for (const auto& page : pages) {
        XCDriverControlTab::Sheet* sheet = tab->addSheet(page.first, L"");
        tab->addSheetText(sheet, page.second.data());
        sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                    XCDriverControlFont::Center);
    }
    return gmodbusSelectionFrame(tab, metrics);
}

XCDriverLayout* XCSelectionXmlCreatorGMODBUS::buildLayout() {
    // The names of the Modbus variables in code order, read under a use
    // permit so that the table is not rebuilt meanwhile.
    std::vector<GmodbusSelectionVariable> variables;
    if (driver->acquireUse(static_cast<int>(XCDriver::kLockWaitMs))) {
        const XCDriverVars* table = driver->getVariables();
        if (table != nullptr) {
            for (const auto& entry : *table) {
                const XCVSVariableModBus* modbus = dynamic_cast<const XCVSVariableModBus*>(entry.second);
                if (modbus != nullptr && modbus->getKind() == GmodbusSelection_kModbusKind)
                    variables.push_back({XCWString(modbus->getName()), modbus->isNumeric()});
            }
        }
        driver->releaseUse();
    }
    std::vector<Record> numeric;
    std::vector<Record> binary;
    for (const GmodbusSelectionVariable& variable : variables) {
        XCDriver::VariableHandle handle = 0;
        if (!driver->getVariableHandle(variable.name.data(), handle))
            continue;
        VariableInfo info;
        const bool found = driver->getVariableInfoByHandle(handle, info);
        driver->releaseVariableHandle(handle);
        if (!found || info.name == nullptr || !XCSelectionOffer::flagsMeet(info.flags, mask))
            continue;
        Record record;
        record.reference = driver->getName();
        record.reference += L".";
        record.reference += info.name;
        record.description = info.description != nullptr ? info.description : "";
        resolveTextXml(info.description, record.text);
        (variable.numeric ? numeric : binary).push_back(record);
    }
    // A stable order, so that equal texts keep their code order and the
    // document repeats from one request to the next.
    const auto byText = [](const Record& a, const Record& b) {
        return std::wcscmp(a.text.data(), b.text.data()) < 0;
    };
    std::stable_sort(numeric.begin(), numeric.end(), byText);
    std::stable_sort(binary.begin(), binary.end(), byText);
    rowsPerPage = std::max(rowsForCount(static_cast<int>(numeric.size())),
                           rowsForCount(static_cast<int>(binary.size())));
    if (rowsPerPage == 0)
        rowsPerPage = kDefaultRowsPerPage;
    XCDriverLayout* numericPages = buildPages(numeric);
    XCDriverLayout* binaryPages = buildPages(binary);
    if (numericPages == nullptr && binaryPages == nullptr)
        return nullptr;
    XCDriverControlTab* tab = new XCDriverControlTab();
    if (numericPages != nullptr)
        XCSelectionDocument::addSheet(*tab, numericPages, L"GMODBUS-var_numeric.png",
                                      GmodbusSelection_kNumericCaption);
    if (binaryPages != nullptr)
        XCSelectionDocument::addSheet(*tab, binaryPages, L"GMODBUS-var_binary.png",
                                      GmodbusSelection_kBinaryCaption);
    return gmodbusSelectionFrame(tab, metrics);
}

int XCSelectionXmlCreatorGMODBUS::build(XmlDocument& document, const SelectionTypeSet& request) {
    mask = request;
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCDriverLayout* content = buildLayout();
    XCDriverLayoutHorizontal layout(metrics);
    layout.addGap(kSizeSymbol0);
    if (content != nullptr) {
        layout.addOwnedLayout(content, 100);
    } else {
        XCDriverControlLabel* label = new XCDriverControlLabel();
        XCSelectionDocument::addTextId(label, kNothingTextId);
        label->setFont(L"Arial", 150.0, XCDriverControlFont::Bold, XCDriverControlFont::Center,
                       XCDriverControlFont::Center, 200, XCDriverControlFont::MaskDefault);
        layout.addControl(label, 100, true);
    }
    layout.addGap(kSizeSymbol0);
    layout.writeXml(root);
    return 1;
}
