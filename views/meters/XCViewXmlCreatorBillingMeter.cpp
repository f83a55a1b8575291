#include "views/meters/XCViewXmlCreatorBillingMeter.h"

#include <string>

#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverVariable.h"
#include "foundation/text/LanguageTable.h"
#include "model/tables/VariableInfo.h"
#include "model/tables/VariableMnemonics.h"
#include "model/variables/XCVSUnits.h"
#include "selections/SelectionTypeSet.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlLabel.h"
#include "views/framework/XCDriverControlTab.h"
#include "views/framework/XCDriverControlValue.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const int kBillingMarkerPixels = 14;
const int kBillingCaptionWidth = 10;

void billingLabelFont(XCDriverControl& label, int align) {
    label.setFont(L"MS Sans serif", 8.0, XCDriverControlFont::Normal, align, XCDriverControlFont::Center, 0,
                  60);
}

} // namespace

XCViewXmlCreatorBillingMeter::XCViewXmlCreatorBillingMeter(XCDriver* d, const XCDriverLayoutMetrics* m,
                                                           const BillingModel& model)
    : XCViewXmlCreatorMeter(d, m, LookupEnabled), billing(model) {}

void XCViewXmlCreatorBillingMeter::writeMarkerImages(XmlNode* root) {
    struct Marker {
        const wchar_t* file;
        XCWString& id;
        int& width;
        int& height;
    } markers[] = {
        {billing.selectedImage, selectedImageId, selectedImageWidth, selectedImageHeight},
        {billing.greenImage, greenImageId, greenImageWidth, greenImageHeight},
    };
    for (Marker& marker : markers) {
        marker.id = writeDocumentImage(root, marker.file);
        marker.width = 0;
        marker.height = 0;
        if (marker.id.isEmpty() || metrics == nullptr)
            continue;
        marker.width = metrics->pixelsToMillimetres(kBillingMarkerPixels).cx;
        marker.height = metrics->pixelsToMillimetres(kBillingMarkerPixels).cy;
    }
}

void XCViewXmlCreatorBillingMeter::addContractSheets(std::vector<SheetLayout>& sheets) {
    for (int contract = 1; contract <= 3; ++contract)
        if (isContractShown(contract))
            sheets.push_back({buildContractPage(contract), billing.contractIcon, 32308, contract});
}

XCDriverLayout* XCViewXmlCreatorBillingMeter::buildTariffRow(int contract, int tariff) {
    int count = 0;
    const ContractColumn* columns = contractColumns(contract, count);
    XCDriverControlLabel* caption = new XCDriverControlLabel();
    if (tariff == 0)
        caption->addText(getLanguageString(32312).data());
    else
        caption->addText((L"T" + std::to_wstring(tariff)).c_str());
    billingLabelFont(*caption, XCDriverControlFont::Left);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    if (selectedImageWidth != 0) {
        if (tariff >= 1) {
            XCDriverControlCondition* marker = new XCDriverControlCondition();
            const XCWString present = variableId(XCWString((L"TC" + std::to_wstring(contract)).c_str()));
            marker->addConditionImage(marker->addCondition(present.data(), tariff, tariff),
                                      selectedImageId.data(), nullptr, XCDriverControlFont::Center,
                                      XCDriverControlFont::Center, true, true);
            row->addControl(marker, selectedImageWidth, true);
        } else {
            row->addGap(selectedImageWidth);
        }
        row->addGap(kSizeSymbol1);
    }
    row->addControl(caption, kBillingCaptionWidth, true);
    for (int k = 0; k < count; ++k) {
        row->addGap(kSizeSymbol0);
        XCWString mnemonic;
        const XCWString id =
            variableId(buildEnergyMnemonic(mnemonic, columns[k].magnitude, contract, tariff));
        XCDriverVariable variable;
        variable.setReference(id);
        VariableInfo info;
        if (!variable.bind() || !variable.getInfo(info)) {
            row->addGap(billing.columnWidth);
            continue;
        }
        // The registers are shown, not offered for selection.
        XCDriverControlValue* value = new XCDriverControlValue();
        value->setVariable(id.data(), SelectionTypeSet(), info.unitsFactor - info.displayUnitsFactor,
                           info.displayDecimals, false);
        setValueFont(*value);
        row->addControl(value, billing.columnWidth, true);
    }
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayout* XCViewXmlCreatorBillingMeter::buildQuadrantRow(int contract) {
    if (greenImageHeight == 0)
        return nullptr;
    int count = 0;
    const ContractColumn* columns = contractColumns(contract, count);
    const XCWString quadrant = variableId(XCWString(L"QUAD"));
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    if (selectedImageWidth != 0) {
        row->addGap(selectedImageWidth);
        row->addGap(kSizeSymbol1);
    }
    row->addGap(kBillingCaptionWidth);
    row->addGap(kSizeSymbol0);
    for (int k = 0; k < count; ++k) {
        XCDriverControlCondition* marker = new XCDriverControlCondition();
        for (int r = 0; r < columns[k].quadrantRangeCount; ++r)
            marker->addConditionImage(marker->addCondition(quadrant.data(), columns[k].quadrantRanges[r][0],
                                                           columns[k].quadrantRanges[r][1]),
                                      greenImageId.data(), nullptr, columns[k].markerAlign,
                                      XCDriverControlFont::Center, true, true);
        row->addControl(marker, billing.columnWidth, true);
        row->addGap(kSizeSymbol0);
    }
    return row;
}

XCDriverLayout* XCViewXmlCreatorBillingMeter::buildContractPage(int contract) {
    int count = 0;
    const ContractColumn* columns = contractColumns(contract, count);
    std::vector<XCDriverLayout*> rows;
    for (int tariff = 1; tariff <= billing.tariffs; ++tariff)
        rows.push_back(buildTariffRow(contract, tariff));
    XCDriverLayout* quadrants = buildQuadrantRow(contract);
    rows.push_back(buildTariffRow(contract, 0));
    const int n = static_cast<int>(rows.size()) - 1;
    const int step = n < 1 ? 100 : 100 / n;
    const int rest = 100 - n * step;
    const int top = rest / 2;
    const int bottom = rest - top;
    XCDriverLayoutVertical* table = new XCDriverLayoutVertical(metrics);
    table->addGap(kSizeSymbol0);
    if (quadrants != nullptr) {
        table->addOwnedLayout(quadrants, selectedImageHeight);
        table->addGap(kSizeSymbol0);
    }
    if (top != 0)
        table->addGap(top);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            table->addGap(step);
        table->addOwnedLayout(rows[i], kSizeSymbol1);
    }
    if (bottom != 0)
        table->addGap(bottom);
    table->addGap(kSizeSymbol0);
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = false;
    box->layout = table;

    XCDriverLayoutHorizontal* header = new XCDriverLayoutHorizontal(metrics);
    XCDriverLayoutHorizontal* units = new XCDriverLayoutHorizontal(metrics);
    for (XCDriverLayoutHorizontal* line : {header, units}) {
        line->addGap(kSizeSymbol0);
        line->addGap(kBillingCaptionWidth);
        line->addGap(kSizeSymbol0);
    }
    for (int k = 0; k < count; ++k) {
        XCDriverControlLabel* caption = new XCDriverControlLabel();
        caption->addText(textId(columns[k].captionId).data());
        if (columns[k].suffix != nullptr)
            caption->addText(columns[k].suffix);
        billingLabelFont(*caption, XCDriverControlFont::Right);
        header->addControl(caption, billing.columnWidth, true);
        header->addGap(kSizeSymbol0);
        XCWString mnemonic;
        XCDriverVariable source;
        source.setReference(
            variableId(buildVariableMnemonic(mnemonic, columns[k].magnitude, -1, 3, false, XCWString())));
        VariableInfo info;
        if (source.bind() && source.getInfo(info)) {
            XCWString unit;
            formatUnitText(unit, info.unit, info.displayUnitsFactor);
            XCDriverControlLabel* label = new XCDriverControlLabel();
            label->addText(L"(");
            label->addText(unit.data());
            label->addText(L")");
            billingLabelFont(*label, XCDriverControlFont::Right);
            units->addControl(label, billing.columnWidth, true);
        } else {
            units->addGap(billing.columnWidth);
        }
        units->addGap(kSizeSymbol0);
    }
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(header, kSizeSymbol1);
    column->addOwnedLayout(units, kSizeSymbol1);
    column->addGap(kSizeSymbol1);
    column->addControl(box, 100, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(column, 100);
    page->addGap(kSizeSymbol0);
    return page;
}

void XCViewXmlCreatorBillingMeter::rowCaption(const RowLayout& row, int index, SVariableData& group) {
    XCViewXmlCreatorMeter::rowCaption(row, index, group);
    switch (row.magnitude) {
    case 48:
        group.addCaptionText(L" 1Q");
        break;
    case 42:
        group.addCaptionText(L" 2Q");
        break;
    case 49:
        group.addCaptionText(L" 3Q");
        break;
    case 43:
        group.addCaptionText(L" 4Q");
        break;
    default:
        break;
    }
}

void XCViewXmlCreatorBillingMeter::buildTextBody(XmlNode* root) {
    std::vector<SheetLayout> sheets = {{buildInstantPage(0), L"SYSTEM-var_instant.png", 138}};
    addContractSheets(sheets);
    XCDriverControlTab* tab = buildSheets(sheets.data(), static_cast<int>(sheets.size()));
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(kSizeSymbol0);
    column->addOwnedLayout(buildStatusRow(), kSizeSymbol1);
    column->addGap(kSizeSymbol0);
    column->addControl(tab, 100, true);
    column->addGap(kSizeSymbol0);
    XCDriverLayoutHorizontal page(metrics);
    page.addGap(kSizeSymbol0);
    page.addOwnedLayout(column, 100);
    page.addGap(kSizeSymbol0);
    page.writeXml(root);
}

void XCViewXmlCreatorBillingMeter::writeAnalogBody(XmlNode* root,
                                                   std::initializer_list<XCDriverControl*> first,
                                                   std::initializer_list<XCDriverControl*> second,
                                                   std::initializer_list<XCDriverControl*> third,
                                                   XCDriverControl* energy, XCDriverControl* outputs) {
    std::vector<SheetLayout> sheets;
    addContractSheets(sheets);
    XCDriverControlTab* tab =
        sheets.empty() ? nullptr : buildSheets(sheets.data(), static_cast<int>(sheets.size()));
    std::vector<AnalogRow> rows;
    rows.push_back({buildRowOfPresent(first, false), 3, 0, 5});
    rows.push_back({buildRowOfPresent(second, false), 4, 0, 6});
    rows.push_back({buildRowOfPresent(third, false), 4, 0, 6});
    rows.push_back({buildPaddedBox(energy, kSizeSymbol0, 100, kSizeSymbol0), 0, 8, 10});
    XCDriverLayout* outputRow = buildPaddedBox(outputs, kSizeSymbol0, 100, kSizeSymbol0);
    if (outputRow == nullptr) {
        // The row keeps its height without outputs.
        outputRow = new XCDriverLayoutHorizontal(metrics);
        for (int i = 0; i < 3; ++i)
            outputRow->addGap(kSizeSymbol0);
    }
    rows.push_back({outputRow, 0, 3, 4});
    rows.push_back({buildPaddedBox(tab, kSizeSymbol0, 100, kSizeSymbol0), 0, 16, 20});
    writeAnalogRows(root, rows, nullptr);
}

void XCViewXmlCreatorBillingMeter::buildBody(XmlNode* root, bool analog) {
    writeMarkerImages(root);
    if (analog)
        buildAnalogBody(root);
    else
        buildTextBody(root);
}
