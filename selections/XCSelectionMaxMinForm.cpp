/*
 * Builds the maximum/minimum selection in two forms, both driven by row tables that end at a
 * negative entry. createXml collects the references that bind while it makes the rows, then puts
 * header checks over them in one centred column. createColumnsXml instead fills the form held by
 * an XCSelectionAnalyserPages and lays it out as a label, a maximum and a minimum column. Its
 * three steps must run in order: settings, then rows, then the page that takes the rows over. Both
 * write the root first and stop there when the device has status STATUS_NOINIT.
 */
#include "selections/XCSelectionMaxMinForm.h"

#include <memory>
#include <string>
#include <vector>

#include "drivers/framework/XCDriver.h"
#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionAnalyserPages.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// [G, first 40, G, then a 30 and b 30 when both exist, or the one at 60, G].
XCDriverLayoutHorizontal* maxMinLine(const XCDriverLayoutMetrics* metrics, XCDriverControl* first,
                                     XCDriverControl* max, XCDriverControl* min) {
    // At least one of max and min must be given, since the single-check branch adds whichever is
    // not null without a further test. The widths sum to 100 either way, 40 + 30 + 30 or 40 + 60.
    XCDriverLayoutHorizontal* line = new XCDriverLayoutHorizontal(metrics);
    line->addGap(kSizeSymbol0);
    if (first != nullptr)
        line->addControl(first, 40, true);
    else
        line->addGap(40);
    line->addGap(kSizeSymbol0);
    if (max != nullptr && min != nullptr) {
        line->addControl(max, 30, true);
        line->addGap(kSizeSymbol0);
        line->addControl(min, 30, true);
    } else {
        line->addControl(max != nullptr ? max : min, 60, true);
    }
    line->addGap(kSizeSymbol0);
    return line;
}

} // namespace

XCDriverLayoutHorizontal* XCSelectionMaxMinForm::addMaxMinRow(XCSelectionOffer& offer,
                                                              const XCDriverLayoutMetrics* metrics,
                                                              const XCSelectionMaxMinRowDef& def,
                                                              std::vector<XCWString>& maxList,
                                                              std::vector<XCWString>& minList) {
    XCWString mnemonic;
    // The mnemonic string is only a buffer: the maximum's reference is stored before the same
    // buffer is refilled for the minimum.
    const XCWString maxRef = offer.referenceOf(
        buildVariableMnemonic(mnemonic, def.maxMagnitude, def.maxKind, -1, false, XCWString()));
    const XCWString minRef = offer.referenceOf(
        buildVariableMnemonic(mnemonic, def.minMagnitude, def.minKind, -1, false, XCWString()));
    const bool hasMax = offer.binds(maxRef);
    const bool hasMin = offer.binds(minRef);
    // Leaves before any control is made or any list touched, so a row without variables adds
    // nothing to the header checks either.
    if (!hasMax && !hasMin)
        return nullptr;
    XCDriverControlCheck* label = XCSelectionChecks::headerTextId(def.captionId);
    XCSelectionDocument::setFont(label, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                 XCDriverControlFont::Center);
    XCDriverControlCheck* max = nullptr;
    XCDriverControlCheck* min = nullptr;
    // Each reference that binds goes to three places: its own check, the column list for the
    // header, and the label, which thereby selects the whole row.
    if (hasMax) {
        max = XCSelectionChecks::cell(maxRef);
        maxList.push_back(maxRef);
        label->addVariable(maxRef.data());
    }
    if (hasMin) {
        min = XCSelectionChecks::cell(minRef);
        minList.push_back(minRef);
        label->addVariable(minRef.data());
    }
    return maxMinLine(metrics, label, max, min);
}

// createXml tests only the caption id for the end of the table, so the kinds of -1 in the first
// row do not end it.
const XCSelectionMaxMinRowDef XCSelectionMaxMinForm::kMeterRows[] = {
    {63, -1, 64, -1, 800}, {0, 1, 0, 2, 24560}, {5, 1, 5, 2, 160}, {9, 1, 9, 2, 24535}, {-1, -1, -1, -1, -1},
};

int XCSelectionMaxMinForm::createXml(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                                     XmlDocument& document, const XCSelectionMaxMinRowDef* rows) {
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    if (driver->getStatus() == XCDriver::STATUS_NOINIT)
        return 1;
    XCSelectionOffer offer(driver, SelectionTypeSet());
    std::vector<XCWString> maxList;
    std::vector<XCWString> minList;
    // The rows are built before the header that stands above them, because the header checks need
    // the complete name lists. Until then the lines are held here.
    std::vector<std::unique_ptr<XCDriverLayoutHorizontal>> lines;
    for (const XCSelectionMaxMinRowDef* def = rows; def->captionId >= 0; ++def) {
        XCDriverLayoutHorizontal* line = addMaxMinRow(offer, metrics, *def, maxList, minList);
        if (line != nullptr)
            lines.emplace_back(line);
    }
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    column->addGap(50);
    // Without any name the header is left out and the column consists of its two gaps of 50 %.
    if (!maxList.empty() || !minList.empty()) {
        XCDriverControlCheck* all = XCSelectionChecks::selectAll();
        XCDriverControlCheck* maxHeader = nullptr;
        XCDriverControlCheck* minHeader = nullptr;
        if (!maxList.empty()) {
            maxHeader = XCSelectionChecks::headerTextId(797);
            XCSelectionChecks::addAll(maxHeader, maxList);
            XCSelectionChecks::addAll(all, maxList);
        }
        if (!minList.empty()) {
            minHeader = XCSelectionChecks::headerTextId(798);
            XCSelectionChecks::addAll(minHeader, minList);
            XCSelectionChecks::addAll(all, minList);
        }
        // The gap of 40 matches the label width of the rows, so the select-all check stands over
        // the value checks.
        XCDriverLayoutHorizontal* headerA = new XCDriverLayoutHorizontal(metrics);
        headerA->addGap(kSizeSymbol0);
        headerA->addGap(40);
        headerA->addGap(kSizeSymbol0);
        headerA->addControl(all, 60, true);
        headerA->addGap(kSizeSymbol0);
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(headerA, kSizeSymbol0);
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(maxMinLine(metrics, nullptr, maxHeader, minHeader), kSizeSymbol0);
    }
    for (auto& line : lines) {
        column->addGap(kSizeSymbol0);
        // release hands the line to the column, which owns it from here on; keeping the pointer as
        // well would delete it twice.
        column->addOwnedLayout(line.release(), kSizeSymbol0);
    }
    column->addGap(50);
    XCDriverLayoutHorizontal outer(metrics);
    outer.addGap(15);
    outer.addOwnedLayout(column, 70);
    outer.addGap(15);
    outer.writeXml(root);
    return 1;
}

namespace {

// The harmonic order of the record over L1, L2, L3 and III, its maxima
// (ARM2A1MX ... ARM2AMX) and its minima. The minima join the row's toggle
// and label but not the minimum column's header checks.
void addMaxMinHarmonicRow(XCSelectionAnalyserPages& pages, const XCSelectionRowRecord& record) {
    std::vector<XCWString> cells;
    XCWString mnemonic;
    // The order fixes the cell positions: 0 to 3 are the maxima of L1, L2, L3 and III, 4 to 7 the
    // minima. A reference that does not bind still pushes an empty cell, so the later ones do not
    // shift.
    for (const wchar_t* kind : {L"MX", L"MN"}) {
        for (int phase = 0; phase < 4; ++phase) {
            buildHarmonicMnemonic(mnemonic, record.kind, record.order, phase, XCWString());
            mnemonic += kind;
            const XCWString reference = pages.offer().referenceOf(mnemonic);
            cells.push_back(pages.offer().binds(reference) ? reference : XCWString());
        }
    }
    XCSelectionColumnForm& form = pages.form();
    form.setRowStyle(XCSelectionAnalyserPages::kMaxMinStyle);
    // Fills up with empty cells to four for each value column of the form.
    cells.resize(static_cast<size_t>(XCSelectionAnalyserPages::kValueColumns) * 4);
    if (!form.addRow(record.texts, cells))
        return;
    // The row just added has put its minima at the end of column 1's lists, so dropping the last
    // entry takes out exactly this row's name. This has to follow addRow directly and skip empty
    // cells, or the name of an earlier row would be removed.
    for (int phase = 0; phase < 4; ++phase)
        if (!cells[4 + phase].isEmpty())
            form.references(1, phase).pop_back();
}

// The maximum/minimum columns with the row toggle on III (a total row).
const XCSelectionColumnStyle& maxMinTotalStyle() {
    // Built once and kept for the program's lifetime, so the returned reference stays valid. The
    // value 8 sets bit 3, the place of III when L1 counts as 0.
    static const XCSelectionColumnStyle style = [] {
        XCSelectionColumnStyle total = XCSelectionAnalyserPages::kMaxMinStyle;
        total.togglePlaces = 8u;
        return total;
    }();
    return style;
}

enum : int { kMaxMinTariffs = 9 };

// The row of the first tariff's maxima and minima; each cell of a
// variable also holds its further tariffs that bind, each once.
bool addMaxMinTariffRow(XCSelectionAnalyserPages& pages, const XCSelectionRowRecord& record) {
    XCSelectionOffer& offer = pages.offer();
    XCSelectionColumnForm& form = pages.form();
    form.setRowStyle(XCSelectionAnalyserPages::kMaxMinStyle);
    std::vector<XCWString> cells;
    XCWString mnemonic;
    // Four maxima (kind 1) come first, then four minima (kind 2), the same cell order as in the
    // harmonic row.
    for (int c = 0; c < 2; ++c)
        for (int p = 0; p < 4; ++p) {
            buildVariableMnemonic(mnemonic, record.kind, c + 1, p, false, XCWString());
            const XCWString first = offer.referenceOf(mnemonic, L"T1");
            // The first tariff decides the cell: when T1 does not bind the cell stays empty, and
            // tariffs 2 to 9 are not looked up even if one of them would bind.
            if (!offer.binds(first)) {
                cells.push_back(XCWString());
                continue;
            }
            std::vector<XCWString> further;
            for (int t = 2; t <= kMaxMinTariffs; ++t) {
                const XCWString tariff = offer.referenceOf(mnemonic, (L"T" + std::to_wstring(t)).c_str());
                if (offer.binds(tariff))
                    further.push_back(tariff);
            }
            // The further tariffs are registered under the T1 reference, the same string that
            // stands in the cell, before addRow receives the cells.
            form.setCellVariables(first, further);
            cells.push_back(first);
        }
    return form.addRow(record.texts, cells);
}

} // namespace

int XCSelectionMaxMinForm::createColumnsXml(XCDriver* driver, const XCDriverLayoutMetrics* metrics,
                                            XmlDocument& document, const XCSelectionMaxMinColumnsRow* rows,
                                            bool fitted) {
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    if (driver->getStatus() == XCDriver::STATUS_NOINIT)
        return 1;
    XCSelectionAnalyserPages pages(driver, metrics);
    // The settings come before the rows because the row builders work with the pages' style and
    // bind-only setting.
    startColumns(pages, root);
    pages.form().setFitted(fitted);
    addColumnsRows(pages, rows);
    XCDriverLayout* page = buildColumnsPage(pages);
    page->writeXml(root);
    // buildColumnsPage returns a layout owned by the caller, which is no longer needed once
    // written.
    delete page;
    return 1;
}

void XCSelectionMaxMinForm::startColumns(XCSelectionAnalyserPages& pages, XmlNode* root) {
    pages.setImages(XCSelectionDocument::writeCheckImages(root));
    pages.setBindOnly(true);
    pages.setValueRowStyle(XCSelectionAnalyserPages::kMaxMinStyle);
}

void XCSelectionMaxMinForm::addColumnsRows(XCSelectionAnalyserPages& pages,
                                           const XCSelectionMaxMinColumnsRow* rows) {
    // One record serves the whole table; each branch refills it before handing it on.
    XCSelectionRowRecord record;
    for (const XCSelectionMaxMinColumnsRow* row = rows; row->kind >= 0; ++row) {
        // Tested before the kind, so a row of kind 52 in this form keeps the caption of its table
        // entry. The total and tariff forms are looked at only after kind 52 and the harmonics,
        // and have no effect on those kinds.
        if (row->form == MaxMinRowNumbered) {
            record.refill(row->kind, 0, row->captionId, row->extraCaption);
            pages.buildTotalRow(record, row->input, 1, 2);
            continue;
        }
        if (row->kind == 52) {
            // The input's own caption replaces the table's.
            record.refill(row->kind, 0, 565, nullptr);
            record.texts.back()->addIntegerParam(row->input);
            pages.buildTotalRow(record, row->input, 1, 2);
            continue;
        }
        if (row->kind == kMaxMinCurrentHarmonics || row->kind == kMaxMinVoltageHarmonics) {
            // The order as the caption's parameter when the entry has a
            // second text, which itself is not shown.
            record.refill(row->kind, row->input, row->captionId, nullptr);
            if (row->extraCaption != nullptr)
                record.texts.back()->addIntegerParam(row->input);
            addMaxMinHarmonicRow(pages, record);
            continue;
        }
        record.refill(row->kind, 0, row->captionId, row->extraCaption);
        if (row->form == MaxMinRowTotal) {
            // The total style applies to this row alone. Without setting the usual style again,
            // the following rows would also have their toggle on III only.
            pages.setValueRowStyle(maxMinTotalStyle());
            pages.buildTotalRow(record, 3, 1, 2);
            pages.setValueRowStyle(XCSelectionAnalyserPages::kMaxMinStyle);
        } else if (row->form == MaxMinRowTariff) {
            addMaxMinTariffRow(pages, record);
        } else if (row->kind == 4) {
            pages.buildFrequencyRow(record, 1, 2);
        } else {
            pages.buildStandardRow(record, 1, 2);
        }
    }
}

XCDriverLayout* XCSelectionMaxMinForm::buildColumnsPage(XCSelectionAnalyserPages& pages) {
    XCSelectionColumnForm& form = pages.form();
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(pages.metrics());
    page->addGap(kSizeSymbol0);
    page->addOwnedLayout(form.buildLabelColumn(), 34);
    // The form counts its columns from 0, the maximum first, while the captions used here start at
    // index 1. Together with the label the widths give 34 + 33 + 33 = 100.
    for (int c = 0; c < 2; ++c) {
        page->addGap(kSizeSymbol0);
        page->addOwnedLayout(form.buildReferenceColumn(c, XCSelectionAnalyserPages::kValueCaptions[c + 1],
                                                       XCSelectionAnalyserPages::kMaxMinStyle),
                             33);
    }
    page->addGap(kSizeSymbol0);
    return page;
}
