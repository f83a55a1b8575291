/*
 * Supplies three sheets of variable codes to the flat creator base class, which receives the table
 * and its count in the constructor and does the rest. The sheet methods of the class only pick an
 * entry by its position.
 */
#include "selections/XCSelectionXmlCreatorFABIXH.h"

#include "selections/XCSelectionCheckGrid.h"

namespace {

const wchar_t* const FabixHSelection_kGeneral[] = {L"DSPI",  L"DSPMX",   L"DSPMN",
                                                   L"MERAW", L"CONTROL", L"TIME"};

const wchar_t* const FabixHSelection_kStatus[] = {L"ST1_0",  L"ST1_3",  L"ST1_6",  L"ST1_7",  L"ST1_9",
                                                  L"ST1_10", L"ST1_11", L"ST1_12", L"ST1_14", L"ST1_15"};

// Four states come first and then four LEDs, which suits the four columns this sheet asks for.
const wchar_t* const FabixHSelection_kAlarms[] = {L"ALARMSTATE1", L"ALARMSTATE2", L"ALARMSTATE3",
                                                  L"ALARMSTATE4", L"ALARMLED1",   L"ALARMLED2",
                                                  L"ALARMLED3",   L"ALARMLED4"};

template <size_t N> constexpr size_t fabixHCount(const wchar_t* const (&)[N]) {
    return N;
}

} // namespace

// The order is relied on twice: by the sheet methods, which use 0 to 2, and by
// XCSelectionXmlCreatorFABIXU, which copies entries 1 and 2 into its own table.
const XCSelectionFlatSheet XCSelectionXmlCreatorFABIXH::kSheets[] = {
    {825, FabixHSelection_kGeneral, fabixHCount(FabixHSelection_kGeneral)},
    {24557, FabixHSelection_kStatus, fabixHCount(FabixHSelection_kStatus),
     &XCSelectionCheckGrid::kThreeColumns},
    {303, FabixHSelection_kAlarms, fabixHCount(FabixHSelection_kAlarms), &XCSelectionCheckGrid::kFourColumns},
};
const size_t XCSelectionXmlCreatorFABIXH::kSheetCount = sizeof kSheets / sizeof kSheets[0];

XCSelectionXmlCreatorFABIXH::XCSelectionXmlCreatorFABIXH(XCDriver* driver,
                                                         const XCDriverLayoutMetrics* metrics)
    : XCSelectionFlatCreator(driver, metrics, kSheets, kSheetCount) {}
