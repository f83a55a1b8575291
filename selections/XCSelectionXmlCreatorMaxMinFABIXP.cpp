/*
 * Writes a list of maximum and minimum rows from a fixed table. The list object opens the
 * document, builds one layout per table row, either from a literal code or from a magnitude, and
 * finally places them all together in table order.
 */
#include "selections/XCSelectionXmlCreatorMaxMinFABIXP.h"

#include <vector>

#include "selections/XCSelectionIndicatorList.h"

namespace {

// A row: a literal code (its MX and MN variables) or, without code, the
// magnitude's maximum and minimum; and its caption.
struct FabixPMaxMinRow {
    // When set, it decides the row and the magnitude is not read; those rows hold 0 there.
    const wchar_t* code;
    int magnitude;
    int captionId;
};

const FabixPMaxMinRow FabixPMaxMinSelection_kRows[] = {
    {L"DSP", 0, 35470},   {L"V", 0, 157},      {nullptr, 5, 160},    {nullptr, 9, 24535}, {nullptr, 143, 400},
    {nullptr, 15, 241},   {nullptr, 17, 133},  {L"TAN", 0, 39324},   {L"FS", 0, 39041},   {nullptr, 4, 135},
    {L"APAVG", 0, 39328}, {L"VAVG", 0, 39346}, {L"HZAVG", 0, 39349},
};

} // namespace

XCSelectionXmlCreatorMaxMinFABIXP::XCSelectionXmlCreatorMaxMinFABIXP(XCDriver* driver,
                                                                     const XCDriverLayoutMetrics* metrics)
    : driver(driver), metrics(metrics) {}

XCSelectionXmlCreatorMaxMinFABIXP::~XCSelectionXmlCreatorMaxMinFABIXP() = default;

int XCSelectionXmlCreatorMaxMinFABIXP::build(XmlDocument& document) {
    XCSelectionIndicatorMaxMinList list(driver, metrics);
    // If opening reports false, no rows are built, yet the result is still 1, so a caller cannot
    // tell the two outcomes apart.
    if (!list.open(document))
        return 1;
    std::vector<XCDriverLayout*> rows;
    for (const FabixPMaxMinRow& row : FabixPMaxMinSelection_kRows)
        rows.push_back(row.code != nullptr ? list.buildCodeMaxMinRow(row.code, row.captionId)
                                           : list.buildMaxMinRow(row.magnitude, row.captionId));
    list.writeCentredList(rows, 184, 185);
    return 1;
}
