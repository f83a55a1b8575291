/*
 * Builds a four-sheet selection in two ways: the general and energy sheets are put together here
 * row by row, while the status and alarm sheets go through the flat list. build stores the request
 * and limit in members and in that list before any sheet is built, because the sheet methods take
 * no arguments. The two hand-built sheets return null when the request leaves them without a
 * variable.
 */
#include "selections/XCSelectionXmlCreatorFABIXP.h"

#include "selections/XCSelectionCheckGrid.h"
#include "selections/XCSelectionChecks.h"
#include "selections/XCSelectionDocument.h"
#include "selections/XCSelectionIndicatorList.h"
#include "selections/XCSelectionOffer.h"
#include "views/framework/XCDriverControlCheck.h"
#include "views/framework/XCDriverLayoutHorizontal.h"
#include "views/framework/XCDriverLayoutMetrics.h"

namespace {

const wchar_t* const FabixPSelection_kStatus[] = {L"ST1_4", L"ST1_5",  L"ST1_6",  L"ST1_7",  L"ST1_8",
                                                  L"ST1_9", L"ST1_12", L"ST1_13", L"ST1_14", L"ST1_15"};

const wchar_t* const FabixPSelection_kAlarms[] = {L"ALARMSTATE1", L"ALARMSTATE2", L"ALARMSTATE3",
                                                  L"ALARMSTATE4"};

// A row of the general sheet: a literal code (its I, MX and MN variables)
// or, without code, the magnitude's present value, maximum and minimum;
// its caption; its place on the sheet (1 the first).
struct FabixPGeneralRow {
    // A code takes precedence: magnitude is read only when this is null, so rows with a code just
    // hold 0 there.
    const wchar_t* code;
    int magnitude;
    int captionId;
    int position;
};

// In build order, which is the order of the names in the header checks.
const FabixPGeneralRow FabixPSelection_kGeneralRows[] = {
    {L"DSP", 0, 35470, 1},   {L"V", 0, 157, 2},      {nullptr, 5, 160, 3},     {nullptr, 9, 24535, 8},
    {nullptr, 143, 400, 9},  {nullptr, 15, 241, 10}, {nullptr, 17, 133, 11},   {L"TAN", 0, 39324, 12},
    {L"FS", 0, 39041, 4},    {nullptr, 4, 135, 5},   {L"APAVG", 0, 39328, 13}, {L"VAVG", 0, 39346, 6},
    {L"HZAVG", 0, 39349, 7},
};
// Also sizes the sheet's slots, so the positions in the table must be the numbers 1 to 13, each
// used once. A repeated position would overwrite a row already built, and one above 13 would take
// the control output's slot or fall outside the vector.
const size_t kFabixPGeneralRowCount =
    sizeof FabixPSelection_kGeneralRows / sizeof FabixPSelection_kGeneralRows[0];

// The control output is a single variable, shown after the averages.
const int kFabixPControlCaption = 35992;

struct FabixPCounterRow {
    const wchar_t* code;
    int captionId;
};

const FabixPCounterRow FabixPSelection_kCounters[] = {
    {L"AE", 24500}, {L"NAE", 207}, {L"RE", 35509}, {L"NRE", 38326}, {L"AE_NAE", 39373}, {L"IE_CE", 39372},
};

const int kFabixPCountersCaption = 32171;

} // namespace

const XCSelectionFlatSheet XCSelectionXmlCreatorFABIXP::kStatusSheet = {
    24557, FabixPSelection_kStatus, sizeof FabixPSelection_kStatus / sizeof FabixPSelection_kStatus[0],
    &XCSelectionCheckGrid::kThreeColumns};
const XCSelectionFlatSheet XCSelectionXmlCreatorFABIXP::kAlarmSheet = {
    303, FabixPSelection_kAlarms, sizeof FabixPSelection_kAlarms / sizeof FabixPSelection_kAlarms[0],
    &XCSelectionCheckGrid::kFourColumns};

// Until build runs, the limit is that of a multiple choice, so a general sheet built on its own
// gets its header checks on that basis.
XCSelectionXmlCreatorFABIXP::XCSelectionXmlCreatorFABIXP(XCDriver* driver,
                                                         const XCDriverLayoutMetrics* metrics)
    : driver(driver), metrics(metrics), selectionLimit(XCSelectionFlatList::kMultipleChoice),
      list(driver, metrics) {}

XCSelectionXmlCreatorFABIXP::~XCSelectionXmlCreatorFABIXP() = default;

// Builds the rows in table order, which fixes the order of the names, but files each one under its
// position on the sheet. The header is made last, once the rows have told the indicator list which
// variables they offer.
XCDriverLayout* XCSelectionXmlCreatorFABIXP::buildGeneralSheet() {
    XCSelectionOffer offer(driver, mask);
    XCSelectionIndicatorList indicators(offer, metrics, XCSelectionIndicatorList::AnyColumn);
    // One slot more than the table has rows: 13 rows give 14 slots, the last one for the control
    // output.
    std::vector<XCDriverLayout*> shown(kFabixPGeneralRowCount + 1, nullptr);
    // Position 4 becomes index 3, so the FS row, built ninth, is shown fourth.
    for (const FabixPGeneralRow& row : FabixPSelection_kGeneralRows)
        shown[static_cast<size_t>(row.position - 1)] =
            row.code != nullptr ? indicators.buildCodeStatisticsRow(row.code, row.captionId)
                                : indicators.buildStatisticsRow(row.magnitude, row.captionId);
    shown.back() = indicators.buildSingleCodeRow(L"CONTROL", kFabixPControlCaption);
    if (indicators.empty())
        return nullptr;
    const int columnCaptions[XCSelectionIndicatorList::kColumns] = {32171, 184, 185};
    std::vector<XCDriverLayout*> rows;
    // A limit of 1 makes the second argument false, a limit of 50 makes it true.
    indicators.buildHeaderRows(columnCaptions, selectionLimit >= 2, false, rows);
    rows.insert(rows.end(), shown.begin(), shown.end());
    return XCSelectionIndicatorList::buildList(rows, metrics);
}

// Returns null and leaves names untouched when the variable is not offered, so names holds exactly
// the references of the rows that were built.
XCDriverLayout* XCSelectionXmlCreatorFABIXP::buildCodeRow(XCSelectionOffer& offer, int captionId,
                                                          const wchar_t* code,
                                                          std::vector<XCWString>& names) {
    const XCWString reference = offer.referenceOf(XCWString(code));
    // Tested before anything is allocated, so the early return leaves no half-built row behind.
    if (!offer.offers(reference))
        return nullptr;
    names.push_back(reference);
    XCDriverLayoutHorizontal* row = new XCDriverLayoutHorizontal(metrics);
    row->addGap(kSizeSymbol0);
    row->addControl(XCSelectionIndicatorList::labelCheck(captionId, {reference}), 50, true);
    row->addGap(kSizeSymbol0);
    row->addControl(XCSelectionChecks::cell(reference), 50, true);
    row->addGap(kSizeSymbol0);
    return row;
}

XCDriverLayout* XCSelectionXmlCreatorFABIXP::buildEnergyCountersSheet() {
    XCSelectionOffer offer(driver, mask);
    std::vector<XCWString> names;
    // Slot 0 is kept for the header, which can only be filled when all the names are known. A
    // counter that is not offered still adds an entry to rows, a null one.
    std::vector<XCDriverLayout*> rows(1, nullptr);
    for (const FabixPCounterRow& counter : FabixPSelection_kCounters)
        rows.push_back(buildCodeRow(offer, counter.captionId, counter.code, names));
    // rows always has entries by now, so names is what tells whether any counter was offered.
    if (names.empty())
        return nullptr;
    // The counters are few: their select-all check is there whatever the
    // client may pick.
    XCDriverControlCheck* all = XCSelectionChecks::headerTextId(kFabixPCountersCaption);
    XCSelectionChecks::addAll(all, names);
    // Repeats the gaps and widths of a counter row, with an empty 50 in place of the label, so
    // that the select-all check stands above the column of checks.
    XCDriverLayoutHorizontal* header = new XCDriverLayoutHorizontal(metrics);
    header->addGap(kSizeSymbol0);
    header->addGap(50);
    header->addGap(kSizeSymbol0);
    header->addControl(all, 50, true);
    header->addGap(kSizeSymbol0);
    rows.front() = header;
    return XCSelectionIndicatorList::buildList(rows, metrics);
}

XCDriverLayout* XCSelectionXmlCreatorFABIXP::buildStatusSheet() {
    return list.buildPage(kStatusSheet);
}

XCDriverLayout* XCSelectionXmlCreatorFABIXP::buildAlarmSheet() {
    return list.buildPage(kAlarmSheet);
}

// Derives the limit from the request; callers that already have one use the overload below.
int XCSelectionXmlCreatorFABIXP::build(XmlDocument& document, const SelectionTypeSet& request) {
    return build(document, request, XCSelectionFlatList::selectionLimitOf(request));
}

int XCSelectionXmlCreatorFABIXP::build(XmlDocument& document, const SelectionTypeSet& request,
                                       int selectionLimit) {
    // These three steps come before the sheets array, whose initialisers already run the sheet
    // methods: the first two sheets read the mask, the general one also the limit, and the last
    // two go through the list.
    mask = request;
    // The parameter hides the member, so without this-> the line would assign the parameter to
    // itself.
    this->selectionLimit = selectionLimit;
    list.setRequest(request, selectionLimit);
    XmlNode* root = XCSelectionDocument::createRoot(document, driver);
    // The images belong to every selection document, although no check of
    // these sheets shows them.
    XCSelectionDocument::writeCheckImages(root);
    // Braced initialisers run from left to right, so the sheets are built in the order written.
    // The captions 24557 and 303 repeat those of kStatusSheet and kAlarmSheet and need changing
    // together with them.
    const XCSelectionSheet sheets[] = {
        {buildGeneralSheet(), L"", 825},
        {buildEnergyCountersSheet(), L"", 181},
        {buildStatusSheet(), L"", 24557},
        {buildAlarmSheet(), L"", 303},
    };
    // The 4 must match the number of entries above.
    XCSelectionDocument::writeSheets(root, sheets, 4, metrics);
    return 1;
}
