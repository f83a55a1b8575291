/*
 * Adapts the shared relay support variables to a single-channel relay and adds two values computed
 * from formulas over the device's variables. appendDeviceState writes both into the device-state
 * text, calling isDetected for the flag and buildCounterText for the reconnection total. The view
 * side ties a widget to the same ShowDetectedVar id through addDetectedCondition, so the id must
 * stay identical in both places.
 */
#include "selections/XCSupportVariablesFINID.h"

#include <cmath>

#include "drivers/relays/XCDriverDeviceFINID.h"
#include "formulas/XCEvaluator.h"
#include "views/framework/XCDriverControlValue.h"

namespace {

bool finidAccepts(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceFINID*>(driver) != nullptr;
}

const RelaySupportModel kFINIDSupportModel = {
    {L"FINID-status_grayed.png", L"FINID-status_on.png", L"FINID-status_on_alarm.png",
     L"FINID-status_off.png"},
    40,
    1,
    false,
    &finidAccepts,
    nullptr,
    nullptr,
};

} // namespace

XCSupportVariablesFINID::XCSupportVariablesFINID() : XCSupportVariablesRelay(kFINIDSupportModel) {}

XCSupportVariablesFINID::~XCSupportVariablesFINID() = default;

// Both halves must hold: ST 5 with AELD 0.03 gives 1, while ST 5 with AELD 0 or ST 1 with any AELD
// gives 0.
int XCSupportVariablesFINID::isDetected() {
    std::unique_ptr<XCEvaluator> evaluator;
    // Channel 0: the relay's own ST and AELD.
    return testExpression(evaluator, L"({ST}==2||{ST}==5||{ST}==3||{ST}==6||{ST}==12)&&{AELD}>0.0", -1) ? 1
                                                                                                        : 0;
}

// Returns 1 even when the widget or the driver is null and no condition was added.
int XCSupportVariablesFINID::addDetectedCondition(XCDriverControlValue* widget) {
    if (widget != nullptr && driver != nullptr) {
        XCWString id(driver->getName());
        id += L".ShowDetectedVar";
        widget->addCondition(id.data(), 1.0, 1.0);
    }
    return 1;
}

// RCTD 3 and RCTM 4 give 7. The 9.0e18 bound stays just below the long long limit of about
// 9.22e18, because casting a double beyond that limit is undefined.
bool XCSupportVariablesFINID::buildCounterText(std::string& out) {
    double total = 0.0;
    const int error = evaluateNumber(L"{RCTD}+{RCTM}", -1, total);
    if (error == kNotNumeric)
        return false;
    // A total no integer holds is no count the relay gives.
    if (error == 0 && std::fabs(total) >= 9.0e18)
        out = "<text><textStr>?</textStr></text>";
    else if (error == 0)
        out = "<text><textValue><value>" + std::to_string(static_cast<long long>(std::trunc(total))) +
              "</value></textValue></text>";
    else if (error == kNoValue)
        out = "<text><textStr>-</textStr></text>";
    else
        out = "<text><textStr>?</textStr></text>";
    return true;
}

void XCSupportVariablesFINID::appendDeviceState(std::string& text, const std::string& device) {
    appendStateVariable(text, device, "ShowDetectedVar", valueFragment(std::to_string(isDetected())));
    std::string counter;
    if (buildCounterText(counter))
        text += "<variable><id>" + device + ".ReconnectionTotalCounterVar</id>" + counter + "</variable>";
}
