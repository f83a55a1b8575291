/*
 * Builds indicator selections as rows of a label check and value checks, in a three-column form
 * and in a maximum and minimum form. Each row builder asks the offer for its variables, returns
 * null when the row has nothing to show, and otherwise records the accepted references by column.
 * The header rows take their variables from those records, so all value rows must be built before
 * buildHeaderRows or writeCentredList is called. The finished rows then go into one vertical list
 * that is written centred; the maximum and minimum form also needs open to have been called, as
 * that sets the node it writes to.
 */
#include "selections/XCSelectionIndicatorList.h"

#include "drivers/framework/XCDriver.h"
#include "model/tables/VariableMnemonics.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverControlFont.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"
#include "views/framework/XCDriverLayoutVertical.h"

namespace {

// kNoIndex is passed for a missing kind as well as for a missing index.
enum : int { kPresent = 0, kMaximum = 1, kMinimum = 2, kNoIndex = -1 };

XCWString mnemonicOf(int magnitude, int kind, int index) {
    XCWString out;
    return buildVariableMnemonic(out, static_cast<uint32_t>(magnitude), kind, index, false, XCWString());
}

// Appends without a separator: AE and MX give AEMX.
XCWString codeWith(const wchar_t* code, const wchar_t* suffix) {
    XCWString out(code);
    out += suffix;
    return out;
}

// A line of the list: a small gap, then each item followed by a small gap.
XCDriverLayoutHorizontal* newLine(const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    return row;
}

// A null check becomes a gap of the same size, so the cells after it keep their column.
void addCell(XCDriverLayoutHorizontal* row, XCDriverControlCheck* check, int size) {
    if (check != nullptr)
        row->addControl(check, size, true);
    else
        row->addGap(size);
    row->addGap(kSizeSymbol0);
}

// An empty reference gives null, which addCell turns into a gap; callers can pass missing values
// straight through.
XCDriverControlCheck* valueCheck(const XCWString& reference) {
    return reference.isEmpty() ? nullptr : XCSelectionChecks::cell(reference);
}

} // namespace

XCSelectionIndicatorList::XCSelectionIndicatorList(XCSelectionOffer& offer,
                                                   const XCDriverLayoutMetrics* metrics, Rule rule)
    : m_offer(offer), m_metrics(metrics), m_rule(rule) {}

// Stays true until a row builder has recorded a reference, so it tells nothing useful before the
// rows are built.
bool XCSelectionIndicatorList::empty() const {
    for (const std::vector<XCWString>& names : m_columns)
        if (!names.empty())
            return false;
    return true;
}

// An empty string is how the row builders learn that a variable is not offered; the other steps
// only test isEmpty.
XCWString XCSelectionIndicatorList::take(const XCWString& mnemonic) {
    const XCWString reference = m_offer.referenceOf(mnemonic);
    return m_offer.offers(reference) ? reference : XCWString();
}

// The value stands in the first column, so the row passes under both rules, and the other two
// columns stay as gaps.
XCDriverLayout* XCSelectionIndicatorList::buildSingleRow(int magnitude, int captionId) {
    const XCWString references[kColumns] = {take(mnemonicOf(magnitude, kNoIndex, 1)), XCWString(),
                                            XCWString()};
    return buildColumnsRow(captionId, references);
}

XCDriverLayout* XCSelectionIndicatorList::buildActiveEnergyRow(int captionId) {
    return buildSingleCodeRow(L"AE", captionId);
}

// The code is the whole mnemonic here; no suffix is added as in buildCodeStatisticsRow.
XCDriverLayout* XCSelectionIndicatorList::buildSingleCodeRow(const wchar_t* code, int captionId) {
    const XCWString references[kColumns] = {take(XCWString(code)), XCWString(), XCWString()};
    return buildColumnsRow(captionId, references);
}

// Columns are present value, maximum and a third kind that the caller chooses, so the third
// heading has to match what the rows pass here.
XCDriverLayout* XCSelectionIndicatorList::buildStatisticsRow(int magnitude, int captionId, int thirdKind) {
    XCWString references[kColumns];
    references[0] = take(mnemonicOf(magnitude, kPresent, kNoIndex));
    // A row that needs its present value does not look at the others
    // without it.
    if (m_rule == PresentFirst && references[0].isEmpty())
        return nullptr;
    references[1] = take(mnemonicOf(magnitude, kMaximum, kNoIndex));
    references[2] = take(mnemonicOf(magnitude, thirdKind, kNoIndex));
    return buildColumnsRow(captionId, references);
}

// Same order of columns as buildStatisticsRow, with the kinds spelled as suffixes: code AE asks
// for AEI, AEMX and AEMN.
XCDriverLayout* XCSelectionIndicatorList::buildCodeStatisticsRow(const wchar_t* code, int captionId) {
    XCWString references[kColumns];
    references[0] = take(codeWith(code, L"I"));
    if (m_rule == PresentFirst && references[0].isEmpty())
        return nullptr;
    references[1] = take(codeWith(code, L"MX"));
    references[2] = take(codeWith(code, L"MN"));
    return buildColumnsRow(captionId, references);
}

// Expects a reference per column, empty where there is none. Label and three columns take 25 each,
// 100 in all. With only the first and third given, the label selects two variables, the middle
// cell is a gap, and columns 0 and 2 each gain a reference.
XCDriverLayout* XCSelectionIndicatorList::buildColumnsRow(int captionId,
                                                          const XCWString references[kColumns]) {
    std::vector<XCWString> names;
    for (int c = 0; c < kColumns; ++c)
        if (!references[c].isEmpty())
            names.push_back(references[c]);
    // The present value is tested again because the single-value builders come here without a test
    // of their own. Nothing has been recorded or allocated yet, so a refused row leaves no trace
    // in the headers.
    if (names.empty() || (m_rule == PresentFirst && references[0].isEmpty()))
        return nullptr;
    XCDriverLayoutHorizontal* row = newLine(m_metrics);
    addCell(row, labelCheck(captionId, names), 25);
    for (int c = 0; c < kColumns; ++c) {
        addCell(row, valueCheck(references[c]), 25);
        if (!references[c].isEmpty())
            m_columns[c].push_back(references[c]);
    }
    if (m_rule == AnyColumn)
        row->addGap(kSizeSymbol0);
    return row;
}

// Needs the present value ME under either rule; PK and VL are optional and are not asked for
// without it.
XCDriverLayout* XCSelectionIndicatorList::buildMeasureRow(int captionId) {
    const XCWString present = take(XCWString(L"ME"));
    if (present.isEmpty())
        return nullptr;
    const XCWString peak = take(XCWString(L"PK"));
    const XCWString valley = take(XCWString(L"VL"));
    // names holds only what is offered, in display order, while m_columns keeps the fixed places.
    // With ME and VL but no PK, names has two entries and VL is still recorded in column 2, so the
    // right heading selects it.
    std::vector<XCWString> names = {present};
    m_columns[0].push_back(present);
    if (!peak.isEmpty()) {
        names.push_back(peak);
        m_columns[1].push_back(peak);
    }
    if (!valley.isEmpty()) {
        names.push_back(valley);
        m_columns[2].push_back(valley);
    }
    XCDriverLayoutHorizontal* row = newLine(m_metrics);
    addCell(row, labelCheck(captionId, names), 25);
    // The values always share the 75 beside the label: three at 25, two at 37 after an extra gap
    // of 1, or the present value alone at 75.
    switch (names.size()) {
    case 3:
        for (const XCWString& name : names)
            addCell(row, valueCheck(name), 25);
        break;
    case 2:
        row->addGap(1);
        addCell(row, valueCheck(names[0]), 37);
        addCell(row, valueCheck(names[1]), 37);
        break;
    default:
        addCell(row, valueCheck(present), 75);
        break;
    }
    return row;
}

// Adds nothing when no row has recorded a reference, so a list without values gets no headings
// either. The rows are appended to whatever the vector already holds.
void XCSelectionIndicatorList::buildHeaderRows(const int columnCaptionIds[kColumns], bool withSelectAll,
                                               bool keepEmptyColumns,
                                               std::vector<XCDriverLayout*>& rows) const {
    if (empty())
        return;
    if (withSelectAll) {
        XCDriverControlCheck* all = XCSelectionChecks::selectAll();
        for (const std::vector<XCWString>& names : m_columns)
            XCSelectionChecks::addAll(all, names);
        XCDriverLayoutHorizontal* row = newLine(m_metrics);
        addCell(row, nullptr, 25);
        addCell(row, all, 75);
        rows.push_back(row);
    }
    XCDriverLayoutHorizontal* row = newLine(m_metrics);
    addCell(row, nullptr, 25);
    for (int c = 0; c < kColumns; ++c) {
        XCDriverControlCheck* head = nullptr;
        // An empty column either keeps its heading, as a check without variables, or leaves a gap
        // of the same size; the headings after it do not move.
        if (keepEmptyColumns || !m_columns[c].empty()) {
            head = XCSelectionChecks::headerTextId(columnCaptionIds[c]);
            XCSelectionChecks::addAll(head, m_columns[c]);
        }
        addCell(row, head, 25);
    }
    rows.push_back(row);
}

// Shared by both list forms: one check that carries the caption and selects every variable of its
// row.
XCDriverControlCheck* XCSelectionIndicatorList::labelCheck(int captionId,
                                                           const std::vector<XCWString>& names) {
    XCDriverControlCheck* label = XCSelectionChecks::multi();
    XCSelectionDocument::setFont(label, 8.0, XCDriverControlFont::Normal, XCDriverControlFont::Center,
                                 XCDriverControlFont::Center);
    XCSelectionDocument::addTextId(label, captionId);
    XCSelectionChecks::addAll(label, names);
    return label;
}

// Null entries are skipped together with their gap, so callers can collect the results of the row
// builders without testing them. The other rows are handed over to the list and should not be
// added to a second one.
XCDriverLayout* XCSelectionIndicatorList::buildList(const std::vector<XCDriverLayout*>& rows,
                                                    const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutVertical* list = new XCDriverLayoutVertical(metrics);
    list->addGap(50);
    for (XCDriverLayout* row : rows) {
        if (row == nullptr)
            continue;
        list->addGap(kSizeSymbol0);
        list->addOwnedLayout(row, kSizeSymbol0);
    }
    list->addGap(50);
    return list;
}

// outer lives only for this call: it takes the list over, writes it and is gone on return, so the
// list must not be used afterwards. The gaps of 15 on both sides of 70 centre it.
void XCSelectionIndicatorList::writeCentred(XmlNode* root, XCDriverLayout* list,
                                            const XCDriverLayoutMetrics* metrics) {
    XCDriverLayoutHorizontal outer(metrics);
    outer.addGap(15);
    outer.addOwnedLayout(list, 70);
    outer.addGap(15);
    outer.writeXml(root);
}

XCSelectionIndicatorMaxMinList::XCSelectionIndicatorMaxMinList(XCDriver* driver,
                                                               const XCDriverLayoutMetrics* metrics)
    : m_driver(driver), m_offer(driver, SelectionTypeSet()), m_metrics(metrics), m_root(nullptr) {}

// The root is created before the status is looked at, so the document has one even when the result
// is false.
bool XCSelectionIndicatorMaxMinList::open(XmlDocument& document) {
    m_root = XCSelectionDocument::createRoot(document, m_driver);
    return m_driver->getStatus() != XCDriver::STATUS_NOINIT;
}

XCDriverLayout* XCSelectionIndicatorMaxMinList::buildMaxMinRow(int magnitude, int captionId) {
    return buildRow(captionId, mnemonicOf(magnitude, kMaximum, kNoIndex),
                    mnemonicOf(magnitude, kMinimum, kNoIndex));
}

// PK counts as a maximum and VL as a minimum, so they join those columns and the checks above
// them.
XCDriverLayout* XCSelectionIndicatorMaxMinList::buildPeakValleyRow(int captionId) {
    return buildRow(captionId, XCWString(L"PK"), XCWString(L"VL"));
}

XCDriverLayout* XCSelectionIndicatorMaxMinList::buildCodeMaxMinRow(const wchar_t* code, int captionId) {
    return buildRow(captionId, codeWith(code, L"MX"), codeWith(code, L"MN"));
}

// The test is binds, not offers as in the three-column list, and the offer was constructed with an
// empty request set.
XCDriverLayout* XCSelectionIndicatorMaxMinList::buildRow(int captionId, const XCWString& maximum,
                                                         const XCWString& minimum) {
    XCWString references[2] = {m_offer.referenceOf(maximum), m_offer.referenceOf(minimum)};
    std::vector<XCWString> names;
    // A refused reference is blanked in place, so entry 0 still means maximum and entry 1 minimum
    // when they are recorded below; names alone could not tell which one is left.
    for (XCWString& reference : references) {
        if (!m_offer.binds(reference))
            reference = XCWString();
        else
            names.push_back(reference);
    }
    if (names.empty())
        return nullptr;
    if (!references[0].isEmpty())
        m_maxima.push_back(references[0]);
    if (!references[1].isEmpty())
        m_minima.push_back(references[1]);
    XCDriverLayoutHorizontal* row = newLine(m_metrics);
    addCell(row, XCSelectionIndicatorList::labelCheck(captionId, names), 40);
    // The values fill the 60 beside the label: 30 each for two, 60 for one, with no gap left for
    // the missing one.
    const int width = names.size() == 2 ? 30 : 60;
    for (const XCWString& name : names)
        addCell(row, valueCheck(name), width);
    return row;
}

void XCSelectionIndicatorMaxMinList::buildHeaderRows(int maximumCaptionId, int minimumCaptionId,
                                                     std::vector<XCDriverLayout*>& rows) const {
    if (m_maxima.empty() && m_minima.empty())
        return;
    XCDriverControlCheck* all = XCSelectionChecks::selectAll();
    XCSelectionChecks::addAll(all, m_maxima);
    XCSelectionChecks::addAll(all, m_minima);
    XCDriverLayoutHorizontal* allRow = newLine(m_metrics);
    addCell(allRow, nullptr, 40);
    addCell(allRow, all, 60);
    rows.push_back(allRow);
    // Here the width depends on the whole list, not on one row: as soon as any row has a maximum
    // and any row a minimum, both headings are shown at 30.
    const int width = !m_maxima.empty() && !m_minima.empty() ? 30 : 60;
    XCDriverLayoutHorizontal* row = newLine(m_metrics);
    addCell(row, nullptr, 40);
    if (!m_maxima.empty()) {
        XCDriverControlCheck* head = XCSelectionChecks::headerTextId(maximumCaptionId);
        XCSelectionChecks::addAll(head, m_maxima);
        addCell(row, head, width);
    }
    if (!m_minima.empty()) {
        XCDriverControlCheck* head = XCSelectionChecks::headerTextId(minimumCaptionId);
        XCSelectionChecks::addAll(head, m_minima);
        addCell(row, head, width);
    }
    rows.push_back(row);
}

// Headings come first in the list although they can only be built last, hence the second vector.
// The rows pass to the written list, so the pointers left in the caller's vector must not be used
// again.
void XCSelectionIndicatorList::writeCentredList(XmlNode* root, const std::vector<XCDriverLayout*>& rows,
                                                const int columnCaptionIds[kColumns]) const {
    std::vector<XCDriverLayout*> all;
    buildHeaderRows(columnCaptionIds, true, true, all);
    all.insert(all.end(), rows.begin(), rows.end());
    writeCentred(root, buildList(all, m_metrics), m_metrics);
}

// Writes below the root that open stored, so open has to come first.
void XCSelectionIndicatorMaxMinList::writeCentredList(const std::vector<XCDriverLayout*>& rows,
                                                      int maximumCaptionId, int minimumCaptionId) const {
    std::vector<XCDriverLayout*> all;
    buildHeaderRows(maximumCaptionId, minimumCaptionId, all);
    all.insert(all.end(), rows.begin(), rows.end());
    XCSelectionIndicatorList::writeCentred(m_root, XCSelectionIndicatorList::buildList(all, m_metrics),
                                           m_metrics);
}
