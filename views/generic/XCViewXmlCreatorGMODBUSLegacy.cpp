#include "views/generic/XCViewXmlCreatorGMODBUSLegacy.h"

#include <algorithm>
#include <cwchar>

#include "drivers/framework/XCDriver.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/ResolveTextXml.h"
#include "foundation/xml/XmlDocument.h"
#include "foundation/xml/XmlNode.h"
#include "model/tables/XCDriverVars.h"
#include "model/variables/XCVSUnits.h"
#include "model/variables/XCVSVariableModBus.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlBar.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

enum : int {
    GmodbusLegacy_kModbusKind = 2,
    GmodbusLegacy_kScadaBit = 4,
    GmodbusLegacy_kNumericCaption = 34206,
    GmodbusLegacy_kBinaryCaption = 34207,
    GmodbusLegacy_kNoVariables = 34246,
    GmodbusLegacy_kNoScadaVariables = 35519,
    GmodbusLegacy_kLimitFlags = 6,
};

// Captions: "MS Sans serif" 8, normal, left; values the same in bold, right.
void gmodbusLegacyCaptionFont(XCDriverControl& widget) {
    widget.setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Left,
                   XCDriverControlFont::Center, 0, XCDriverControlFont::MaskDefault);
}

void gmodbusLegacyValueFont(XCDriverControl& widget) {
    widget.setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Bold, XCDriverControlFont::Right,
                   XCDriverControlFont::Center, 0, XCDriverControlFont::MaskDefault);
}

// The record's caption: the description, and " (unit)" when it has a unit
// text.
void gmodbusLegacyCaption(XCDriverControl& widget, const XCViewXmlCreatorGMODBUSLegacy::Record& record,
                          bool withUnit) {
    widget.addTextFromXml(record.description.data());
    if (!withUnit)
        return;
    XCWString unit;
    formatUnitText(unit, record.info.unit, record.info.displayUnitsFactor);
    if (unit.isEmpty())
        return;
    widget.addText(L" (");
    widget.addText(unit.data());
    widget.addText(L")");
}

} // namespace

XCViewXmlCreatorGMODBUSLegacy::XCViewXmlCreatorGMODBUSLegacy(XCDriver* d, const XCDriverLayoutMetrics* m)
    : XCXmlCreatorView(d, m) {}

XCViewXmlCreatorGMODBUSLegacy::~XCViewXmlCreatorGMODBUSLegacy() = default;

int XCViewXmlCreatorGMODBUSLegacy::createXml(XmlDocument& document, const XCWString& type) {
    return createModelXml(document, type);
}

void XCViewXmlCreatorGMODBUSLegacy::collectScreenVariables(XCDriver* device, std::vector<ScreenVariable>& out,
                                                           bool& lackingScada) {
    lackingScada = false;
    if (device == nullptr)
        return;
    // The names first, under a use permit so that the table is not rebuilt
    // meanwhile; the information is then taken by handle.
    struct Name {
        XCWString name;
        bool numeric;
        Domain::GenericModbus::VariableModBusMetaData metadata;
    };
    std::vector<Name> names;
    if (device->acquireUse(static_cast<int>(XCDriver::kLockWaitMs))) {
        const XCDriverVars* table = device->getVariables();
        if (table != nullptr) {
            for (const auto& entry : *table) {
                const XCVSVariableModBus* modbus = dynamic_cast<const XCVSVariableModBus*>(entry.second);
                if (modbus == nullptr || modbus->getKind() != GmodbusLegacy_kModbusKind)
                    continue;
                if (!modbus->hasFlag(GmodbusLegacy_kScadaBit)) {
                    lackingScada = true;
                    continue;
                }
                names.push_back({XCWString(modbus->getName()), modbus->isNumeric(), modbus->getMetadata()});
            }
        }
        device->releaseUse();
    }
    for (const Name& name : names) {
        XCDriver::VariableHandle handle = 0;
        if (!device->getVariableHandle(name.name.data(), handle))
            continue;
        ScreenVariable variable;
        Record& record = variable.record;
        const bool found = device->getVariableInfoByHandle(handle, record.info);
        device->releaseVariableHandle(handle);
        if (!found || record.info.name == nullptr)
            continue;
        record.name = XCWString(record.info.name);
        record.description = XCString(record.info.description != nullptr ? record.info.description : "");
        record.info.name = nullptr;
        record.info.description = nullptr;
        // The id is written whole, however long the names are.
        record.id = device->getName();
        record.id += L".";
        record.id += record.name;
        resolveTextXml(record.description.data(), record.text);
        variable.numeric = name.numeric;
        variable.metadata = name.metadata;
        out.push_back(variable);
    }
}

void XCViewXmlCreatorGMODBUSLegacy::collectVariables(std::vector<Record>& numeric,
                                                     std::vector<Record>& binary, bool& lackingScada) {
    std::vector<ScreenVariable> variables;
    collectScreenVariables(device, variables, lackingScada);
    for (const ScreenVariable& variable : variables)
        (variable.numeric ? numeric : binary).push_back(variable.record);
}

void XCViewXmlCreatorGMODBUSLegacy::sortByText(std::vector<Record>& records) {
    // Each text is resolved once (at collection) and the order is stable,
    // so that equal texts keep their code order and the document repeats.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::wcscmp(a.text.data(), b.text.data()) < 0;
    });
}

void XCViewXmlCreatorGMODBUSLegacy::buildTextView(XmlNode* root) {
    XCDriverLayoutHorizontal* content = new XCDriverLayoutHorizontal(metrics);
    content->addGap(kSizeSymbol0);
    content->addOwnedLayout(buildTextVariablesLayout(), 100);
    content->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(newStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(content, 100);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal view(metrics);
    view.addGap(kSizeSymbol0);
    view.addOwnedLayout(column, 100);
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}

XCDriverLayout* XCViewXmlCreatorGMODBUSLegacy::buildTextVariablesLayout() {
    std::vector<Record> numeric, binary;
    bool lackingScada = false;
    collectVariables(numeric, binary, lackingScada);
    XCDriverLayout* numericPages = buildVariablesPages(numeric, true);
    XCDriverLayout* binaryPages = buildVariablesPages(binary, false);
    XCDriverLayoutHorizontal* middle = new XCDriverLayoutHorizontal(metrics);
    middle->addGap(kSizeSymbol0);
    if (numericPages != nullptr || binaryPages != nullptr) {
        const SheetLayout sheets[] = {
            {numericPages, L"GMODBUS-var_numeric.png", GmodbusLegacy_kNumericCaption},
            {binaryPages, L"GMODBUS-var_binary.png", GmodbusLegacy_kBinaryCaption},
        };
        middle->addControl(buildSheets(sheets, 2), 100, true);
    } else {
        middle->addControl(buildNoVariablesMessage(lackingScada), 100, true);
    }
    middle->addGap(kSizeSymbol0);
    XCDriverLayoutVertical* frame = new XCDriverLayoutVertical(metrics);
    frame->addGap(kSizeSymbol0);
    frame->addOwnedLayout(middle, 100);
    frame->addGap(kSizeSymbol0);
    return frame;
}

XCDriverLayout* XCViewXmlCreatorGMODBUSLegacy::buildVariablesPages(std::vector<Record>& records,
                                                                   bool numeric) {
    if (records.empty())
        return nullptr;
    sortByText(records);
    std::vector<XCDriverLayout*> rows = buildValueRows(records, numeric);
    std::vector<XCDriverLayout*> pages;
    std::vector<XCWString> titles;
    buildPageLayouts(records, rows, pages, titles);
    return buildPagesTab(pages, titles);
}

XCDriverLayout* XCViewXmlCreatorGMODBUSLegacy::buildValueRow(const Record& record, bool numeric) {
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    gmodbusLegacyCaptionFont(*caption);
    XCDriverControlValue* value = new XCDriverControlValue();
    gmodbusLegacyValueFont(*value);
    const SelectionTypeSet mask = XCSelectionOffer::typesOf(record.info.flags);
    if (numeric) {
        value->setVariableWithBase(record.id.data(), mask,
                                   record.info.unitsFactor - record.info.displayUnitsFactor,
                                   record.info.displayDecimals, 10);
        SVariableLimitData limits;
        limits.flags = GmodbusLegacy_kLimitFlags;
        limits.code = record.name;
        std::vector<XCDriverControl*> widgets{value};
        applyVariableLimits(widgets, limits, XCWString());
    } else {
        value->setVariableWithBase(record.id.data(), mask, 0, 0, 10);
    }
    gmodbusLegacyCaption(*caption, record, numeric);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(caption, 70, true);
    row->addGap(kSizeSymbol0);
    row->addControl(value, 30, true);
    row->addGap(kSizeSymbol0);
    return row;
}

std::vector<XCDriverLayout*> XCViewXmlCreatorGMODBUSLegacy::buildValueRows(const std::vector<Record>& records,
                                                                           bool numeric) {
    std::vector<XCDriverLayout*> rows;
    for (const Record& record : records)
        rows.push_back(buildValueRow(record, numeric));
    return rows;
}

XCDriverLayout* XCViewXmlCreatorGMODBUSLegacy::newFiller() {
    XCDriverLayoutHorizontal* filler = new XCDriverLayoutHorizontal(metrics);
    filler->addGap(100);
    return filler;
}

// slots rows by equal steps b = 100 / (slots + 1), the rest split above and
// below; rows past the end of the list become fillers.
XCDriverLayout* XCViewXmlCreatorGMODBUSLegacy::buildCenteredColumn(std::vector<XCDriverLayout*>& rows,
                                                                   size_t first, size_t count, size_t slots) {
    const int n = static_cast<int>(slots);
    const int step = 100 / (n + 1);
    const int rest = 100 - (n + 1) * step;
    const int top = rest / 2;
    const int bottom = rest - top;
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    if (top != 0)
        column->addGap(top);
    for (size_t k = 0; k < slots; ++k) {
        column->addGap(step);
        column->addOwnedLayout(k < count ? rows[first + k] : newFiller(), kSizeSymbol1);
    }
    column->addGap(step);
    if (bottom != 0)
        column->addGap(bottom);
    return column;
}

void XCViewXmlCreatorGMODBUSLegacy::buildPageLayouts(const std::vector<Record>& records,
                                                     std::vector<XCDriverLayout*>& rows,
                                                     std::vector<XCDriverLayout*>& pages,
                                                     std::vector<XCWString>& titles) {
    const size_t total = rows.size();
    for (size_t i = 0; i < total;) {
        const size_t e = std::min(i + static_cast<size_t>(kRowsPerPage), total);
        const size_t n = e - i;
        XCWString title(records[i].text);
        if (n > 1) {
            title += L" - ";
            title += records[e - 1].text;
        }
        XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(metrics);
        if (n <= static_cast<size_t>(kRowsPerColumn)) {
            page->addGap(25);
            page->addOwnedLayout(buildCenteredColumn(rows, i, n, n), 50);
            page->addGap(25);
        } else {
            const size_t a = (n + 1) / 2;
            page->addGap(kSizeSymbol0);
            page->addOwnedLayout(buildCenteredColumn(rows, i, a, a), 50);
            page->addGap(kSizeSymbol0);
            page->addOwnedLayout(buildCenteredColumn(rows, i + a, n - a, a), 50);
            page->addGap(kSizeSymbol0);
        }
        pages.push_back(page);
        titles.push_back(title);
        i = e;
    }
}

XCDriverLayout* XCViewXmlCreatorGMODBUSLegacy::buildPagesTab(std::vector<XCDriverLayout*>& pages,
                                                             const std::vector<XCWString>& titles) {
    XCDriverLayout* content = nullptr;
    if (pages.size() == 1) {
        content = pages.front();
    } else {
        XCDriverControlTab* tab = new XCDriverControlTab();
        for (size_t k = 0; k < pages.size(); ++k) {
            XCDriverControlTab::Sheet* sheet = tab->addSheet(pages[k], nullptr);
            tab->addSheetText(sheet, titles[k].data());
            sheet->font = XCDriverControlFont::viewFont(XCDriverControlFont::Bold, XCDriverControlFont::Right,
                                                        XCDriverControlFont::Center);
        }
        XCDriverLayoutHorizontal* around = new XCDriverLayoutHorizontal(metrics);
        around->addGap(kSizeSymbol0);
        around->addControl(tab, 100, true);
        around->addGap(kSizeSymbol0);
        content = around;
    }
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(content, 100);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* result = new XCDriverLayoutHorizontal(metrics);
    result->addGap(kSizeSymbol0);
    result->addOwnedLayout(column, 100);
    result->addGap(kSizeSymbol0);
    return result;
}

XCDriverControl* XCViewXmlCreatorGMODBUSLegacy::buildNoVariablesMessage(bool lackingScada) const {
    XCDriverControlCondition* message = new XCDriverControlCondition();
    const int id = lackingScada ? GmodbusLegacy_kNoScadaVariables : GmodbusLegacy_kNoVariables;
    XCDriverControl::XCText text(textId(id).data());
    XCDriverControl::XCText space(L" ");
    for (const XCDriverControl::XCText* shown : {&text, &text, &text, &space})
        message->addConditionTextFromText(message->getDefaultCondition(), *shown, L"Arial", 150.0,
                                          XCDriverControlFont::Bold, XCDriverControlFont::Center,
                                          XCDriverControlFont::Center, 200, XCDriverControlFont::MaskDefault);
    return message;
}

XCDriverControl* XCViewXmlCreatorGMODBUSLegacy::buildBarBox(const Record& record) {
    XCDriverControlBar* bar = new XCDriverControlBar();
    gmodbusLegacyValueFont(*bar);
    bar->addText(L"  ");
    bar->addVariable(record.id.data(), XCSelectionOffer::typesOf(record.info.flags),
                     record.info.unitsFactor - record.info.displayUnitsFactor, record.info.displayDecimals, 4,
                     XCDriverControlFont::Center);
    SVariableLimitData limits;
    limits.flags = GmodbusLegacy_kLimitFlags;
    limits.code = record.name;
    std::vector<XCDriverControl*> widgets{bar};
    applyVariableLimits(widgets, limits, XCWString());
    XCDriverLayoutVertical* inner = new XCDriverLayoutVertical(metrics);
    inner->addGap(50);
    inner->addControl(bar, kSizeSymbol7, true);
    inner->addGap(50);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->layout = inner;
    box->hide = false;
    gmodbusLegacyCaptionFont(*box);
    gmodbusLegacyCaption(*box, record, true);
    return box;
}

void XCViewXmlCreatorGMODBUSLegacy::buildAnalogView(XmlNode* root) {
    std::vector<Record> numeric, binary;
    bool lackingScada = false;
    collectVariables(numeric, binary, lackingScada);
    sortByText(numeric);
    sortByText(binary);
    XCDriverLayoutVertical view(metrics);
    view.addGap(kSizeSymbol0);
    view.addOwnedLayout(newStatusRow(), kSizeSymbol1);
    // Rows of up to three bar boxes, each twice the tall row height.
    const int boxRowHeight = 2 * threeAndHalfFontHeightMm();
    for (size_t i = 0; i < numeric.size(); i += 3) {
        std::vector<XCDriverControl*> boxes;
        for (size_t k = i; k < std::min(i + 3, numeric.size()); ++k)
            boxes.push_back(buildBarBox(numeric[k]));
        XCDriverLayout* row = buildRowOfUpToThree(boxes, false);
        if (row != nullptr) {
            view.addGap(kSizeSymbol0);
            view.addOwnedLayout(row, boxRowHeight);
        }
    }
    if (numeric.empty() && binary.empty()) {
        view.addControl(buildNoVariablesMessage(lackingScada), 100, true);
    } else if (!binary.empty()) {
        std::vector<XCDriverLayout*> rows = buildValueRows(binary, false);
        XCDriverLayoutHorizontal* content = new XCDriverLayoutHorizontal(metrics);
        content->addGap(kSizeSymbol0);
        size_t perColumn = rows.size();
        auto column = [&](size_t first, size_t count) {
            XCDriverLayoutVertical* c = new XCDriverLayoutVertical(metrics);
            c->addGap(50);
            for (size_t k = first; k < first + count; ++k) {
                c->addGap(kSizeSymbol0);
                c->addOwnedLayout(k < rows.size() ? rows[k] : newFiller(), kSizeSymbol1);
            }
            c->addGap(kSizeSymbol0);
            c->addGap(50);
            return c;
        };
        if (rows.size() <= static_cast<size_t>(kAnalogRowsPerColumn)) {
            content->addGap(25);
            content->addOwnedLayout(column(0, rows.size()), 50);
            content->addGap(25);
        } else {
            perColumn = (rows.size() + 1) / 2;
            content->addOwnedLayout(column(0, perColumn), 50);
            content->addGap(kSizeSymbol0);
            content->addOwnedLayout(column(perColumn, perColumn), 50);
        }
        content->addGap(kSizeSymbol0);
        XCDriverControlBox* box = new XCDriverControlBox();
        box->layout = content;
        box->hide = false;
        gmodbusLegacyCaptionFont(*box);
        box->addText(textId(GmodbusLegacy_kBinaryCaption).data());
        XCDriverLayoutHorizontal* around = new XCDriverLayoutHorizontal(metrics);
        around->addGap(kSizeSymbol0);
        around->addControl(box, 100, true);
        around->addGap(kSizeSymbol0);
        // (k + 1) rows of one font height and one standard gap each.
        const int gapMm =
            metrics ? metrics->pixelsToMillimetres(metrics->resolveGapSize(kSizeSymbol0).cx).cy : 0;
        const int height = static_cast<int>(perColumn + 1) * (fontHeightMm() + gapMm);
        view.addGap(kSizeSymbol0);
        view.addOwnedLayout(around, height);
    }
    view.addGap(kSizeSymbol0);
    view.writeXml(root);
}
