/*
 * Turns a request's text into a value and forces it into one variable of a device. The handler
 * finds the driver, checks that the reference belongs to it, binds the variable, converts the text
 * for the variable's type and tests the range; only then does it force. Each step uses what the
 * one before it gave, and the first that fails throws, so nothing is forced after a failed check.
 */
#include "engine/ForceEngineDeviceVariableValueHandler.h"

#include <cmath>
#include <cwchar>
#include <memory>

#include "drivers/framework/ForcedValueRange.h"
#include "drivers/framework/XCDriver.h"
#include "drivers/framework/XCDriverRegistry.h"
#include "drivers/framework/XCDriverVariable.h"
#include "formulas/XCEvaluator.h"
#include "foundation/sys/CoreException.h"
#include "foundation/sys/logMessage.h"
#include "foundation/text/VariableNames.h"
#include "model/tables/VariableInfo.h"
#include "model/values/XCVSValue.h"
#include "model/values/XCValue.h"

namespace Infrastructure {
namespace SynchronousCommandBusNS {

namespace {

// Value types with this bit are numbers (and the date, a number of seconds).
const int kNumericTypeBit = 0x1000;

// Gives a null text as an empty one, so that wcslen and the %ls log arguments get a valid pointer.
const wchar_t* textOf(const XCWString& text) {
    return text.data() ? text.data() : L"";
}

// Hands the driver back however the command ends.
struct DriverHold {
    XCDriver* driver;
    // Runs on the throws as well as on the returns. The struct must not be copied, since each copy
    // would release the driver once more.
    ~DriverHold() { releaseDriver(driver); }
};

} // namespace

bool evaluateValueFormula(const XCWString& text, XCValue& out) {
    XCEvaluator evaluator(text);
    if (evaluator.compile() == -1)
        return false;
    // The compiled program is searched before it is evaluated, so a text that names a variable is
    // refused before anything is read.
    for (const XCToken& token : evaluator.getPolaca().getProgram())
        if (token.getCode() == XCToken::CodeVariable || token.getCode() == XCToken::CodeIdentifier)
            return false;
    XCVSValue* result = nullptr;
    int kind = -1;
    const int code = evaluator.getPolaca().evaluate(result, kind);
    // Takes ownership before the code is tested, so that a result that comes with a failure code
    // is freed too.
    std::unique_ptr<XCVSValue> owned(result);
    if (code != 0 || !result)
        return false;
    if (kind == XCToken::KindText) {
        XCWString wide;
        result->toWText(wide);
        out.setWString(textOf(wide));
        return true;
    }
    double number = 0.0;
    result->getDouble(number);
    if (!std::isfinite(number))
        return false;
    if (kind == XCToken::KindBoolean)
        number = number != 0.0 ? 1.0 : 0.0;
    out.setDouble(number);
    return true;
}

XCWString checkForceReference(const XCWString& reference, const XCWString& deviceName) {
    XCWString stripped = reference;
    const wchar_t* text = textOf(reference);
    const size_t length = std::wcslen(text);
    // With the device "Boiler", "[Boiler.Temp]" becomes "Boiler.Temp", whose head "Boiler"
    // matches, and that stripped text is returned; with the device "Pump" the result is empty,
    // which the handler refuses with code 0.
    if (length >= 2 && text[0] == L'[' && text[length - 1] == L']')
        stripped = XCWString(std::wstring(text + 1, length - 2).c_str());
    XCWString head;
    XCWString tail;
    splitAtDot(stripped, head, tail, false);
    return head == deviceName ? stripped : XCWString();
}

bool ForceEngineDeviceVariableValueHandler::forcedValue(const XCWString& text, int valueType, XCValue& out) {
    XCValue value;
    if (evaluateValueFormula(text, value)) {
        // A text result goes only into a text variable.
        if (value.getType() == XCValue::TypeWString && (valueType & kNumericTypeBit))
            return false;
        // A number keeps its double form whatever the variable's type: "2*3" gives 6.0 for a text
        // variable as well, not the text "2*3".
        out = value;
        return true;
    }
    // A text that is no formula is forced only into a text variable; a
    // numeric variable would get a made-up number.
    if (valueType & kNumericTypeBit)
        return false;
    out.setWString(textOf(text));
    return true;
}

void ForceEngineDeviceVariableValueHandler::handleForceEngineDeviceVariableValue(
    const XCWString& engineUUID, const XCWString& deviceUUID, const XCWString& variableExpressionUUID,
    const XCWString& newVariableValue, bool apply) {
    // The check before a forcing is not logged as a forcing of its own.
    if (apply)
        logMessage(LogEmerg,
                   L"Request received: engineUUID='%ls', deviceUUID='%ls', variableExpressionUUID='%ls', "
                   L"newVariableValue='%ls' -> executing...",
                   textOf(engineUUID), textOf(deviceUUID), textOf(variableExpressionUUID),
                   textOf(newVariableValue));
    // The hold lasts for the whole command, so the driver stays held while its variable is bound,
    // checked and forced.
    DriverHold hold{findDriver(deviceUUID)};
    if (!hold.driver)
        throw Domain::CoreExceptionNS::CoreException(3,
                                                     "Can't find devicePtr related to received deviceUUID!");
    const XCWString reference = checkForceReference(variableExpressionUUID, hold.driver->getName());
    if (reference.isEmpty())
        throw Domain::CoreExceptionNS::CoreException(0);
    XCDriverVariable variable;
    variable.setReference(reference);
    VariableInfo info;
    // The binding comes first because the type that getInfo fills in decides below how the text is
    // converted.
    if (!variable.bind() || !variable.getInfo(info))
        throw Domain::CoreExceptionNS::CoreException(0);
    XCValue value;
    if (!forcedValue(newVariableValue, info.type, value))
        throw Domain::CoreExceptionNS::CoreException(0);
    XCString range;
    // Tested ahead of the apply check, so that a call that only checks reports the same range
    // refusal as a real forcing.
    if (!forcedValueFits(variable, value, range))
        throw Domain::CoreExceptionNS::CoreException(1, forcingRefusalText(reference, value, range).data());
    if (!apply)
        return;
    // A refusal by the device itself shows only here, so a passed check with apply false does not
    // promise that the forcing will succeed.
    if (!variable.isBound() || !variable.getDriver()->forceVariableByHandle(variable.getHandle(), value))
        throw Domain::CoreExceptionNS::CoreException(0);
}

} // namespace SynchronousCommandBusNS
} // namespace Infrastructure
