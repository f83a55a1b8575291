#include "selections/XCSelectionXmlCreatorVULIN.h"

namespace {

const wchar_t* const VulinSelection_kMeasures[] = {
    L"SIGNALI", L"BATTERYI",  L"LIGHT_RMSI",        L"TI",
    L"LIGHTI",  L"HUMIDITYI", L"SIGNAL_PERCENTAGE", L"BATTERY_PERCENTAGE",
};

const wchar_t* const VulinSelection_kAlarms[] = {
    L"ALARM_HIGH_TEMPERATURE", L"ALARM_LOW_TEMPERATURE", L"ALARM_HIGH_LIGHT", L"ALARM_LOW_LIGHT",
    L"ALARM_HIGH_HUMIDITY",    L"ALARM_LOW_HUMIDITY",    L"FAIL_SENSOR",      L"BATTERY_LOW",
    L"DEVICE_STATE_PRESENCE",
};

template <size_t N> constexpr size_t vulinCount(const wchar_t* const (&)[N]) {
    return N;
}

} // namespace

const XCSelectionFlatSheet XCSelectionXmlCreatorVULIN::kSheets[] = {
    {35495, VulinSelection_kMeasures, vulinCount(VulinSelection_kMeasures)},
    {35700, VulinSelection_kAlarms, vulinCount(VulinSelection_kAlarms)},
};
const size_t XCSelectionXmlCreatorVULIN::kSheetCount = sizeof kSheets / sizeof kSheets[0];

XCSelectionXmlCreatorVULIN::XCSelectionXmlCreatorVULIN(XCDriver* driver, const XCDriverLayoutMetrics* metrics)
    : list(driver, metrics) {}

XCSelectionXmlCreatorVULIN::~XCSelectionXmlCreatorVULIN() = default;

XCDriverLayout* XCSelectionXmlCreatorVULIN::buildMeasuresPage() {
    return list.buildPage(kSheets[0]);
}

XCDriverLayout* XCSelectionXmlCreatorVULIN::buildAlarmsPage() {
    return list.buildPage(kSheets[1]);
}

int XCSelectionXmlCreatorVULIN::createXml(XmlDocument& document, const SelectionTypeSet& request,
                                          int selectionLimit) {
    list.setRequest(request, selectionLimit);
    return list.write(document, kSheets, kSheetCount);
}
