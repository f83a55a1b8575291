/*
 * Derives the LIJIS relay's two display variables from the relay's own unnumbered variables, using
 * the base class to read values, test expressions and build the XML. The base's attach must accept
 * the driver first; its writeDeviceState then calls appendDeviceState here, which computes the
 * values. The widget methods refer to the same variable names, so a name changed on one side must
 * change on the other.
 */
#include "selections/XCSupportVariablesLIJIS.h"

#include <cmath>

#include "drivers/relays/XCDriverDeviceLIJIS.h"
#include "formulas/XCEvaluator.h"
#include "views/framework/XCDriverControlValue.h"

namespace {

bool lijisAccepts(XCDriver* driver) {
    return dynamic_cast<XCDriverDeviceLIJIS*>(driver) != nullptr;
}

const RelaySupportModel kLIJISSupportModel = {
    {L"LIJIS-status_grayed.png", L"LIJIS-status_on.png", L"LIJIS-status_on_alarm.png",
     L"LIJIS-status_off.png"},
    40,
    1,
    false,
    &lijisAccepts,
    nullptr,
    nullptr,
};

// The static cast holds because attach stores a driver only after lijisAccepts has passed it; null
// must be ruled out before the call.
bool lijisReclosing(XCDriver* driver) {
    return static_cast<XCDriverDeviceLIJIS*>(driver)->getModelVariant() == 2;
}

} // namespace

XCSupportVariablesLIJIS::XCSupportVariablesLIJIS() : XCSupportVariablesRelay(kLIJISSupportModel) {}

XCSupportVariablesLIJIS::~XCSupportVariablesLIJIS() = default;

int XCSupportVariablesLIJIS::isDetected() {
    if (driver == nullptr)
        return 0;
    std::unique_ptr<XCEvaluator> evaluator;
    // Channel -1 makes {ST} read plain ST, not ST1. One variable without a number turns the whole
    // test false.
    if (lijisReclosing(driver))
        return testExpression(evaluator, L"({ST}==2||{ST}==4||{ST}==3||{ST}==5||{ST}==6)&&{AELD}>0.0", -1)
                   ? 1
                   : 0;
    return testExpression(evaluator, L"{DO1}==1&&{AELD}>0.0", -1) ? 1 : 0;
}

std::string XCSupportVariablesLIJIS::buildCounterText() {
    double total = 0.0;
    for (const wchar_t* counter : {L"RCTD", L"RCTM"}) {
        double value = 0.0;
        const ValueState state = readValue(counter, -1, value);
        if (state == ValueMissing)
            return "<text><textStr>?</textStr></text>";
        if (state == ValueEmpty)
            return "<text><textStr>-</textStr></text>";
        total += value;
    }
    // Cut after adding, so 3.6 and 4.7 give 8.3 and then 8, not 7. The negated comparison also
    // catches an infinite sum, and the limit keeps the cast within a 32-bit long.
    const double whole = std::trunc(total);
    if (!(std::fabs(whole) < 2147483648.0))
        return "<text><textStr>?</textStr></text>";
    return valueFragment(std::to_string(static_cast<long>(whole)));
}

void XCSupportVariablesLIJIS::appendDeviceState(std::string& text, const std::string& device) {
    appendStateVariable(text, device, "ShowDetectedVar", valueFragment(std::to_string(isDetected())));
    if (lijisReclosing(driver))
        appendStateVariable(text, device, "ReconnectionTotalCounterVar", buildCounterText());
}

int XCSupportVariablesLIJIS::addDetectedCondition(XCDriverControlValue* widget) {
    if (widget != nullptr)
        widget->addCondition(reference(L"ShowDetectedVar", -1).data(), 1.0, 1.0);
    return 1;
}

int XCSupportVariablesLIJIS::bindCounterValue(XCDriverControlValue* widget) {
    if (widget != nullptr)
        widget->setVariable(reference(L"ReconnectionTotalCounterVar", -1).data(), SelectionTypeSet(), 0, 0,
                            false);
    return 1;
}
