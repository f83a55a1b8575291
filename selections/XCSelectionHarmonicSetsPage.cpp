/*
 * Builds a page of check boxes with a row per definition and a column per place, where a place is
 * a phase, the neutral, a tariff or a row's single variable. The two public methods only choose
 * the places and hand over to harmonicSetPage. While the cells are made, their references are
 * collected by row and by column; the row lists then fill the labels, and the column lists fill
 * the header checks and the select-all check. The rows must therefore be built before the checks
 * that stand above them.
 */
#include "selections/XCSelectionHarmonicSetsPage.h"

#include <string>
#include <vector>

#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// Entry k - 1 of a width array belongs to place k, and each array adds up to 100. With three
// places the first one takes the odd percent.
const int kHarmonicSetWidths[3] = {34, 33, 33};
const int kHarmonicSetNeutralWidths[4] = {25, 25, 25, 25};
const int kHarmonicSetSingleWidth[1] = {100};
const int kHarmonicSetTariffWidths[2] = {50, 50};
const wchar_t* const kHarmonicSetPhaseCaptions[4] = {L"L1", L"L2", L"L3", L"N"};
const wchar_t* const kHarmonicSetTariffCaptions[2] = {L"T1", L"T2"};

// The places of a page: their number, widths and header captions (none
// without phases), and what follows the prefix in a place's variable: the
// infix and the place's number, or, for the neutral's fourth place, "N".
struct HarmonicSetPlaces {
    int count;
    const int* widths;
    const wchar_t* const* captions;
    const wchar_t* infix;
    bool numbered;
    bool neutral;
};

// neutral counts only together with phases: without phases the result is one place with neither
// number nor captions, whatever neutral says. The three-phase page shares the caption array of the
// neutral page and reads only its first three entries.
HarmonicSetPlaces harmonicSetPlaces(bool phases, bool neutral) {
    if (!phases)
        return {1, kHarmonicSetSingleWidth, nullptr, L"", false, false};
    if (neutral)
        return {4, kHarmonicSetNeutralWidths, kHarmonicSetPhaseCaptions, L"", true, true};
    return {3, kHarmonicSetWidths, kHarmonicSetPhaseCaptions, L"", true, false};
}

// The cells of one row: the places' variables of the row's prefix.
XCDriverLayoutHorizontal* harmonicSetCells(XCSelectionOffer& offer, const XCDriverLayoutMetrics* metrics,
                                           const XCSelectionHarmonicSetRow& def,
                                           const HarmonicSetPlaces& places,
                                           std::vector<XCWString>& rowReferences,
                                           std::vector<XCWString>* phaseLists) {
    // rowReferences must come in empty, because its being empty at the end marks a row without
    // offered variables. phaseLists needs an element per place; the caller's four cover the
    // largest page.
    XCDriverLayoutHorizontal* cells = new XCDriverLayoutHorizontal(metrics);
    for (int k = 1; k <= places.count; ++k) {
        if (k > 1)
            cells->addGap(kSizeSymbol0);
        // With prefix ARMA and suffix MX, place 2 gives ARMA2MX and the neutral place ARMANMX. On
        // the tariff page the infix T stands before the number, so RCOST gives RCOSTT1 and
        // RCOSTT2. A single unnumbered place is just prefix and suffix.
        XCWString mnemonic(def.prefix);
        const bool neutralPlace = places.neutral && k == 4;
        if (neutralPlace) {
            mnemonic += L"N";
        } else if (places.numbered) {
            mnemonic += places.infix;
            mnemonic += std::to_wstring(k).c_str();
        }
        if (def.suffix != nullptr)
            mnemonic += def.suffix;
        const int width = places.widths[k - 1];
        const XCWString reference = offer.referenceOf(mnemonic);
        // withoutNeutral suppresses the neutral cell even if the offer would accept the variable.
        // A place left out becomes a gap of the same width, which keeps the cells after it under
        // their headers.
        if (!(neutralPlace && def.withoutNeutral) && offer.offers(reference)) {
            cells->addControl(XCSelectionChecks::cell(reference), width, true);
            rowReferences.push_back(reference);
            phaseLists[k - 1].push_back(reference);
        } else {
            cells->addGap(width);
        }
    }
    // cells holds nothing but gaps here, and phaseLists gained nothing from this row, since both
    // lists are filled together.
    if (rowReferences.empty()) {
        delete cells;
        return nullptr;
    }
    return cells;
}

// Declared ahead so that the public methods can call it. The unnamed namespace reopened below is
// the same one, so the definition there belongs to this declaration.
XCDriverLayout* harmonicSetPage(XCSelectionOffer& offer, const XCDriverLayoutMetrics* metrics,
                                const XCSelectionHarmonicSetRow* defs, int rowCount,
                                const HarmonicSetPlaces& places);

} // namespace

XCDriverLayout* XCSelectionHarmonicSetsPage::build(XCSelectionOffer& offer,
                                                   const XCDriverLayoutMetrics* metrics,
                                                   const XCSelectionHarmonicSetRow* defs, int rowCount,
                                                   bool phases, bool neutral) {
    return harmonicSetPage(offer, metrics, defs, rowCount, harmonicSetPlaces(phases, neutral));
}

XCDriverLayout* XCSelectionHarmonicSetsPage::buildTariffs(XCSelectionOffer& offer,
                                                          const XCDriverLayoutMetrics* metrics,
                                                          const XCSelectionHarmonicSetRow* defs,
                                                          int rowCount) {
    // The braced places are a temporary that lives until the call returns; harmonicSetPage only
    // reads them during the call.
    return harmonicSetPage(offer, metrics, defs, rowCount,
                           {2, kHarmonicSetTariffWidths, kHarmonicSetTariffCaptions, L"T", true, false});
}

namespace {

XCDriverLayout* harmonicSetPage(XCSelectionOffer& offer, const XCDriverLayoutMetrics* metrics,
                                const XCSelectionHarmonicSetRow* defs, int rowCount,
                                const HarmonicSetPlaces& places) {
    std::vector<XCWString> phaseLists[4];
    std::vector<XCDriverLayoutHorizontal*> rows;
    for (int r = 0; r < rowCount; ++r) {
        const XCSelectionHarmonicSetRow& def = defs[r];
        // Must be new for each row: harmonicSetCells takes a filled list as a sign that the row
        // has cells, and the label would otherwise select variables of earlier rows.
        std::vector<XCWString> rowReferences;
        XCDriverLayoutHorizontal* cells =
            harmonicSetCells(offer, metrics, def, places, rowReferences, phaseLists);
        if (cells == nullptr)
            continue;
        XCDriverControlCheck* label = XCSelectionChecks::headerTextId(def.captionId);
        if (def.secondCaptionId != 0) {
            label->addText(def.joiner != nullptr ? def.joiner : L" - ");
            XCDriverControl::XCText* second = XCSelectionDocument::addTextId(label, def.secondCaptionId);
            // The parameter goes to the second text, not to the first. As 0 means none, a
            // parameter of 0 cannot be given.
            if (def.secondParameter != 0 && second != nullptr)
                second->addIntegerParam(def.secondParameter);
        }
        XCSelectionChecks::addAll(label, rowReferences);
        XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
        row->addControl(label, 50, true);
        row->addGap(kSizeSymbol0);
        row->addOwnedLayout(cells, 50);
        rows.push_back(row);
    }
    if (rows.empty())
        return nullptr;
    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    XCDriverLayoutHorizontal* headers = nullptr;
    if (places.captions != nullptr) {
        headers = new XCDriverLayoutHorizontal(metrics);
        // A place that no row offers still gets its header, with no variables behind it, so the
        // headers keep the same widths as the cells.
        for (int p = 0; p < places.count; ++p) {
            XCDriverControlCheck* header = XCSelectionChecks::header(places.captions[p]);
            XCSelectionDocument::setFont(header, 8.0, XCDriverControlFont::Normal,
                                         XCDriverControlFont::Center, XCDriverControlFont::Center);
            XCSelectionChecks::addAll(header, phaseLists[p]);
            if (p > 0)
                headers->addGap(kSizeSymbol0);
            headers->addControl(header, places.widths[p], true);
        }
    }
    // Covers all four lists; those beyond the page's places are empty. The references go in column
    // by column, all of L1 before those of L2. Without captions, this is the only use of the
    // column lists.
    for (const std::vector<XCWString>& list : phaseLists)
        XCSelectionChecks::addAll(all, list);
    // Left half and gap repeat the label and gap of the rows, which puts the select-all check over
    // the cells and not over the labels.
    XCDriverLayoutHorizontal* first = new XCDriverLayoutHorizontal(metrics);
    first->addGap(50);
    first->addGap(kSizeSymbol0);
    first->addControl(all, 50, true);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
    // Equal gaps above and below the rows hold them in the middle of the page's height.
    column->addGap(50);
    column->addOwnedLayout(first, kSizeSymbol0);
    if (headers != nullptr) {
        XCDriverLayoutHorizontal* second = new XCDriverLayoutHorizontal(metrics);
        second->addGap(50);
        second->addGap(kSizeSymbol0);
        second->addOwnedLayout(headers, 50);
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(second, kSizeSymbol0);
    }
    for (XCDriverLayoutHorizontal* row : rows) {
        column->addGap(kSizeSymbol0);
        column->addOwnedLayout(row, kSizeSymbol0);
    }
    column->addGap(50);
    XCDriverLayoutHorizontal* page = new XCDriverLayoutHorizontal(metrics);
    page->addGap(10);
    page->addOwnedLayout(column, 80);
    page->addGap(10);
    return page;
}

} // namespace
