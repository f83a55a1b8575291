/*
 * Gives the flat creator base class a general sheet of its own, followed by the status and alarm
 * sheets copied from another creator's table.
 */
#include "selections/XCSelectionXmlCreatorFABIXU.h"

#include "selections/XCSelectionCheckGrid.h"
#include "selections/XCSelectionXmlCreatorFABIXH.h"

namespace {

const wchar_t* const FabixUSelection_kGeneral[] = {L"DSPI",    L"DSPMX",     L"DSPMN", L"MERAW",
                                                   L"CONTROL", L"TIME",      L"ADC",   L"TEMPERATURE",
                                                   L"EMF",     L"RESISTANCE"};

template <size_t N> constexpr size_t fabixUCount(const wchar_t* const (&)[N]) {
    return N;
}

} // namespace

// Entries 1 and 2 are taken by position, so reordering the FABIXH table changes these sheets too.
// They keep the same positions here, which the status and alarm methods of this class rely on.
const XCSelectionFlatSheet XCSelectionXmlCreatorFABIXU::kSheets[] = {
    {825, FabixUSelection_kGeneral, fabixUCount(FabixUSelection_kGeneral)},
    // The status bits and alarms of the counter indicators.
    XCSelectionXmlCreatorFABIXH::kSheets[1],
    XCSelectionXmlCreatorFABIXH::kSheets[2],
};
const size_t XCSelectionXmlCreatorFABIXU::kSheetCount = sizeof kSheets / sizeof kSheets[0];

XCSelectionXmlCreatorFABIXU::XCSelectionXmlCreatorFABIXU(XCDriver* driver,
                                                         const XCDriverLayoutMetrics* metrics)
    : XCSelectionFlatCreator(driver, metrics, kSheets, kSheetCount) {}
