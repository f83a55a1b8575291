/*
 * Derives phasor angles and a GSM line state from a device's variables, and builds the view
 * widgets that display them. attach checks the driver's type and keeps the pointer; write attaches
 * by itself, whereas the two widget builders return null until an attach has succeeded. The
 * widgets hold references of the form device name, dot, variable name, so the names in
 * buildPhasorGraph and buildGsmStatusCondition must match the ids that write puts out. A derived
 * class reuses all of this by passing another type test and a GSM switch to the protected
 * constructor.
 */
#include "selections/XCSupportVariablesGEPED.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "drivers/containers/XCDriverContainer.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverConnectionGSM.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/XCDriverVariable.h"
#include "drivers/quality_analysers/XCDriverDeviceGEPED.h"
#include "drivers/quality_analysers/XCDriverGSMDeviceGEPED.h"
#include "foundation/codec/XCGuid.h"
#include "foundation/text/TextEncoding.h"
#include "foundation/text/TextIds.h"
#include "foundation/xml/XmlEscape.h"
#include "model/values/XCValue.h"
#include "views/framework/XCDriverControlCondition.h"
#include "views/framework/XCDriverControlFasorGraph.h"
#include "views/framework/XCDriverControlFont.h"

namespace {

bool isGeped(const XCDriver* driver) {
    return dynamic_cast<const XCDriverDeviceGEPED*>(driver) != nullptr;
}

XCWString referenceOf(const XCDriver* driver, const wchar_t* name) {
    XCWString reference(driver->getName());
    reference += L".";
    reference += name;
    return reference;
}

// The value of the device's variable: false when the reference does not
// bind or holds no number.
bool readAngle(const XCDriver* driver, const wchar_t* mnemonic, double& value) {
    XCDriverVariable variable;
    variable.setReference(referenceOf(driver, mnemonic));
    if (!variable.bind())
        return false;
    XCValue read;
    if (!variable.getValue(read) || read.getType() != XCValue::TypeDouble || !std::isfinite(read.getDouble()))
        return false;
    value = read.getDouble();
    return true;
}

// Tests only that the variable exists, without reading it, so a diagram can be built before the
// device has delivered a value.
bool binds(const XCDriver* driver, const wchar_t* mnemonic) {
    XCDriverVariable variable;
    variable.setReference(referenceOf(driver, mnemonic));
    return variable.bind();
}

// The GSM line the device is reached through (directly or through its
// container); null when it is on another line or on none.
XCDriverConnectionGSM* gsmLineOf(XCDriver* device) {
    // Climbs one level, and a second one only if the first owner is a container. A missing owner
    // needs no separate test, as dynamic_cast of a null pointer yields null.
    XCDriver* owner = findOwningDriver(device);
    if (dynamic_cast<XCDriverContainer*>(owner) != nullptr)
        owner = findOwningDriver(owner);
    return dynamic_cast<XCDriverConnectionGSM*>(owner);
}

} // namespace

XCSupportVariablesGEPED::XCSupportVariablesGEPED() : XCSupportVariablesGEPED(&isGeped, true) {}

XCSupportVariablesGEPED::XCSupportVariablesGEPED(bool (*acceptsDriver)(const XCDriver*), bool withGsm)
    : driver(nullptr), accepts(acceptsDriver), gsm(withGsm) {}

XCSupportVariablesGEPED::~XCSupportVariablesGEPED() {}

// The null test comes first so that the accepts callback is not handed a null driver.
int XCSupportVariablesGEPED::attach(XCDriver* d) {
    if (d == nullptr || !accepts(d))
        return 0;
    driver = d;
    return 1;
}

// The separate code lets the lamp tell a connected line with a failing device from a working one:
// status OK with state 2 stays 2, another status with state 2 becomes 10000, and state 3 stays 3
// whatever the status.
int XCSupportVariablesGEPED::gsmStatusValue(int deviceStatus, int connectionState) {
    if (deviceStatus != XCDriver::STATUS_OK && connectionState == 2)
        return 10000;
    return connectionState;
}

int XCSupportVariablesGEPED::write(XCDriver* d, XCString& out) {
    if (!attach(d))
        return 0;
    XCString utf8, escaped;
    // The device name goes into XML ids, so it is converted to UTF-8 and escaped once here, before
    // the lambdas below use it.
    wideToUtf8(utf8, driver->getName());
    escapeXmlUtf8(escaped, utf8);
    const std::string device(escaped.data(), static_cast<size_t>(escaped.length()));
    std::string text;
    const auto element = [&](const char* name, const std::string& value) {
        text += "<variable><id>" + device + "." + name + "</id><text><textValue><value>" + value +
                "</value></textValue></text></variable>";
    };
    const auto angle = [&](const char* name, double value) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f", value);
        element(name, buffer);
    };
    bool written = false;
    double value = 0;
    // The measured angle is negated for the diagram: FDVI1 at 30 is written as FasDegVI1 "-30.00".
    if (readAngle(driver, L"FDVI1", value)) {
        angle("FasDegVI1", -value);
        written = true;
    }
    static const struct {
        const wchar_t* voltage;
        const wchar_t* current;
        const char* voltageName;
        const char* currentName;
    } phases[] = {{L"FDV12", L"FDVI2", "FasDegV12", "FasDegVI2"},
                  {L"FDV13", L"FDVI3", "FasDegV13", "FasDegVI3"}};
    // A current's angle is measured from its own phase voltage, so that voltage's angle is added
    // to refer it to L1: FDV12 120 and FDVI2 30 give FasDegV12 "-120.00" and FasDegVI2 "-150.00".
    // Without the voltage angle the current cannot be placed, and the phase is skipped whole;
    // without the current angle the voltage is still written.
    for (const auto& phase : phases) {
        double voltage = 0;
        if (!readAngle(driver, phase.voltage, voltage))
            continue;
        angle(phase.voltageName, -voltage);
        double current = 0;
        if (readAngle(driver, phase.current, current))
            angle(phase.currentName, -voltage - current);
        written = true;
    }
    // L1 is the zero reference of the other angles, so it is written only when there is an angle
    // to refer to it. The GSM element below does not depend on this flag.
    if (written)
        element("FasDegV11", "0.0");
    if (gsm && dynamic_cast<XCDriverGSMDeviceGEPED*>(driver) != nullptr) {
        XCDriverConnectionGSM* line = gsmLineOf(driver);
        if (line != nullptr)
            element("GSM_CONNECTION_STATUS",
                    std::to_string(gsmStatusValue(driver->getStatus(), line->getConnectionState())));
    }
    out = XCString(text.c_str());
    return 1;
}

// A selector outside 0 to 3 matches no phase and yields a graph with axes, legends and guide lines
// but no phasors.
XCDriverControlFasorGraph* XCSupportVariablesGEPED::buildPhasorGraph(int selector) {
    if (driver == nullptr)
        return nullptr;
    const bool voltages = binds(driver, L"FDV12");
    const bool currents = binds(driver, L"FDVI2");
    if (!voltages && !currents)
        return nullptr;
    XCDriverControlFasorGraph* graph = new XCDriverControlFasorGraph();
    graph->horizontalAlign = XCDriverControlFont::Center;
    graph->verticalAlign = XCDriverControlFont::Center;
    graph->hasXAxis = true;
    graph->hasYAxis = true;
    static const wchar_t* const legends[4] = {L"+ I", L"II -", L"III -", L"+ IV"};
    for (int q = 0; q < 4; ++q)
        graph->addLegend(q + 1, {XCWString(legends[q])});
    graph->addCircle(1, 0, 50.0);
    // Each scale gets a freshly generated GUID as its id, so the two scales of a graph, and those
    // of other graphs, do not share one.
    const auto newScale = [graph](double limit) {
        XCGuid guid;
        guid.generate();
        wchar_t id[256];
        guid.toTextW(id, 256);
        return graph->addScale(0, id, limit);
    };
    // The phasors below point to these scales, so both are created first. Currents and voltages
    // have separate ones because their magnitudes are unrelated.
    const XCDriverControlFasorGraph::SScale* currentScale = newScale(50.0);
    const XCDriverControlFasorGraph::SScale* voltageScale = newScale(100.0);
    // Arrowless lines at fixed angles, bound to no variable, so they stay in place whatever the
    // device measures.
    for (double degrees : {120.0, 240.0}) {
        XCDriverControlFasorGraph::XCFasor* fixed = graph->addFixedFasor(1, 0);
        fixed->hasArrow = false;
        fixed->moduleValue = 100.0;
        fixed->degreesValue = degrees;
    }
    // Entries come in voltage and current pairs ordered by phase, which the index arithmetic in
    // the loop relies on: entry 3 is I2, and 3 / 2 gives phase 1. Inserting or reordering a row
    // would break the phase selection.
    static const struct {
        int color;
        bool voltage;
        const wchar_t* module;
        const wchar_t* degrees;
        const wchar_t* legend;
    } phasors[6] = {
        {200, true, L"VI1", L"FasDegV11", L"V1"},      {8192125, false, L"AI1", L"FasDegVI1", L"I1"},
        {51200, true, L"VI2", L"FasDegV12", L"V2"},    {32125, false, L"AI2", L"FasDegVI2", L"I2"},
        {13107200, true, L"VI3", L"FasDegV13", L"V3"}, {8224000, false, L"AI3", L"FasDegVI3", L"I3"},
    };
    for (int i = 0; i < 6; ++i) {
        const int phase = i / 2;
        if (selector != 3 && selector != phase)
            continue;
        if (phasors[i].voltage ? !voltages : !currents)
            continue;
        XCDriverControlFasorGraph::XCFasor* phasor = graph->addFasor(1, phasors[i].color);
        phasor->hasArrow = true;
        phasor->scale = phasors[i].voltage ? voltageScale : currentScale;
        // The module is a variable of the device itself, while the degrees refer to a value that
        // write computes.
        phasor->moduleVariable = referenceOf(driver, phasors[i].module);
        phasor->degreesVariable = referenceOf(driver, phasors[i].degrees);
        phasor->label.push_back(XCWString(phasors[i].legend));
    }
    return graph;
}

XCDriverControlCondition* XCSupportVariablesGEPED::buildGsmStatusCondition() {
    if (driver == nullptr || !gsm)
        return nullptr;
    XCDriverControlCondition* widget = new XCDriverControlCondition();
    const XCWString reference = referenceOf(driver, L"GSM_CONNECTION_STATUS");
    // State 2 has no row, so a connected line whose device is OK matches none of these conditions.
    static const struct {
        double value;
        int textId;
        // The displays: 1 the text alone, 4 the text then framed by dots.
        int displays;
        bool darkLast;
    } rows[] = {{0.0, 34924, 4, false},
                {1.0, 35177, 4, false},
                {3.0, 35737, 1, false},
                {4.0, 35570, 1, false},
                {10000.0, 605, 4, true}};
    for (const auto& row : rows) {
        XCDriverControlCondition::SCondition* condition =
            widget->addCondition(reference.data(), row.value, row.value);
        XCWString text;
        makeStringIdW(row.textId, text);
        // Four displays give the text, ". text .", ".. text .." and ". text ." again, so the dots
        // grow and shrink as the cycle repeats. The 10000 row keeps its text without dots and
        // changes colour instead: 255 for the first two displays, 119 for the last two.
        for (int k = 0; k < row.displays; ++k) {
            std::vector<XCWString> strings;
            // The blinking frames of the waiting states: ".", "..", ".".
            const wchar_t* dots = (row.darkLast || k == 0) ? nullptr : (k == 2 ? L".." : L".");
            if (dots != nullptr)
                strings.push_back(XCWString(dots));
            strings.push_back(text);
            if (dots != nullptr)
                strings.push_back(XCWString(dots));
            const int color = row.darkLast && k >= 2 ? 119 : 255;
            widget->addConditionTextFromStrings(condition, strings, L"MS sans serif", 8.0,
                                                XCDriverControlFont::Bold, XCDriverControlFont::Center,
                                                XCDriverControlFont::Center, color, 60);
        }
    }
    return widget;
}
