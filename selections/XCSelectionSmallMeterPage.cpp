#include "selections/XCSelectionSmallMeterPage.h"

#include <memory>

#include "drivers/framework/XCDriver.h"
#include "foundation/xml/XmlDocument.h"
#include "model/tables/VariableMnemonics.h"
#include "model/variables/XCVSUnits.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "views/framework/XCDriverControlBox.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

const int kLineGap = kSizeSymbol0;
const int kFontGap = kSizeSymbol1;

void smallMeterCaptionFont(XCDriverControl* widget) {
    XCSelectionDocument::setFont(widget, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                 XCDriverControlFont::Center);
}

// [G, widget 100, G].
XCDriverLayoutHorizontal* smallMeterCentred(const XCDriverLayoutMetrics* metrics, XCDriverControl* widget) {
    XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
    line->addGap(kLineGap);
    line->addControl(widget, 100, true);
    line->addGap(kLineGap);
    return line;
}

} // namespace

XCSelectionSmallMeterPage::XCSelectionSmallMeterPage(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                                                     int columnCount, const Style& style)
    : m_metrics(metrics), m_rowHeight(XCSelectionDocument::rowHeight(metrics)), m_columnCount(columnCount),
      m_style(style), m_offer(driver, SelectionTypeSet()), rowLayouts(columnCount), columnNames(columnCount) {
}

XCSelectionSmallMeterPage::~XCSelectionSmallMeterPage() {
    deleteRows();
}

void XCSelectionSmallMeterPage::deleteRows() {
    for (auto& column : rowLayouts) {
        for (XCDriverLayout* cell : column)
            delete cell;
        column.clear();
    }
    for (XCDriverControlCheck* label : rowChecks)
        delete label;
    rowChecks.clear();
}

XCWString XCSelectionSmallMeterPage::offered(const XCWString& mnemonic) {
    const XCWString reference = m_offer.referenceOf(mnemonic);
    const bool ok = m_style.bindOnly ? m_offer.binds(reference) : m_offer.offers(reference);
    return ok ? reference : XCWString();
}

XCWString XCSelectionSmallMeterPage::offered(int32_t magnitude, int32_t kind, int32_t index, bool tariff) {
    XCWString mnemonic;
    buildVariableMnemonic(mnemonic, static_cast<uint32_t>(magnitude), kind, index, tariff, XCWString());
    return offered(mnemonic);
}

XCDriverControlCheck* XCSelectionSmallMeterPage::newLabel(const XCDriverControl::TextList& caption,
                                                          const std::vector<XCWString>& references) const {
    XCDriverControlCheck* label = XCSelectionChecks::multi();
    for (const XCDriverControl::XCText* text : caption)
        label->addTextCopy(*text);
    if (m_style.labelFont)
        smallMeterCaptionFont(label);
    XCSelectionChecks::addAll(label, references);
    return label;
}

XCDriverLayout* XCSelectionSmallMeterPage::newCell(const XCWString& reference) const {
    XCDriverControlCheck* box = XCSelectionChecks::cell(reference);
    if (!m_style.fixedCells)
        return smallMeterCentred(m_metrics, box);
    XCDriverLayoutHorizontal* cell = new XCDriverLayoutHorizontal(m_metrics);
    cell->addGap(50);
    cell->addControl(box, m_rowHeight, true);
    cell->addGap(50);
    return cell;
}

bool XCSelectionSmallMeterPage::addRow(const XCDriverControl::TextList& caption,
                                       const std::vector<XCWString>& references) {
    std::vector<XCWString> rowReferences;
    for (int c = 0; c < m_columnCount && c < static_cast<int>(references.size()); ++c)
        if (!references[c].isEmpty())
            rowReferences.push_back(references[c]);
    if (rowReferences.empty())
        return false;
    for (int c = 0; c < m_columnCount; ++c) {
        const bool has = c < static_cast<int>(references.size()) && !references[c].isEmpty();
        rowLayouts[c].push_back(has ? newCell(references[c]) : nullptr);
        if (has)
            columnNames[c].push_back(references[c]);
    }
    rowChecks.push_back(newLabel(caption, rowReferences));
    return true;
}

bool XCSelectionSmallMeterPage::columnHasCells(int column) const {
    for (const XCDriverLayout* cell : rowLayouts[column])
        if (cell != nullptr)
            return true;
    return false;
}

XCDriverLayoutVertical* XCSelectionSmallMeterPage::stackColumn(XCDriverControl* head, XCDriverLayout* headRow,
                                                               const std::vector<XCDriverControl*>& widgets,
                                                               const std::vector<XCDriverLayout*>& layouts) {
    const size_t rows = widgets.size() + layouts.size();
    XCDriverLayoutVertical* stack = new XCDriverLayoutVertical(m_metrics);
    const int a = static_cast<int>(rows) + 2;
    const int b = 100 / a;
    const int r = 100 - a * b;
    const int rowSize = m_style.stack == Framed ? kLineGap : m_rowHeight;
    switch (m_style.stack) {
    case Stacked:
        stack->addGap(kFontGap);
        break;
    case Spread:
        stack->addGap(b);
        break;
    case Fitted:
        break;
    case Framed:
        stack->addGap(50);
        stack->addGap(kLineGap);
        break;
    }
    if (head != nullptr)
        stack->addControl(head, rowSize, true);
    else if (headRow != nullptr)
        stack->addOwnedLayout(headRow, rowSize);
    else
        stack->addGap(m_rowHeight);
    if (m_style.stack == Stacked)
        stack->addGap(50);
    else if (m_style.stack == Spread)
        stack->addGap(b + r);
    for (size_t i = 0; i < rows; ++i) {
        if (m_style.stack == Stacked || m_style.stack == Fitted)
            stack->addGap(kFontGap);
        else if (m_style.stack == Framed)
            stack->addGap(kLineGap);
        XCDriverControl* widget = i < widgets.size() ? widgets[i] : nullptr;
        XCDriverLayout* layout = i < layouts.size() ? layouts[i] : nullptr;
        if (widget != nullptr)
            stack->addControl(widget, rowSize, true);
        else if (layout != nullptr)
            stack->addOwnedLayout(layout, rowSize);
        else
            stack->addGap(m_rowHeight);
        if (m_style.stack == Spread)
            stack->addGap(b);
    }
    switch (m_style.stack) {
    case Stacked:
        stack->addGap(kFontGap);
        stack->addGap(50);
        break;
    case Spread:
        break;
    case Fitted:
        stack->addGap(m_rowHeight);
        break;
    case Framed:
        stack->addGap(kLineGap);
        stack->addGap(50);
        break;
    }
    return stack;
}

XCDriverLayout* XCSelectionSmallMeterPage::placeColumn(XCDriverControlBox* box) const {
    XCDriverLayoutVertical* outer = new XCDriverLayoutVertical(m_metrics);
    outer->addGap(kLineGap);
    if (m_style.stack == Fitted) {
        outer->addGap(50);
        outer->addGap(kLineGap);
        outer->addControl(box, box->getLayoutSize().second, true);
        outer->addGap(kLineGap);
        outer->addGap(50);
    } else {
        outer->addControl(box, 100, true);
    }
    outer->addGap(kLineGap);
    return outer;
}

XCDriverLayout* XCSelectionSmallMeterPage::buildRowLabelColumn() {
    std::vector<XCDriverControl*> labels(rowChecks.begin(), rowChecks.end());
    rowChecks.clear();
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = true;
    box->addText(L"X");
    box->layout = stackColumn(nullptr, nullptr, labels, {});
    return placeColumn(box);
}

XCDriverLayout* XCSelectionSmallMeterPage::buildValueColumn(int column, XCDriverControlBox* box) {
    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    if (m_style.headFont)
        smallMeterCaptionFont(all);
    XCSelectionChecks::addAll(all, columnNames[column]);
    std::vector<XCDriverLayout*> cells;
    cells.swap(rowLayouts[column]);
    if (m_style.stack == Spread) {
        XCDriverLayoutHorizontal* inner = new XCDriverLayoutHorizontal(m_metrics);
        inner->addGap(kLineGap);
        inner->addOwnedLayout(stackColumn(all, nullptr, {}, cells), 100);
        inner->addGap(kLineGap);
        box->layout = inner;
    } else {
        box->layout = stackColumn(nullptr, smallMeterCentred(m_metrics, all), {}, cells);
    }
    return placeColumn(box);
}

XCDriverLayout* XCSelectionSmallMeterPage::buildValueColumn(int column, int captionId) {
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = false;
    XCSelectionDocument::addTextId(box, captionId);
    return buildValueColumn(column, box);
}

XCDriverLayout* XCSelectionSmallMeterPage::buildValueColumn(int column, const XCWString& caption) {
    XCDriverControlBox* box = new XCDriverControlBox();
    box->hide = false;
    box->addText(caption.data());
    return buildValueColumn(column, box);
}

XCDriverLayoutHorizontal*
XCSelectionSmallMeterPage::joinColumns(const XCDriverLayoutMetrics* metrics,
                                       std::initializer_list<std::pair<XCDriverLayout*, int>> columns,
                                       int lead, int trail) {
    XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
    line->addGap(kLineGap);
    if (lead > 0)
        line->addGap(lead);
    bool first = true;
    for (const auto& column : columns) {
        if (column.first == nullptr)
            continue;
        if (!first)
            line->addGap(kLineGap);
        line->addOwnedLayout(column.first, column.second);
        first = false;
    }
    if (trail > 0)
        line->addGap(trail);
    line->addGap(kLineGap);
    return line;
}

int XCSelectionSmallMeterPage::writePresentMaxMinDocument(XmlDocument& document, XCDriver* driver,
                                                          const XCDriverLayoutMetrics* metrics,
                                                          const SelectionTypeSet& request,
                                                          const XCSelectionSmallMeterRowDef* rows) {
    XCSelectionSmallMeterPage page(driver, metrics, 3, {Stacked, false, false, false, false});
    page.setRequest(request);
    XCSelectionRowRecord record;
    for (const XCSelectionSmallMeterRowDef* row = rows; row->kind >= 0; ++row) {
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        if (row->oneValue) {
            page.addRow(record.texts, {page.offered(row->kind, -1, -1)});
            continue;
        }
        // The present value, the maximum and the minimum, without phase.
        page.addRow(record.texts, {page.offered(row->kind, 0, 3), page.offered(row->kind, 1, 3),
                                   page.offered(row->kind, 2, 3)});
    }
    XCDriverLayout* content = nullptr;
    if (page.hasRows())
        content = joinColumns(metrics, {{page.buildRowLabelColumn(), 25},
                                        {page.buildValueColumn(0, 138), 25},
                                        {page.buildValueColumn(1, 184), 25},
                                        {page.buildValueColumn(2, 185), 25}});
    return writeDocument(document, driver, content, metrics);
}

int XCSelectionSmallMeterPage::writeDocument(XmlDocument& document, XCDriver* driver, XCDriverLayout* content,
                                             const XCDriverLayoutMetrics* metrics) {
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    XCSelectionDocument::writePageFrame(root, content, metrics);
    return 1;
}

int XCSelectionSmallMeterPage::writeMaxMinDocument(XmlDocument& document, XCDriver* driver,
                                                   const XCDriverLayoutMetrics* metrics,
                                                   const XCSelectionSmallMaxMinRowDef* rows, bool withUnit) {
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    if (driver->getStatus() == XCDriver::STATUS_NOINIT)
        return 1;
    XCSelectionDocument::writeCheckImages(root);
    XCSelectionSmallMeterPage page(driver, metrics, 2, {Fitted, false, true, true, true});
    XCSelectionRowRecord record;
    for (const XCSelectionSmallMaxMinRowDef* row = rows; row->kind >= 0; ++row) {
        record.refill(row->kind, 0, row->captionId, nullptr);
        const XCWString sides[2] = {page.offered(row->kind, 1, 3), page.offered(row->kind, 2, 3)};
        XCWString unit;
        for (const XCWString& side : sides) {
            if (!withUnit || !unit.isEmpty() || side.isEmpty() ||
                page.offer().test(side) == XCSelectionOffer::Missing)
                continue;
            const VariableInfo& info = page.offer().info();
            formatUnitText(unit, info.unit, info.displayUnitsFactor);
        }
        if (!unit.isEmpty()) {
            record.texts.push_back(new XCDriverControl::XCText(L" ("));
            record.texts.push_back(new XCDriverControl::XCText(unit.data()));
            record.texts.push_back(new XCDriverControl::XCText(L")"));
        }
        page.addRow(record.texts, {sides[0], sides[1]});
    }
    std::unique_ptr<XCDriverLayoutHorizontal> line(
        joinColumns(metrics, {{page.buildRowLabelColumn(), 60},
                              {page.buildValueColumn(0, 184), 20},
                              {page.buildValueColumn(1, 185), 20}}));
    line->writeXml(root);
    return 1;
}
