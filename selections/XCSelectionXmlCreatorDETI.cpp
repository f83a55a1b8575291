/*
 * Describes the selection as a table of flat sheets, each a caption id with its list of variable
 * codes, and leaves the building and writing to a shared flat list. createXml hands that list the
 * request and the limit and then has it write the whole table, while each page builder passes it a
 * single entry picked by position.
 */
#include "selections/XCSelectionXmlCreatorDETI.h"

namespace {

const wchar_t* const DetiSelection_kMeasures[] = {
    L"SIGNALI", L"BATTERYI", L"TI1", L"TI2", L"SIGNAL_PERCENTAGE", L"BATTERY_PERCENTAGE",
};

const wchar_t* const DetiSelection_kAlarms[] = {
    L"FAIL_SENSOR", L"FAIL_SENSOR_T1", L"FAIL_SENSOR_T2", L"BATTERY_LOW", L"DEVICE_STATE_PRESENCE",
};

const wchar_t* const DetiSelection_kInputs[] = {L"DI1", L"DI2"};

const wchar_t* const DetiSelection_kCounters[] = {L"C1", L"C2"};

// Taking the array by reference lets N come from the initialiser, 5 for the alarms, so a code
// added to a list is counted without another edit. A plain pointer does not compile here.
template <size_t N> constexpr size_t detiCount(const wchar_t* const (&)[N]) {
    return N;
}

} // namespace

// The page builders pick entries 0 to 3 by number, so a sheet inserted before the end changes
// which page each of them builds.
const XCSelectionFlatSheet XCSelectionXmlCreatorDETI::kSheets[] = {
    {35495, DetiSelection_kMeasures, detiCount(DetiSelection_kMeasures)},
    {35700, DetiSelection_kAlarms, detiCount(DetiSelection_kAlarms)},
    {570, DetiSelection_kInputs, detiCount(DetiSelection_kInputs)},
    {487, DetiSelection_kCounters, detiCount(DetiSelection_kCounters)},
};
const size_t XCSelectionXmlCreatorDETI::kSheetCount = sizeof kSheets / sizeof kSheets[0];

XCSelectionXmlCreatorDETI::XCSelectionXmlCreatorDETI(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : list(driver, metrics) {}

XCSelectionXmlCreatorDETI::~XCSelectionXmlCreatorDETI() = default;

XCDriverLayout* XCSelectionXmlCreatorDETI::buildMeasuresPage() {
    return list.buildPage(kSheets[0]);
}

XCDriverLayout* XCSelectionXmlCreatorDETI::buildAlarmsPage() {
    return list.buildPage(kSheets[1]);
}

XCDriverLayout* XCSelectionXmlCreatorDETI::buildInputsPage() {
    return list.buildPage(kSheets[2]);
}

XCDriverLayout* XCSelectionXmlCreatorDETI::buildCountersPage() {
    return list.buildPage(kSheets[3]);
}

int XCSelectionXmlCreatorDETI::createXml(XmlDocument& document, const SelectionTypeSet& request,
                                         int selectionLimit) {
    // Goes first because write is given neither the request nor the limit.
    list.setRequest(request, selectionLimit);
    return list.write(document, kSheets, kSheetCount);
}
