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

const int kHarmonicSetWidths[3] = {34, 33, 33};
const int kHarmonicSetNeutralWidths[4] = {25, 25, 25, 25};

// The places of a page: the three phases, with the neutral four, without
// phases the prefix's one variable.
int harmonicSetPlaces(bool phases, bool neutral) {
    return !phases ? 1 : neutral ? 4 : 3;
}

int harmonicSetWidth(int place, bool phases, bool neutral) {
    return !phases ? 100 : neutral ? kHarmonicSetNeutralWidths[place] : kHarmonicSetWidths[place];
}

// The cells of one row: the three phases (and the neutral), or the
// prefix's one variable.
XCDriverLayoutHorizontal* harmonicSetCells(XCSelectionOffer& offer, const XCDriverLayoutMetrics* metrics,
                                           const XCSelectionHarmonicSetRow& def, bool phases, bool neutral,
                                           std::vector<XCWString>& rowReferences,
                                           std::vector<XCWString>* phaseLists) {
    XCDriverLayoutHorizontal* cells = new XCDriverLayoutHorizontal(metrics);
    const int places = harmonicSetPlaces(phases, neutral);
    for (int k = 1; k <= places; ++k) {
        if (k > 1)
            cells->addGap(kSizeSymbol0);
        XCWString mnemonic(def.prefix);
        if (k == 4)
            mnemonic += L"N";
        else if (phases)
            mnemonic += std::to_wstring(k).c_str();
        if (def.suffix != nullptr)
            mnemonic += def.suffix;
        const int width = harmonicSetWidth(k - 1, phases, neutral);
        const XCWString reference = offer.referenceOf(mnemonic);
        if (!(k == 4 && def.withoutNeutral) && offer.offers(reference)) {
            cells->addControl(XCSelectionChecks::cell(reference), width, true);
            rowReferences.push_back(reference);
            phaseLists[k - 1].push_back(reference);
        } else {
            cells->addGap(width);
        }
    }
    if (rowReferences.empty()) {
        delete cells;
        return nullptr;
    }
    return cells;
}

} // namespace

XCDriverLayout* XCSelectionHarmonicSetsPage::build(XCSelectionOffer& offer,
                                                   const XCDriverLayoutMetrics* metrics,
                                                   const XCSelectionHarmonicSetRow* defs, int rowCount,
                                                   bool phases, bool neutral) {
    std::vector<XCWString> phaseLists[4];
    std::vector<XCDriverLayoutHorizontal*> rows;
    for (int r = 0; r < rowCount; ++r) {
        const XCSelectionHarmonicSetRow& def = defs[r];
        std::vector<XCWString> rowReferences;
        XCDriverLayoutHorizontal* cells =
            harmonicSetCells(offer, metrics, def, phases, neutral, rowReferences, phaseLists);
        if (cells == nullptr)
            continue;
        XCDriverControlCheck* label = XCSelectionChecks::headerTextId(def.captionId);
        if (def.secondCaptionId != 0) {
            label->addText(def.joiner != nullptr ? def.joiner : L" - ");
            XCDriverControl::XCText* second = XCSelectionDocument::addTextId(label, def.secondCaptionId);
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
    if (phases) {
        headers = new XCDriverLayoutHorizontal(metrics);
        static const wchar_t* const captions[4] = {L"L1", L"L2", L"L3", L"N"};
        for (int p = 0; p < harmonicSetPlaces(phases, neutral); ++p) {
            XCDriverControlCheck* header = XCSelectionChecks::header(captions[p]);
            XCSelectionDocument::setFont(header, 8.0, XCDriverControlFont::Normal,
                                         XCDriverControlFont::Center, XCDriverControlFont::Center);
            XCSelectionChecks::addAll(header, phaseLists[p]);
            if (p > 0)
                headers->addGap(kSizeSymbol0);
            headers->addControl(header, harmonicSetWidth(p, phases, neutral), true);
        }
    }
    for (const std::vector<XCWString>& list : phaseLists)
        XCSelectionChecks::addAll(all, list);
    XCDriverLayoutHorizontal* first = new XCDriverLayoutHorizontal(metrics);
    first->addGap(50);
    first->addGap(kSizeSymbol0);
    first->addControl(all, 50, true);
    XCDriverLayoutVertical* column = new XCDriverLayoutVertical(metrics);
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
