/*
 * Describes the DETI sensor purely as tables of measures, alarms and bars, which the constructor
 * hands as one model to the VULIN view that does the building.
 */
#include "views/filters/XCViewXmlCreatorDETI.h"

namespace {

const SensorViewModel::Measure kDetiMeasures[] = {
    {L"SIGNALI", 6},
    {L"BATTERYI", 6},
    {L"TI1", 6},
    {L"TI2", 6},
};

const wchar_t* const kDetiAlarms[] = {L"FAIL_SENSOR_T1", L"FAIL_SENSOR_T2", L"FAIL_SENSOR", L"BATTERY_LOW",
                                      L"DEVICE_STATE_PRESENCE"};

const SensorViewModel::Bar kDetiBars[] = {
    {SensorViewModel::SignalBar, 363, -1, 39410, nullptr, 4, 30},
    {SensorViewModel::BatteryBar, 364, -1, 39411, nullptr, 4, 30},
    {SensorViewModel::PlainBar, 237, 0, 32750, L" 1", 6, 20},
    {SensorViewModel::PlainBar, 237, 1, 32750, L" 2", 6, 20},
};

// The counts 4, 5 and 4 are written by hand, so adding or removing a table entry means changing
// its count here.
const SensorViewModel kDetiModel = {
    kDetiMeasures, 4, kDetiAlarms, 5, kDetiBars, 4, true,
};

} // namespace

XCViewXmlCreatorDETI::XCViewXmlCreatorDETI(XCDriver* deviceIn, const XCDriverLayoutMetrics* metricsIn)
    : XCViewXmlCreatorVULIN(deviceIn, metricsIn, kDetiModel) {}

XCViewXmlCreatorDETI::~XCViewXmlCreatorDETI() = default;
