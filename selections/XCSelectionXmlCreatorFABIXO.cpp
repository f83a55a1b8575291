/*
 * Supplies four sheets of variable codes to the flat creator base class, which gets the table and
 * its count in the constructor. General values and commands are lists, status bits and alarms are
 * grids with different column layouts.
 */
#include "selections/XCSelectionXmlCreatorFABIXO.h"

#include "selections/XCSelectionCheckGrid.h"

namespace {

const wchar_t* const FabixOSelection_kGeneral[] = {L"DSPI",    L"DSPMX", L"DSPMN", L"AUX",
                                                   L"CONTROL", L"CNT1",  L"CNT2"};

// Twelve codes, enough for four full lines of three when all of them are shown.
const wchar_t* const FabixOSelection_kStatus[] = {L"ST1_0",  L"ST1_3",  L"ST1_5",  L"ST1_6",
                                                  L"ST1_7",  L"ST1_8",  L"ST1_9",  L"ST1_10",
                                                  L"ST1_11", L"ST1_12", L"ST1_14", L"ST1_15"};

const wchar_t* const FabixOSelection_kAlarms[] = {L"ALARMSTATE1", L"ALARMSTATE2", L"ALARMSTATE3",
                                                  L"ALARMLED1",   L"ALARMLED2",   L"ALARMLED3"};

const wchar_t* const FabixOSelection_kCommands[] = {L"RESET", L"STARTSTOP"};

// The commands are picked one at a time, a little further in.
enum : int { kFabixOCommandIndent = 40 };

template <size_t N> constexpr size_t fabixOCount(const wchar_t* const (&)[N]) {
    return N;
}

} // namespace

// The sheet methods use positions 0 to 3, so new sheets belong at the end. The commands entry
// spells out a null grid only to reach the two fields after it, the indent of 40 and the false
// that leaves out the select-all check.
const XCSelectionFlatSheet XCSelectionXmlCreatorFABIXO::kSheets[] = {
    {825, FabixOSelection_kGeneral, fabixOCount(FabixOSelection_kGeneral)},
    {24557, FabixOSelection_kStatus, fabixOCount(FabixOSelection_kStatus),
     &XCSelectionCheckGrid::kThreeColumnsOpen},
    {303, FabixOSelection_kAlarms, fabixOCount(FabixOSelection_kAlarms),
     &XCSelectionCheckGrid::kThreeColumns},
    {33882, FabixOSelection_kCommands, fabixOCount(FabixOSelection_kCommands), nullptr, kFabixOCommandIndent,
     false},
};
const size_t XCSelectionXmlCreatorFABIXO::kSheetCount = sizeof kSheets / sizeof kSheets[0];

XCSelectionXmlCreatorFABIXO::XCSelectionXmlCreatorFABIXO(XCDriver* driver,
                                                         const XCDriverLayoutMetrics* metrics)
    : XCSelectionFlatCreator(driver, metrics, kSheets, kSheetCount) {}
